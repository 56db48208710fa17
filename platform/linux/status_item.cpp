/*
 * Shows the program's menu and status either as a system tray icon or as a small always-on-top
 * strip at the top of the primary screen. The constructor picks one of the two for the object's
 * life, and the setters act on whichever exists. Clicks on either lead to openMenu(). Changes to
 * the strip's text go through placeStrip(), because its position depends on its width.
 */
#include "platform/linux/status_item.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>

namespace platform {

namespace {

// The strip forwards a click to its item.
class Strip : public QWidget {
public:
    // The strip is a top-level window without a parent, and its flags keep it from taking the
    // focus from the window the user is working in.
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
        // Both buttons open the menu, as the strip has no separate context menu; other buttons do
        // nothing.
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            onClick_();
    }

private:
    std::function<void()> onClick_;
};

constexpr int kStripIconSize = 18;
// As far in from the screen's side as the floating timer is, so the two line up.
constexpr int kStripSideMargin = 24;

} // namespace

StatusItem::StatusItem(QMenu *menu, Kind kind, QObject *parent) : QObject(parent), menu_(menu)
{
    // An explicit tray request is honoured without asking whether a tray is available; the
    // automatic kind asks once, here.
    const bool tray = kind == Kind::tray || (kind == Kind::automatic && QSystemTrayIcon::isSystemTrayAvailable());
    if (tray) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setContextMenu(menu_);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a plain click is handled here, as the tray shows the context menu for its own
            // click.
            if (reason == QSystemTrayIcon::Trigger)
                openMenu();
        });
        tray_->show();
        return;
    }
    strip_ = new Strip([this] { openMenu(); });
    auto *row = new QHBoxLayout(strip_);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(6);
    stripIcon_ = new QLabel(strip_);
    stripIcon_->setFixedSize(kStripIconSize, kStripIconSize);
    stripTitle_ = new QLabel(strip_);
    // Keeps a title with markup characters from being read as rich text.
    stripTitle_->setTextFormat(Qt::PlainText);
    row->addWidget(stripIcon_);
    row->addWidget(stripTitle_);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::primaryScreenChanged, this, &StatusItem::placeStrip);
    placeStrip();
    strip_->show();
}

// The strip has no parent to delete it, while the tray icon is a child of this object.
StatusItem::~StatusItem() { delete strip_.data(); }

void StatusItem::setIcon(const QIcon &icon)
{
    if (tray_)
        tray_->setIcon(icon);
    if (stripIcon_)
        stripIcon_->setPixmap(icon.pixmap(kStripIconSize, kStripIconSize));
}

void StatusItem::setAccessibleName(const QString &name)
{
    accessibleName_ = name;
    if (strip_)
        strip_->setAccessibleName(name);
    // The tray's tooltip begins with the name, so it is built again from the stored title.
    setTitle(title_);
}

void StatusItem::setTitle(const QString &title)
{
    title_ = title;
    // With the name "App" and the title " 5:00 ", the tooltip reads "App 5:00"; a blank title
    // leaves the name alone.
    if (tray_)
        tray_->setToolTip(title.trimmed().isEmpty() ? accessibleName_ : accessibleName_ + QLatin1Char(' ') + title.trimmed());
    if (stripTitle_) {
        stripTitle_->setText(title);
        // An empty label is hidden so that it takes no room in the row.
        stripTitle_->setVisible(!title.isEmpty());
        placeStrip();
    }
}

void StatusItem::placeStrip()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!strip_ || !screen)
        return;
    // The size must be settled first, since the left-to-right position is counted back from the
    // width.
    strip_->adjustSize();
    const QRect area = screen->availableGeometry();
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // For an area 1920 wide starting at 0 and a strip 200 wide, x is 1920 - 200 - 24 = 1696.
    // Right-to-left layouts use the left side, at 24.
    const int x = rightToLeft ? area.left() + kStripSideMargin : area.x() + area.width() - strip_->width() - kStripSideMargin;
    strip_->move(x, area.top());
}

void StatusItem::openMenu()
{
    if (tray_) {
        // Some trays do not report where the icon is; the menu then opens at the pointer.
        menu_->popup(tray_->geometry().isValid() ? tray_->geometry().bottomLeft() : QCursor::pos());
        return;
    }
    if (strip_)
        menu_->popup(strip_->mapToGlobal(QPoint(0, strip_->height())));
}

} // namespace platform
