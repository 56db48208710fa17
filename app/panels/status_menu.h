#pragma once

#include "app/phone/phone_link.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class AppData;
class QMenu;
class SessionController;
struct AppStrings;

// The menu of the status item. It is filled anew each time it opens and also whenever
// something it shows changes (the session, the settings, the phone's lock, the language),
// since some tray hosts never say that a menu opens. While it is open it stays as it was
// opened and is refilled once it closes.
class StatusMenu : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openMain;
        std::function<void()> writeThought;
        std::function<void()> toggleFloatingTimer;
        std::function<void()> endSession;
        std::function<void()> quit;
    };

    StatusMenu(QMenu &menu, SessionController &controller, AppData &data, Actions actions,
               QObject *parent = nullptr);

    // Fills the menu from the state of this moment.
    void rebuild();

    // The phone's line during a session: nothing while nothing was sent.
    static std::optional<QString> phoneStatusText(PhoneLink::LockState state, const AppStrings &strings);

private:
    void inputChanged();

    QPointer<QMenu> menu_;
    SessionController &controller_;
    AppData &data_;
    Actions actions_;
    bool stale_ = false;
    bool pending_ = false;
};
