#include "app/panels/status_menu.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/panels/panel_parts.h"
#include "app/thought_hot_key.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"

#include <QMenu>

StatusMenu::StatusMenu(QMenu &menu, SessionController &controller, AppData &data, Actions actions, QObject *parent)
    : QObject(parent), menu_(&menu), controller_(controller), data_(data), actions_(std::move(actions))
{
    connect(&menu, &QMenu::aboutToShow, this, &StatusMenu::rebuild);
    connect(&menu, &QMenu::aboutToHide, this, [this] {
        // Closing is the first moment a change seen while open can show; rebuild after the
        // chosen entry's action has run.
        if (stale_)
            QMetaObject::invokeMethod(this, &StatusMenu::rebuild, Qt::QueuedConnection);
    });
    connect(&controller_, &SessionController::sessionChanged, this, &StatusMenu::inputChanged);
    connect(&data_, &AppData::settingsChanged, this, &StatusMenu::inputChanged);
    connect(&data_.phoneLink(), &PhoneLink::lockStateChanged, this, &StatusMenu::inputChanged);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &StatusMenu::inputChanged);
    rebuild();
}

void StatusMenu::inputChanged()
{
    // Later, once: the change may come from inside an entry's own action, and several
    // changes often come together.
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            if (menu_ && menu_->isVisible())
                stale_ = true;
            else
                rebuild();
        },
        Qt::QueuedConnection);
}

std::optional<QString> StatusMenu::phoneStatusText(PhoneLink::LockState state, const AppStrings &s)
{
    switch (state) {
    case PhoneLink::LockState::idle:
        return std::nullopt;
    case PhoneLink::LockState::sending:
        return s.phoneLocking;
    case PhoneLink::LockState::locked:
        return s.phoneLockedNow;
    case PhoneLink::LockState::noAnswer:
        return s.phoneNoAnswer;
    case PhoneLink::LockState::releasedByPhone:
        return s.phoneReleased;
    case PhoneLink::LockState::needsSetup:
        return s.phoneNeedsSetup;
    }
    return std::nullopt;
}

namespace {
enum ActionIndex { openMain, writeThought, toggleTimer, endSession, quit };
} // namespace

QList<StatusMenu::Entry> StatusMenu::entries() const
{
    const AppStrings &s = AppStrings::current();
    QList<Entry> out;
    out.append({s.menuOpen, true, openMain});
    // The key is named only where pressing it reaches this program.
    out.append({ThoughtHotKey::desktopHoldsKey() ? s.menuWriteThoughtNoKey : s.menuWriteThought, true, writeThought});
    out.append({QString(), true, -1});
    if (!controller_.isActive()) {
        out.append({s.menuQuit, true, quit});
        return out;
    }
    if (const std::optional<QString> phone = phoneStatusText(data_.phoneLink().lockState(), s))
        out.append({*phone, false, -1});
    out.append({data_.settings().showFloatingTimer ? s.menuHideTimer : s.menuShowTimer, true, toggleTimer});
    out.append({s.menuEndSession, true, endSession});
    return out;
}

void StatusMenu::rebuild()
{
    stale_ = false;
    if (!menu_)
        return;
    const QList<Entry> wanted = entries();
    if (wanted == shown_ && !menu_->actions().isEmpty())
        return;
    shown_ = wanted;
    const std::function<void()> *actions[] = {&actions_.openMain, &actions_.writeThought,
                                              &actions_.toggleFloatingTimer, &actions_.endSession, &actions_.quit};
    menu_->clear();
    for (const Entry &entry : wanted) {
        if (entry.title.isEmpty()) {
            menu_->addSeparator();
            continue;
        }
        QAction *item = menu_->addAction(panelParts::literal(entry.title));
        item->setEnabled(entry.enabled);
        if (entry.action < 0)
            continue;
        connect(item, &QAction::triggered, this, [action = *actions[entry.action]] {
            if (action)
                action();
        });
    }
}
