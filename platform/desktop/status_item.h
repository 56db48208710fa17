#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace platform {

class X11TrayWatch;

// The program's place in the desktop's status area: a tray icon where the desktop has a
// system tray (its title shown as the tool tip), otherwise a small strip above all windows
// showing the icon and the title. Either opens the same menu, which its owner refills
// each time it is about to open. Left to choose, it follows the tray: to the tray when one
// appears, back to the strip when it goes.
class StatusItem : public QObject {
    Q_OBJECT
public:
    enum class Kind { automatic, tray, strip };

    // Shows at once, with its icon: a tray icon shown without one is an empty place. The
    // strip shows `stripIcon` on its own background; the tray shows `trayIcon` on a panel
    // whose colour is not known.
    StatusItem(QMenu *menu, const QIcon &stripIcon, const QIcon &trayIcon, Kind kind = Kind::automatic,
               QObject *parent = nullptr);
    ~StatusItem() override;

    bool usesTray() const { return tray_ != nullptr; }
    QWidget *strip() const { return strip_; }
    QMenu *menu() const { return menu_; }

    void setIcons(const QIcon &stripIcon, const QIcon &trayIcon);
    // The icon shown now, the tray's or the strip's.
    QIcon icon() const { return icon_; }
    void setAccessibleName(const QString &name);
    void setTitle(const QString &title);
    QString title() const { return title_; }
    // The tray's tool tip: the name, then the title. A right-to-left title puts the line in
    // that direction with the name isolated, so "Quenlow" stands first at the right and the
    // Persian words and digits follow it in their order.
    QString toolTip() const { return toolTip_; }
    static QString toolTipFor(const QString &name, const QString &title);

    // Opens the menu at the item (as a click would). While the keyboard's focus is still
    // leaving a window of ours that has just been hidden, the menu opens once it has left.
    void openMenu();

signals:
    // The item moved between the tray and the strip: `strip()` is another window now.
    void placeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showInTray();
    void showStrip();
    void dropTray();
    void dropStrip();
    void followTray(bool hasTray);
    void placeStrip();
    void popUp();
    void focusHasSettled();

    QMenu *menu_;
    QSystemTrayIcon *tray_ = nullptr;
    QPointer<QWidget> strip_;
    QLabel *stripIcon_ = nullptr;
    QLabel *stripTitle_ = nullptr;
    X11TrayWatch *trayWatch_ = nullptr;
    QIcon stripIconSource_;
    QIcon trayIconSource_;
    QIcon icon_;
    QString title_;
    QString toolTip_;
    QString accessibleName_;
    // Where the band the strip keeps begins, while the strip shows.
    std::optional<int> bandTop_;
    QRect band_;
    bool waitingForFocus_ = false;
    QTimer focusSettled_;
    QMetaObject::Connection focusWatch_;
};

} // namespace platform
