#include "app/panels/backdrop_windows.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/button_styles.h"
#include "app/ui/centred_column.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

BackdropWindows::BackdropWindows(SessionController &controller, AppData &data, std::function<void()> onWriteThought,
                                 QObject *parent)
    : QObject(parent), controller_(controller), data_(data), onWriteThought_(std::move(onWriteThought))
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const auto rebuild = [this] {
            if (isVisible_)
                build();
        };
        connect(app, &QGuiApplication::screenAdded, this, rebuild);
        connect(app, &QGuiApplication::screenRemoved, this, rebuild);
    }
}

BackdropWindows::~BackdropWindows() { clear(); }

void BackdropWindows::setVisible(bool visible)
{
    if (visible == isVisible_)
        return;
    isVisible_ = visible;
    if (visible) {
        build();
    } else {
        clear();
        data_.log(QStringLiteral("backdrop hidden"));
    }
}

void BackdropWindows::clear()
{
    for (const QPointer<QWidget> &w : windows_)
        delete w.data();
    windows_.clear();
}

void BackdropWindows::build()
{
    clear();
    const AppStrings &s = AppStrings::current();
    const QString goal = controller_.session() ? controller_.session()->intent : QString();
    const QString quote = data_.nextQuote(QuoteCategory::urge);
    for (QScreen *screen : QGuiApplication::screens()) {
        auto *window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint
                                                | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
        window->setObjectName(QStringLiteral("backdrop"));
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        auto *outer = new QVBoxLayout(window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *background = new ThemeBackground(std::nullopt, window);
        outer->addWidget(background);
        auto *column = centredColumn(background, 900, 20);
        QWidget *holder = column->parentWidget();
        auto *goalLabel = new ThemedLabel(goal, AppFontFace::bold, 30, &ThemeColors::ink, holder);
        auto *quoteLabel = new ThemedLabel(quote, AppFontFace::regular, 20, &ThemeColors::muted, holder);
        for (ThemedLabel *l : {goalLabel, quoteLabel}) {
            l->setWordWrap(true);
            l->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            column->addWidget(l);
        }
        goalLabel->setVisible(!goal.isEmpty());
        auto *write = new SoftButtonStyle(s.writeThought, holder);
        column->addWidget(write, 0, Qt::AlignHCenter);
        connect(write, &QPushButton::clicked, this, [this] {
            if (onWriteThought_)
                onWriteThought_();
        });
        OverlayScale::set(window, OverlayScale::forScreenHeight(screen->geometry().height()));
        AppLayout::apply(window);
        window->setGeometry(screen->geometry());
        window->setWindowOpacity(0.0);
        window->show();
        window->lower();
        auto *fade = new QPropertyAnimation(window, "windowOpacity", window);
        fade->setDuration(400);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        windows_.append(window);
    }
}
