#include "app/panels/quick_thought_panel.h"

#include "app/app_data.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"
#include "platform/workspace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

QuickThoughtPanel::QuickThoughtPanel(AppData &data, platform::Workspace *workspace, QObject *parent)
    : QObject(parent), data_(data), workspace_(workspace)
{
}

QuickThoughtPanel::~QuickThoughtPanel() { delete window_.data(); }

void QuickThoughtPanel::build()
{
    window_ = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    window_->setObjectName(QStringLiteral("quickThought"));
    window_->resize(460, 150);
    auto *outer = new QVBoxLayout(window_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new ThemeBackground(std::nullopt, window_);
    outer->addWidget(background);
    auto *column = new QVBoxLayout(background);
    column->setContentsMargins(20, 16, 20, 16);
    auto *prompt = new ThemedLabel(AppStrings::current().thoughtBoxPrompt, AppFontFace::semiBold, 13, &ThemeColors::ink, background);
    column->addWidget(prompt);
    field_ = new AppTextField(AppStrings::current().quickThoughtPlaceholder, 15, background);
    column->addWidget(field_);
    field_->setOnSubmit([this] {
        data_.addThought(field_->toPlainText());
        close();
    });
    field_->setOnCancel([this] { close(); });
    connect(&Appearance::shared(), &Appearance::languageChanged, window_, [this, prompt] {
        prompt->setText(AppStrings::current().thoughtBoxPrompt);
        field_->setPlaceholder(AppStrings::current().quickThoughtPlaceholder);
        AppLayout::apply(window_);
    });
    AppLayout::apply(window_);
}

void QuickThoughtPanel::show()
{
    if (!window_)
        build();
    returnToPid_ = 0;
    if (workspace_) {
        if (const auto front = workspace_->frontmostApplication(); front && front->pid != workspace_->currentProcessID())
            returnToPid_ = front->pid;
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->move(area.center().x() - window_->width() / 2, area.top() + area.height() / 4);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    field_->setFocus();
}

void QuickThoughtPanel::close()
{
    if (!window_)
        return;
    field_->setText(QString());
    window_->hide();
    // Give the keyboard back to where the user was.
    if (workspace_ && returnToPid_) {
        for (const platform::RunningApp &app : workspace_->runningApplications())
            if (app.pid == returnToPid_) {
                workspace_->activate(app);
                break;
            }
    }
    returnToPid_ = 0;
}
