#include "platform/desktop/status_item.h"

#include "core/bidi_text.h"
#include "platform/work_area.h"
#include "platform/x11/x11_band.h"
#include "platform/x11/x11_tray_watch.h"
#include "platform/x11/x11_window_hints.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The strip forwards a click to its item.
class Strip : public QWidget {
public:
    explicit Strip(std::function<void()> onClick)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool
                               | Qt::WindowDoesNotAcceptFocus),
          onClick_(std::move(onClick))
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("statusStrip"));
        setAutoFillBackground(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            onClick_();
    }

private:
    std::function<void()> onClick_;
};

constexpr int kStripIconSize = 18;
// As far in from the screen's side as the floating timer is, so the two line up.
constexpr int kStripSideMargin = 24;
// The desktop tells of a lost focus within a fraction of a second; should its word never
// come, the menu opens all the same after this long.
constexpr int kFocusSettleCapMs = 500;

} // namespace

StatusItem::StatusItem(QMenu *menu, const QIcon &stripIcon, const QIcon &trayIcon, Kind kind, QObject *parent)
    : QObject(parent), menu_(menu)
{
    focusSettled_.setSingleShot(true);
    focusSettled_.setInterval(kFocusSettleCapMs);
    connect(&focusSettled_, &QTimer::timeout, this, &StatusItem::focusHasSettled);
    stripIconSource_ = stripIcon;
    trayIconSource_ = trayIcon;
    if (kind == Kind::automatic) {
        trayWatch_ = new X11TrayWatch(this);
        connect(trayWatch_, &X11TrayWatch::trayChanged, this, &StatusItem::followTray);
    }
    const bool tray =
        kind == Kind::tray
        || (kind == Kind::automatic && (trayWatch_->hasTray() || QSystemTrayIcon::isSystemTrayAvailable()));
    if (tray)
        showInTray();
    else
        showStrip();
}

void StatusItem::showInTray()
{
    tray_ = new QSystemTrayIcon(this);
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            openMenu();
    });
    setIcons(stripIconSource_, trayIconSource_);
    tray_->setToolTip(toolTip_);
    tray_->show();
}

void StatusItem::showStrip()
{
    strip_ = new Strip([this] { openMenu(); });
    if (!accessibleName_.isEmpty())
        strip_->setAccessibleName(accessibleName_);
    auto *row = new QHBoxLayout(strip_);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(6);
    stripTitle_ = new QLabel(strip_);
    stripTitle_->setTextFormat(Qt::PlainText);
    // The strip is as high with its title as without it, so its band, and every maximised
    // window below it, stays where it is when a session's title comes and goes.
    stripTitle_->setText(QStringLiteral("0"));
    const int titleHeight = stripTitle_->sizeHint().height();
    stripTitle_->clear();
    stripIcon_ = new QLabel(strip_);
    stripIcon_->setFixedSize(kStripIconSize, std::max(kStripIconSize, titleHeight));
    stripIcon_->setAlignment(Qt::AlignCenter);
    row->addWidget(stripIcon_);
    row->addWidget(stripTitle_);
    setIcons(stripIconSource_, trayIconSource_);
    stripTitle_->setText(title_);
    stripTitle_->setVisible(!title_.isEmpty());
    // The strip keeps its band at the top as a desktop panel does, while it shows.
    strip_->installEventFilter(this);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::primaryScreenChanged, strip_, [this] { placeStrip(); });
    placeStrip();
    strip_->show();
}

void StatusItem::dropTray()
{
    if (!tray_)
        return;
    tray_->hide();
    delete std::exchange(tray_, nullptr);
}

void StatusItem::dropStrip()
{
    if (!strip_)
        return;
    // Hidden first, so its band goes back and whatever keeps clear of it hears of it.
    strip_->hide();
    stripIcon_ = nullptr;
    stripTitle_ = nullptr;
    delete strip_.data();
}

void StatusItem::followTray(bool hasTray)
{
    if (hasTray == usesTray())
        return;
    // An open menu belongs to the place that goes.
    menu_->hide();
    if (hasTray) {
        dropStrip();
        showInTray();
    } else {
        dropTray();
        showStrip();
    }
    emit placeChanged();
}

