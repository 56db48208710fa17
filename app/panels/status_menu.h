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
// opened and is refilled once it closes. A refill that would show the same entries leaves
// the menu alone, so a host showing it keeps it open with what was typed into it.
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

    StatusMenu(QMenu &menu, SessionController &controller, AppData &data, Actions actions, QObject *parent = nullptr);

    // Fills the menu from the state of this moment.
    void rebuild();

    // The phone's line during a session: nothing while nothing was sent.
    static std::optional<QString> phoneStatusText(PhoneLink::LockState state, const AppStrings &strings);

private:
    // One entry as shown: its title ("" for the separator), whether it can be chosen and
    // which action it runs (an index into the actions, -1 for none).
    struct Entry {
        QString title;
        bool enabled = true;
        int action = -1;
        bool operator==(const Entry &) const = default;
    };

    void inputChanged();
    void applyTheme();
    QList<Entry> entries() const;

    QPointer<QMenu> menu_;
    SessionController &controller_;
    AppData &data_;
    Actions actions_;
    QList<Entry> shown_;
    bool stale_ = false;
    bool pending_ = false;
};
