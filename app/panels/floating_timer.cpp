#include "app/panels/floating_timer.h"

#include "app/engine/session_controller.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/button_styles.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"
#include "core/app_language.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QWidget>

FloatingTimer::FloatingTimer(SessionController &controller, std::function<void()> onPark, QObject *parent)
    : QObject(parent), controller_(controller), onPark_(std::move(onPark))
{
    window_ = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool
                                       | Qt::WindowDoesNotAcceptFocus);
    window_->setObjectName(QStringLiteral("floatingTimer"));
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *outer = new QHBoxLayout(window_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new ThemeBackground(std::nullopt, window_);
    outer->addWidget(background);
    auto *row = new QHBoxLayout(background);
    row->setContentsMargins(14, 8, 10, 8);
    remaining_ = new ThemedLabel(QString(), AppFontFace::semiBold, 15, &ThemeColors::ink, background);
    row->addWidget(remaining_);
    park_ = new SoftButtonStyle(AppStrings::current().writeThought, background);
    park_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(park_);
    connect(park_, &QPushButton::clicked, this, [this] {
        if (onPark_)
            onPark_();
    });
    connect(&controller_, &SessionController::statusChanged, this, &FloatingTimer::refresh);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        park_->setLabel(AppStrings::current().writeThought);
        AppLayout::apply(window_);
        refresh();
    });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::primaryScreenChanged, this, &FloatingTimer::place);
    AppLayout::apply(window_);
    refresh();
    place();
}

FloatingTimer::~FloatingTimer() { delete window_.data(); }

void FloatingTimer::place()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !window_)
        return;
    window_->adjustSize();
    const QRect area = screen->availableGeometry();
    window_->move(area.right() - window_->width() - 24, area.top() + 24);
}

void FloatingTimer::refresh()
{
    remaining_->setText(text());
}

QString FloatingTimer::text() const
{
    const auto &status = controller_.status();
    return status ? appLanguage::compactRemaining(Appearance::shared().language(), status->remainingInSegment) : QString();
}

void FloatingTimer::setVisible(bool visible)
{
    if (!window_)
        return;
    if (visible) {
        refresh();
        window_->show();
        window_->raise();
    } else {
        window_->hide();
    }
}

bool FloatingTimer::isVisible() const { return window_ && window_->isVisible(); }