StatusItem::~StatusItem()
{
    delete strip_.data();
}

bool StatusItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == strip_ && strip_) {
        if (event->type() == QEvent::Show) {
            // Before the window manager maps it: the strip is on every desktop, as the
            // desktop's own panels are.
            if (!event->spontaneous())
                showOnEveryDesktop(strip_);
            bandTop_ = strip_->y();
            band_ = strip_->geometry();
            reserveTopBand(strip_);
        } else if (event->type() == QEvent::Hide) {
            bandTop_.reset();
            releaseBand(strip_);
        }
    }
    return QObject::eventFilter(watched, event);
}

void StatusItem::setIcons(const QIcon &stripIcon, const QIcon &trayIcon)
{
    stripIconSource_ = stripIcon;
    trayIconSource_ = trayIcon;
    icon_ = tray_ ? trayIcon : stripIcon;
    if (tray_)
        tray_->setIcon(icon_);
    if (stripIcon_)
        stripIcon_->setPixmap(icon_.pixmap(kStripIconSize, kStripIconSize));
}

void StatusItem::setAccessibleName(const QString &name)
{
    accessibleName_ = name;
    if (strip_)
        strip_->setAccessibleName(name);
    setTitle(title_);
}

void StatusItem::setTitle(const QString &title)
{
    title_ = title;
    toolTip_ = toolTipFor(accessibleName_, title);
    if (tray_)
        tray_->setToolTip(toolTip_);
    if (stripTitle_) {
        stripTitle_->setText(title);
        stripTitle_->setVisible(!title.isEmpty());
        placeStrip();
    }
}

QString StatusItem::toolTipFor(const QString &name, const QString &title)
{
    const QString words = title.trimmed();
    if (words.isEmpty())
        return name;
    if (!bidi::hasRightToLeftScript(words))
        return name + QLatin1Char(' ') + words;
    return QChar(0x200F) + bidi::isolated(name) + QLatin1Char(' ') + words;
}

void StatusItem::placeStrip()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!strip_ || !screen)
        return;
    strip_->adjustSize();
    QRect area = workArea(screen);
    // The work area leaves out the strip's own band: the strip stays at that band's top. The
    // band is as high as the strip was when it was reserved; the strip may have changed
    // height since (its title comes and goes).
    if (bandTop_ && area.top() == *bandTop_ + band_.height())
        area.setTop(*bandTop_);
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const int x =
        rightToLeft ? area.left() + kStripSideMargin : area.x() + area.width() - strip_->width() - kStripSideMargin;
    strip_->move(x, area.top());
    // Told again only when the band changed: the title changes every second.
    if (bandTop_ && strip_->geometry() != band_) {
        bandTop_ = area.top();
        band_ = strip_->geometry();
        reserveTopBand(strip_);
    }
}

void StatusItem::openMenu()
{
    // A window of ours that held the keyboard and was just hidden (the main window as a
    // session starts) keeps the toolkit's focus until the desktop's word that the focus has
    // left it comes in, a moment later. That word makes the program inactive, which closes
    // every open menu: a menu opened in between would flash and close. It opens once the
    // focus has settled.
    const QWindow *focus = QGuiApplication::focusWindow();
    if (focus && !focus->isVisible()) {
        if (!std::exchange(waitingForFocus_, true)) {
            // Queued, so the menu opens after the toolkit has finished handling the change.
            focusWatch_ = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &StatusItem::focusHasSettled,
                                  Qt::QueuedConnection);
            focusSettled_.start();
        }
        return;
    }
    popUp();
}

void StatusItem::focusHasSettled()
{
    // The change and the time limit may both come; the menu opens once.
    if (!std::exchange(waitingForFocus_, false))
        return;
    disconnect(focusWatch_);
    focusSettled_.stop();
    popUp();
}

void StatusItem::popUp()
{
    if (tray_) {
        menu_->popup(tray_->geometry().isValid() ? tray_->geometry().bottomLeft() : QCursor::pos());
        return;
    }
    if (strip_)
        menu_->popup(strip_->mapToGlobal(QPoint(0, strip_->height())));
}

} // namespace platform
