/*
 * Fills a menu from the session, the settings, the phone's lock state and the language, and
 * refills it when they change. Their signals go to inputChanged(), which queues one check: a
 * closed menu is rebuilt, an open one is only marked stale_ and rebuilt after it hides. rebuild()
 * compares the list from entries() with shown_ and touches the menu only when they differ or it is
 * empty. The theme takes its own way through applyTheme(), as colours and font change no entry.
 */
#include "app/panels/status_menu.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/panels/panel_parts.h"
#include "app/thought_hot_key.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"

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
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &StatusMenu::applyTheme);
    applyTheme();
    rebuild();
}

void StatusMenu::applyTheme()
{
    if (!menu_)
        return;
    // Where the program draws the menu itself (a tray or the strip), it wears the theme: the
    // page colours, the program's face and room around each entry.
    const QPalette p = Theme::palette(Theme::current());
    const auto colour = [&](QPalette::ColorRole role) { return p.color(QPalette::Active, role).name(); };
    // One arg() call fills %1 to %5; %2 and %3 occur twice and are replaced in both places.
    const QString sheet =
        QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 6px; }"
                       "QMenu::item { padding: 8px 22px; border-radius: 8px; background: transparent; }"
                       "QMenu::item:selected { background: %4; color: %2; }"
                       "QMenu::item:disabled { color: %5; }"
                       "QMenu::separator { height: 1px; background: %3; margin: 5px 10px; }")
            .arg(colour(QPalette::Window), colour(QPalette::WindowText), colour(QPalette::Mid),
                 colour(QPalette::AlternateBase), colour(QPalette::PlaceholderText));
    // Setting a style sheet makes Qt restyle the widget, so an unchanged sheet is not set again.
    if (menu_->styleSheet() != sheet)
        menu_->setStyleSheet(sheet);
    menu_->setFont(AppFonts::font(AppFontFace::regular, 15));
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
            // Reset first, so a change that comes in during rebuild() queues a new check.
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
    case PhoneLink::LockState::idle: return std::nullopt;
    case PhoneLink::LockState::sending: return s.phoneLocking;
    case PhoneLink::LockState::locked: return s.phoneLockedNow;
    case PhoneLink::LockState::noAnswer: return s.phoneNoAnswer;
    case PhoneLink::LockState::releasedByPhone: return s.phoneReleased;
    case PhoneLink::LockState::needsSetup: return s.phoneNeedsSetup;
    }
    return std::nullopt;
}

namespace {
// The values index the actions array in rebuild(), so both must keep the same order: endSession is
// 3 and picks &actions_.endSession, the fourth element.
enum ActionIndex { openMain, writeThought, toggleTimer, endSession, quit };
} // namespace

// Without a session the list is open, write, separator and quit. With one, quit is missing and the
// timer and end entries follow the separator, after the phone's line if there is one.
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
    // A status line, not a choice: it is disabled and carries -1, so rebuild() connects nothing to
    // it.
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
    // entries() returns at least four entries, so the first call never equals the empty shown_.
    // The second test refills a menu that was emptied elsewhere.
    if (wanted == shown_ && !menu_->actions().isEmpty())
        return;
    shown_ = wanted;
    const std::function<void()> *actions[] = {&actions_.openMain, &actions_.writeThought, &actions_.toggleFloatingTimer,
                                              &actions_.endSession, &actions_.quit};
    // clear() deletes the actions the menu owns, and their connections go with them.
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
        // Each entry keeps its own copy of the function; an empty one makes the entry do nothing.
        connect(item, &QAction::triggered, this, [action = *actions[entry.action]] {
            if (action)
                action();
        });
    }
}
