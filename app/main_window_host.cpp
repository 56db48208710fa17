#include "app/main_window_host.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/main_window/main_view.h"
#include "app/main_window/window_place.h"
#include "app/ui/app_strings.h"
#include "platform/x11/x11_window_hints.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <utility>

namespace {

// Sends an editing command to the focused text widget, if it has one.
void editFocused(const char *slot)
{
    if (QWidget *w = QApplication::focusWidget())
        QMetaObject::invokeMethod(w, slot);
}

bool canEditFocused(const QByteArray &slot)
{
    const QWidget *w = QApplication::focusWidget();
    return w && w->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(slot + "()")) >= 0;
}

} // namespace

MainWindowHost::MainWindowHost(Surroundings surroundings, QObject *parent)
    : QObject(parent), around_(std::move(surroundings))
{}

MainWindowHost::~MainWindowHost()
{
    // While it is taken apart it is no longer a main window, yet its close and its
    // children's removal would still pass through the filter.
    if (window_)
        window_->removeEventFilter(this);
    place_.reset();
    delete window_.data();
}

void MainWindowHost::show()
{
    const bool made = !window_;
    if (made) {
        window_ = new QMainWindow;
        window_->setObjectName(QStringLiteral("mainWindow"));
        window_->installEventFilter(this);
        window_->setWindowTitle(AppStrings::current().appName);
        // A window made for the start gets its icon after its first frame.
        if (!icon_.isNull())
            window_->setWindowIcon(icon_);
        window_->setMenuBar(makeMainMenu(this, around_.requestQuit));
        // The content gets 980 x 820 where the screen holds it; a menu bar drawn in the
        // window comes on top of that.
        place_ = std::make_unique<WindowPlace>(window_, QSize(980, 820),
                                               QSize(MainView::kMinimumWidth, MainView::kMinimumHeight));
        place_->placeNew();
    } else {
        // A hidden window comes back where it was.
        place_->restore();
    }
    // A minimized window comes back; a maximized one stays maximized.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    // The page is built once the window is on its way to the screen, while the window manager
    // frames and maps it; nothing is painted before the page is whole, since painting waits
    // for the event loop.
    if (made) {
        auto *view = new MainView(around_.controller, around_.data, around_.motion, MainTab::start);
        view->setAppCatalog(around_.appCatalog);
        window_->setCentralWidget(view);
        place_->limitPage();
        // Shown and placed now, not at the next turn of the event loop, so that the first
        // frame has it in place.
        view->show();
        window_->layout()->activate();
    }
}

void MainWindowHost::hide()
{
    // Kept while the window is still framed, so it comes back where it was.
    place_->keep();
    window_->hide();
}

void MainWindowHost::hideDuringSession()
{
    if (around_.controller.isActive() && window_ && window_->isVisible() && !window_->isMinimized()) {
        hide();
        around_.data.log(QStringLiteral("main window hidden"));
    }
}

void MainWindowHost::refreshActivationPolicy()
{
    const bool wanted = around_.controller.isActive() || around_.launchedByWatchdog;
    if (wanted == accessory_)
        return;
    // Shown again over the shields, the window would cover the session's summary on them and
    // take the keyboard from it.
    if (around_.shieldsStackAsWindows && window_ && window_->isVisible() && !around_.controller.overlay().isNone())
        return;
    accessory_ = wanted;
    // The taskbar entry follows at the window's next showing: a window on the screen is
    // shown again, in its place, size and state.
    if (window_ && window_->isVisible()) {
        place_->keep();
        window_->hide();
        place_->restore();
        window_->show();
    }
    around_.data.log(accessory_ ? QStringLiteral("activation accessory") : QStringLiteral("activation regular"));
}

void MainWindowHost::refreshTexts()
{
    if (!window_)
        return;
    window_->setWindowTitle(AppStrings::current().appName);
    window_->setMenuBar(makeMainMenu(this, around_.requestQuit));
}

void MainWindowHost::setIcon(const QIcon &icon)
{
    icon_ = icon;
    if (window_)
        window_->setWindowIcon(icon_);
}

bool MainWindowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && !event->spontaneous() && watched == window_) {
        // Before the window manager maps it; a window brought back from minimised is the
        // window manager's own showing and keeps its states. While the program keeps to its
        // status item the window has no taskbar entry; it stays an ordinary window all the
        // same, since a window manager stacks a tool window of the program above every other
        // window of it, the floating panels included.
        platform::leaveOffTaskbar(window_, accessory_);
    }
    if (event->type() == QEvent::Close && watched == window_) {
        // Closing only hides the window: an accepted close would also drop its native side,
        // and with it the way to give back its picture while it is hidden.
        event->ignore();
        hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QMenuBar *MainWindowHost::makeMainMenu(QObject *context, std::function<void()> requestQuit)
{
    const AppStrings &s = AppStrings::current();
    auto *bar = new QMenuBar;
    QMenu *app = bar->addMenu(s.appName);
    app->addAction(s.menuQuitApp, QKeySequence(Qt::CTRL | Qt::Key_Q), context, [quit = std::move(requestQuit)] {
        if (quit)
            quit();
    });

    QMenu *edit = bar->addMenu(s.menuEdit);
    struct EditCommand {
        QString title;
        QKeySequence keys;
        const char *slot;
    };
    const EditCommand commands[] = {
        {s.menuUndo, QKeySequence(Qt::CTRL | Qt::Key_Z), "undo"},
        {s.menuCut, QKeySequence(Qt::CTRL | Qt::Key_X), "cut"},
        {s.menuCopy, QKeySequence(Qt::CTRL | Qt::Key_C), "copy"},
        {s.menuPaste, QKeySequence(Qt::CTRL | Qt::Key_V), "paste"},
        {s.menuSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A), "selectAll"},
    };
    for (const EditCommand &c : commands) {
        QAction *action = edit->addAction(c.title, c.keys, [slot = c.slot] { editFocused(slot); });
        action->setProperty("editSlot", QByteArray(c.slot));
    }
    // An item that nothing focused can answer is shown disabled.
    QObject::connect(edit, &QMenu::aboutToShow, edit, [edit] {
        for (QAction *action : edit->actions())
            action->setEnabled(canEditFocused(action->property("editSlot").toByteArray()));
    });

    QMenu *window = bar->addMenu(s.menuWindow);
    window->addAction(s.menuClose, QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        if (QWidget *w = QApplication::activeWindow())
            w->close();
    });
    return bar;
}
