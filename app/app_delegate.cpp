#include "app/app_delegate.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/main_window/dialog_place.h"
#include "app/main_window/main_view.h"
#include "app/main_window/window_place.h"
#include "app/overlay/overlay_windows.h"
#include "app/panels/backdrop_windows.h"
#include "app/panels/floating_timer.h"
#include "app/panels/panel_stack.h"
#include "app/panels/quick_thought_panel.h"
#include "app/panels/status_menu.h"
#include "app/phone/phone_link.h"
#include "app/profiles/app_catalog.h"
#include "app/thought_hot_key.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_mark.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/exposed_window_buffers.h"
#include "app/ui/hidden_window_buffers.h"
#include "app/ui/notice_path.h"
#include "app/ui/notice_session.h"
#include "app/ui/theme.h"
#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/bidi_text.h"
#include "core/data_files.h"
#include "core/instant.h"
#include "core/json_store.h"
#include "platform/backends.h"
#include "platform/browser_bridge.h"
#include "platform/hot_key.h"
#include "platform/instance_lock.h"
#include "platform/linux/reopen_channel.h"
#include "platform/linux/termination_signals.h"
#include "platform/process_launcher.h"
#include "platform/script_runner.h"
#include "platform/sound_player.h"
#include "platform/ticker.h"
#include "platform/watchdog_agent.h"
#include "platform/workspace.h"
#include "platform/x11/x11_startup.h"
#include "platform/x11/x11_window_hints.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <utility>

LaunchOptions LaunchOptions::fromArguments(const QStringList &arguments)
{
    return LaunchOptions{arguments.contains(QStringLiteral("--watchdog")), arguments.contains(QStringLiteral("--thought"))};
}

AppEnvironment::AppEnvironment() = default;
AppEnvironment::AppEnvironment(AppEnvironment &&) noexcept = default;
AppEnvironment::~AppEnvironment() = default;

namespace {

// The mark in the current theme; for the tray, in colours that stand out from any panel.
QIcon drawMarkIcon(bool forTray)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (forTray) {
        const auto [colour, outline] = AppMark::standOutColours(Theme::current().accent);
        AppMark::paintSymbol(p, QRectF(0, 0, 64, 64), colour, outline);
    } else {
        AppMark::paint(p, QRectF(4, 4, 56, 56));
    }
    p.end();
    return QIcon(pixmap);
}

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

AppDelegate::AppDelegate(const QStringList &arguments, AppEnvironment environment, QObject *parent)
    : QObject(parent),
      options_(LaunchOptions::fromArguments(arguments)),
      env_(std::move(environment)),
      panelStack_(std::make_unique<PanelStack>())
{
}

AppDelegate::~AppDelegate()
{
    // The engine and the windows hold references into the store; they go first. The window
    // and its native side stop reporting to this delegate before it goes: while it is taken
    // apart it is no longer a main window, yet its close and its children's removal would
    // still pass through the filter.
    if (firstFrameWindow_)
        firstFrameWindow_->removeEventFilter(this);
    if (mainWindow_)
        mainWindow_->removeEventFilter(this);
    mainWindowPlace_.reset();
    delete mainWindow_.data();
    AppCatalog::setRunningSource({});
    hotKey_.reset();
    floatingTimer_.reset();
    backdropWindows_.reset();
    quickThought_.reset();
    overlayWindows_.reset();
    statusItem_.reset();
    statusMenuFiller_.reset();
    statusMenu_.reset();
    controller_.reset();
    data_.reset();
}

bool AppDelegate::askRunningCopy(const QString &reopenPath, const QByteArray &token) const
{
    return options_.thought ? platform::ReopenChannel::askForThought(reopenPath, token)
                            : platform::ReopenChannel::ask(reopenPath, token);
}

void AppDelegate::makeMissingServices(const QString &dataDirectory)
{
    if (!env_.workspace)
        env_.workspace = platform::createWorkspace();
    if (!env_.ticker)
        env_.ticker = platform::createTicker();
    if (!env_.sound)
        env_.sound = platform::createSoundPlayer();
    if (!env_.watchdog)
        env_.watchdog = platform::createWatchdogAgent(dataDirectory);
    if (!env_.scripts)
        env_.scripts = platform::createScriptRunner();
    if (!env_.browserBridge)
        env_.browserBridge = platform::createBrowserBridge();
    if (!env_.launcher)
        env_.launcher = platform::createProcessLauncher();
    if (!env_.hotKey)
        env_.hotKey = platform::createHotKey();
    platform::joinCompositorHotKey(*env_.workspace, *env_.hotKey);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    dialogPlace_ = std::make_unique<DialogPlace>();
    QCoreApplication::instance()->installEventFilter(dialogPlace_.get());
    // The data folder and its store.
    const std::optional<QString> directory = env_.dataDirectory ? env_.dataDirectory : JSONStore::defaultDirectory();
    if (!directory) {
        std::fprintf(stderr, "sorvanel: no home folder to keep the data in\n");
        return false;
    }
    if (!env_.clock)
        env_.clock = &SystemClock::instance();
    store_ = std::make_unique<JSONStore>(*directory, *env_.clock);

    // One copy only. The lock is taken before anything is read or written, so a second
    // copy leaves every file as it found it.
    if (!env_.instanceLock)
        env_.instanceLock = platform::createInstanceLock(*directory);
    const QString reopenPath = platform::ReopenChannel::socketPathFor(*directory);
    // Started again by the user: the running copy shows itself instead, in the name of
    // this start so the desktop lets it take the focus.
    QByteArray token = qgetenv("DESKTOP_STARTUP_ID");
    if (token.isEmpty())
        token = qgetenv("XDG_ACTIVATION_TOKEN");
    switch (env_.instanceLock->tryLock()) {
    case platform::InstanceLock::Attempt::held:
        // A running copy whose lock file was deleted still answers on its socket; it takes
        // its lock back, and this start never becomes a second engine on the same folder.
        if (askRunningCopy(reopenPath, token)) {
            env_.instanceLock->unlock();
            std::fprintf(stderr, "sorvanel: another copy runs on this data folder\n");
            return false;
        }
        break;
    case platform::InstanceLock::Attempt::heldElsewhere:
        askRunningCopy(reopenPath, token);
        return false;
    case platform::InstanceLock::Attempt::unavailable:
        // Without the lock nobody can tell whether another copy runs on this folder, and
        // two engines on one folder would resume, record and enforce the same session.
        Appearance::shared().apply(store_->load<AppSettings>(dataFile::settings()).value_or(AppSettings()));
        tellDataFolderUnusable(true);
        return false;
    }
    makeMissingServices(*directory);

    // The program's data, and the appearance its settings ask for.
    data_ = std::make_unique<AppData>(*store_, *env_.clock, env_.phoneLinkFactory);
    // Saves cut short by a crash or a kill leave their new files; nothing else removes them.
    // Only the copy that holds the lock saves, so only it may tell a file left from one in use.
    if (env_.instanceLock->reclaim() == platform::InstanceLock::Attempt::held)
        store_->removeStaleTemporaries(dataFile::all());
    Appearance::shared().apply(data_->settings());
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &AppDelegate::redrawMark);
    AppLayout::install();
    HiddenWindowBuffers::install();
    ExposedWindowBuffers::install();
    applyWindowAppearance();
    data_->onSettingsChange = [this] {
        languageMayHaveChanged();
        // The display switches act at once, also in the middle of a session.
        refreshFloatingTimer();
        refreshBackdrop();
    };
    if (!store_->isUsable())
        tellDataFolderUnusable(false);
    // Queued: a notice may arise in the middle of any reading or saving.
    connect(data_.get(), &AppData::noticesWaiting, this, &AppDelegate::tellDataNotices, Qt::QueuedConnection);
    tellDataNotices();

    // The session engine.
    controller_ = std::make_unique<SessionController>(SessionController::Services{
        *data_, *env_.clock, *env_.workspace, *env_.ticker, *env_.sound, *env_.watchdog, *env_.scripts, *env_.launcher,
        AppPolicy::fileManagers(qEnvironmentVariable("XDG_CURRENT_DESKTOP")), std::nullopt, env_.browserBridge.get()});
    controller_->thisAppText = [] { return AppStrings::current().thisApp; };
    controller_->noAutomationText = [](const QString &name) { return AppStrings::current().noAutomation(name); };

    // The status menu, filled each time it opens.
    statusMenu_ = std::make_unique<QMenu>();
    statusMenuFiller_ = std::make_unique<StatusMenu>(
        *statusMenu_, *controller_, *data_,
        StatusMenu::Actions{[this] { showMainWindow(); }, [this] { openQuickThought(); },
                            [this] {
                                AppSettings settings = data_->settings();
                                settings.showFloatingTimer = !settings.showFloatingTimer;
                                data_->setSettings(settings);
                                refreshFloatingTimer();
                            },
                            [this] { controller_->beginEmergencyExit(); }, [this] { requestQuit(); }});
    // The status item itself comes once the main window shows (finishAfterFirstFrame).

    // Shields, panels and the hot key.
    // The spare shields are built once the main window's first frame is painted.
    OverlayWindows::Options overlayOptions;
    overlayOptions.prepareWhenMade = false;
    overlayWindows_ = std::make_unique<OverlayWindows>(*controller_, *data_, std::move(overlayOptions));
    quickThought_ = std::make_unique<QuickThoughtPanel>(*data_, *panelStack_);
    backdropWindows_ =
        std::make_unique<BackdropWindows>(*controller_, *data_, [this] { openQuickThought(); });
    hotKey_ = std::make_unique<ThoughtHotKey>(std::move(env_.hotKey), [this] {
        if (controller_ && controller_->overlay().isNone() && quickThought_)
            quickThought_->show(hotKey_ ? hotKey_->lastPressTime() : 0);
    });
    if (ThoughtHotKey::desktopHoldsKey())
        data_->log(QStringLiteral("Ctrl+Alt+T is held by the desktop; the texts leave the key out"));
    // The app picker also offers running applications that have no desktop entry.
    AppCatalog::setRunningSource([workspace = env_.workspace.get()] { return workspace->runningApplications(); });
    // The shields stay above every panel, also after a panel was raised.
    connect(panelStack_.get(), &PanelStack::raised, this, [this] {
        if (overlayWindows_)
            for (const QPointer<QWidget> &shield : overlayWindows_->windows())
                if (shield)
                    shield->raise();
        // The question at quit stands above them all while it is open.
        if (quitQuestion_ && quitQuestion_->isVisible())
            quitQuestion_->raise();
    });

    // The engine's callbacks; the phone listens before a session can resume.
    controller_->onOverlayChange = [this, shieldUp = false,
                                    shown = OverlayState::Kind::none](const OverlayState &state) mutable {
        overlayWindows_->update(state);
        const bool wasUp = std::exchange(shieldUp, !state.isNone());
        const OverlayState::Kind was = std::exchange(shown, state.kind);
        if (!wasUp || shieldUp)
            return;
        // The emergency exit ended the session: no summary follows it, so the main window
        // comes back to show where the program went, with the notices of the end above it.
        const bool endedByExit = was == OverlayState::Kind::emergencyExit && !controller_->isActive();
        // Once the shield's own leaving has been handled, so nothing it does comes after.
        QMetaObject::invokeMethod(
            this,
            [this, endedByExit] {
                if (endedByExit && !leftToOtherCopy_ && controller_ && !controller_->isActive()) {
                    data_->log(QStringLiteral("main window shown after the emergency exit"));
                    showMainWindow();
                }
                for (const QString &text : std::exchange(waitingNotices_, {}))
                    tell(text);
                if (quickThought_)
                    quickThought_->shieldGone();
            },
            Qt::QueuedConnection);
    };
    controller_->onTick = [this] {
        refreshStatusItem();
        refreshBackdrop();
    };
    controller_->onSessionBegan = [this](const ActiveSession &session) {
        if (data_->settings().lockPhoneToo)
            data_->phoneLink().sendStart(session);
    };
    controller_->onSessionEnded = [this](const ActiveSession &session) { data_->phoneLink().sendEnd(session); };
    data_->phoneLink().resumeListening();
    controller_->onSessionChange = [this] {
        refreshFloatingTimer();
        hideMainWindowDuringSession();
        refreshActivationPolicy();
    };

    // Power-off: the desktop's notice, or a request to terminate the process.
    connect(env_.workspace.get(), &platform::Workspace::powerOff, this, &AppDelegate::powerOff);
    termination_ = std::make_unique<platform::TerminationSignals>();
    connect(termination_.get(), &platform::TerminationSignals::terminationRequested, this, &AppDelegate::quitOnSignal);

    reopen_ = std::make_unique<platform::ReopenChannel>(reopenPath);
    connect(reopen_.get(), &platform::ReopenChannel::reopenRequested, this, [this](const QByteArray &token) {
        keepInstanceLock();
        if (leftToOtherCopy_)
            return;
        applicationShouldHandleReopen();
        if (mainWindow_ && !token.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb"))
            platform::activateForStartup(uint32_t(mainWindow_->winId()), token);
    });
    connect(reopen_.get(), &platform::ReopenChannel::thoughtRequested, this, [this](const QByteArray &) {
        keepInstanceLock();
        if (!leftToOtherCopy_)
            openQuickThought();
    });
    reopen_->setLogger([this](const QString &line) { data_->log(line); });
    reopen_->listen();
    // The lock file may be deleted while the program runs; it is taken back soon after.
    lockWatch_.setInterval(kLockWatchMs);
    connect(&lockWatch_, &QTimer::timeout, this, &AppDelegate::keepInstanceLock);
    lockWatch_.start();

    // A session that was running when the program last stopped goes on; the floating timer
    // and the window policy follow it.
    const bool resumed = controller_->resumeIfNeeded();
    refreshFloatingTimer();
    refreshActivationPolicy();

    // Started by the watchdog with no session to go on with, the program leaves again;
    // started by the user, it shows its main window.
    const bool keepRunning = !options_.launchedByWatchdog || resumed || !controller_->overlay().isNone();
    if (!options_.launchedByWatchdog)
        showMainWindow();
    // What the user must know of comes now, above the window that was just raised.
    launched_ = true;
    for (const QString &text : std::exchange(waitingNotices_, {}))
        tell(text);
    if (keepRunning)
        scheduleAfterFirstFrame();
    return keepRunning;
}

void AppDelegate::scheduleAfterFirstFrame()
{
    QWindow *window = mainWindow_ && mainWindow_->isVisible() ? mainWindow_->windowHandle() : nullptr;
    if (!window || window->isExposed()) {
        QTimer::singleShot(0, this, &AppDelegate::finishAfterFirstFrame);
        return;
    }
    firstFrameWindow_ = window;
    window->installEventFilter(this);
    // Should the window never come on the screen, the rest comes all the same.
    QTimer::singleShot(kFirstFrameWaitMs, this, &AppDelegate::finishAfterFirstFrame);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == firstFrameWindow_ && firstFrameWindow_
        && ((event->type() == QEvent::Expose && firstFrameWindow_->isExposed()) || event->type() == QEvent::Hide)) {
        firstFrameWindow_->removeEventFilter(this);
        firstFrameWindow_ = nullptr;
        // Queued, so the window paints this frame first.
        QTimer::singleShot(0, this, &AppDelegate::finishAfterFirstFrame);
    }
    if (event->type() == QEvent::Show && !event->spontaneous() && watched == mainWindow_) {
        // Before the window manager maps it; a window brought back from minimised is the
        // window manager's own showing and keeps its states. While the program keeps to its
        // status item the window has no taskbar entry; it stays an ordinary window all the
        // same, since a window manager stacks a tool window of the program above every other
        // window of it, the floating panels included.
        platform::leaveOffTaskbar(mainWindow_, accessory_);
    }
    if (event->type() == QEvent::Close && watched == mainWindow_) {
        // Closing only hides the window: an accepted close would also drop its native side,
        // and with it the way to give back its picture while it is hidden.
        event->ignore();
        hideMainWindow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

const QIcon &AppDelegate::markIcon()
{
    // Drawn once a theme: the window and the status strip share it.
    if (markIcon_.isNull())
        markIcon_ = drawMarkIcon(false);
    return markIcon_;
}

void AppDelegate::redrawMark()
{
    markIcon_ = QIcon();
    if (mainWindow_ && !mainWindow_->windowIcon().isNull())
        mainWindow_->setWindowIcon(markIcon());
    if (statusItem_)
        statusItem_->setIcons(markIcon(), drawMarkIcon(true));
}

void AppDelegate::finishAfterFirstFrame()
{
    // The expose and the fallback timer both lead here; only the first counts.
    if (firstFrameDone_)
        return;
    firstFrameDone_ = true;
    if (firstFrameWindow_) {
        firstFrameWindow_->removeEventFilter(this);
        firstFrameWindow_ = nullptr;
    }
    emit firstFrameShown();
    if (mainWindow_)
        mainWindow_->setWindowIcon(markIcon());
    statusItem();
    if (overlayWindows_)
        overlayWindows_->prepare();
    if (data_)
        data_->beginReadingHistory();
}

platform::StatusItem *AppDelegate::statusItem()
{
    // Only a launched program has one; a second copy never makes it.
    if (!statusItem_ && controller_ && statusMenu_) {
        statusItem_ = std::make_unique<platform::StatusItem>(statusMenu_.get(), markIcon(), drawMarkIcon(true),
                                                             env_.statusItemKind);
        statusItem_->setAccessibleName(AppStrings::current().appName);
        refreshStatusItem();
        // The strip is our menu bar: the floating panels stay below it, whenever it is there.
        panelStack_->keepClearOf(statusItem_->strip());
        connect(statusItem_.get(), &platform::StatusItem::placeChanged, this,
                [this] { panelStack_->keepClearOf(statusItem_->strip()); });
    }
    return statusItem_.get();
}

bool AppDelegate::applicationShouldTerminate()
{
    if (!controller_ || !controller_->isActive() || isSystemShuttingDown_)
        return true;
    showMainWindow();
    return false;
}

bool AppDelegate::requestQuit()
{
    // exit(), not quit(): quit() first asks every window to close, and a shield refuses
    // that by design, which would keep the program alive against the rule's answer.
    // A copy leaving the folder to another has nothing of its own left to save.
    if (askingToQuit_ || !applicationShouldTerminate() || (!leftToOtherCopy_ && !mayQuitWithUnsaved()))
        return false;
    endEventLoop();
    return true;
}

void AppDelegate::quitOnSignal(int signalNumber)
{
    // A signal is not a person: a logout or a shutdown waits for nobody, and whoever sent it
    // kills the program soon after. What waits is saved once more, what is lost is logged by
    // name, and the program ends, also from under a question the user has open.
    powerOff();
    if (std::exchange(quittingOnSignal_, true))
        return;
    if (data_ && !leftToOtherCopy_) {
        data_->saveQuoteDeck();
        data_->retryUnsaved();
        if (const QStringList lost = data_->lostFiles(); !lost.isEmpty())
            data_->log(QStringLiteral("quit on signal %1, not saved: ").arg(signalNumber) + lost.join(QLatin1String(", ")));
        // Only that a reason was typed: its words are the user's own.
        if (overlayWindows_ && !overlayWindows_->typedExitReason().trimmed().isEmpty())
            data_->log(QStringLiteral("quit on signal %1, lost the reason typed on the end-session screen").arg(signalNumber));
    }
    if (quitQuestion_)
        quitQuestion_->reject();
    endEventLoop();
}

void AppDelegate::endEventLoop()
{
    QTimer::singleShot(0, this, [this] {
        if (env_.endEventLoop)
            env_.endEventLoop();
        else
            QCoreApplication::exit(0);
    });
}

bool AppDelegate::mayQuitWithUnsaved()
{
    if (!data_)
        return true;
    data_->saveQuoteDeck();
    data_->retryUnsaved();
    // Nothing to ask about where what is not saved waits on disk for the next start.
    const QStringList files = data_->lostFiles();
    if (files.isEmpty())
        return true;
    data_->log(QStringLiteral("asked at quit, still not saved: ") + files.join(QLatin1String(", ")));
    const AppStrings &s = AppStrings::current();
    // Each name apart from the sentence: Latin names listed in a right-to-left sentence would
    // otherwise run together and read in reverse.
    QStringList names;
    for (const QString &file : files)
        names << bidi::isolated(file);
    const QString text = s.unsavedAtQuit(names, noticePath(store_->directory()));
    askingToQuit_ = true;
    bool quit = false;
    if (env_.askQuitAnyway) {
        quit = env_.askQuitAnyway(text);
    } else {
        QMessageBox box(QMessageBox::Warning, s.appName, text);
        box.setTextFormat(Qt::PlainText);
        QPushButton *keep = box.addButton(s.keepRunning, QMessageBox::RejectRole);
        QPushButton *leave = box.addButton(s.quitAnyway, QMessageBox::DestructiveRole);
        box.setDefaultButton(keep);
        box.setEscapeButton(keep);
        AppLayout::apply(&box);
        if (overlayWindows_ && overlayWindows_->isShowing()) {
            // The shields stand above every window the window manager stacks: the question
            // passes it by as they do and comes above them, with the keyboard.
            box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
            QTimer::singleShot(0, &box, [this, &box] {
                box.raise();
                box.activateWindow();
                if (overlayWindows_)
                    overlayWindows_->setQuestion(&box);
            });
        }
        quitQuestion_ = &box;
        box.exec();
        if (overlayWindows_)
            overlayWindows_->setQuestion(nullptr);
        quit = box.clickedButton() == leave;
    }
    askingToQuit_ = false;
    // A signal that came meanwhile has ended the program and said what is lost.
    if (quittingOnSignal_)
        return true;
    data_->log(quit ? QStringLiteral("quit without saving ") + files.join(QLatin1String(", "))
                    : QStringLiteral("kept running to save them"));
    return quit;
}

void AppDelegate::powerOff() { isSystemShuttingDown_ = true; }

void AppDelegate::keepInstanceLock()
{
    if (!env_.instanceLock || !data_ || leftToOtherCopy_)
        return;
    const platform::InstanceLock::Attempt attempt = env_.instanceLock->reclaim();
    if (attempt == platform::InstanceLock::Attempt::heldElsewhere) {
        leaveToOtherCopy();
        return;
    }
    if (attempt != platform::InstanceLock::Attempt::held && !lockLossLogged_)
        data_->log(QStringLiteral("instance.lock was replaced and cannot be taken back"));
    lockLossLogged_ = attempt != platform::InstanceLock::Attempt::held;
}

void AppDelegate::leaveToOtherCopy()
{
    // Its lock file was replaced and another copy took the new one: that copy has read the
    // files and picked up the session, and two engines on one folder would enforce, save and
    // record the same session. This one lets go of it and ends; the window the user had
    // open comes back in the other copy.
    leftToOtherCopy_ = true;
    lockWatch_.stop();
    data_->log(QStringLiteral("instance.lock was replaced and another copy holds it; leaving this folder to it"));
    const bool windowShown = mainWindow_ && mainWindow_->isVisible();
    if (controller_)
        controller_->standDown();
    data_->dropUnsaved();
    // Its socket may be what called here; it goes once that call is over.
    if (reopen_)
        reopen_.release()->deleteLater();
    if (windowShown)
        platform::ReopenChannel::ask(platform::ReopenChannel::socketPathFor(store_->directory()));
    requestQuit();
}

bool AppDelegate::applicationShouldHandleReopen()
{
    showMainWindow();
    return false;
}

void AppDelegate::applyWindowAppearance() { Theme::installApplicationPalette(); }

void AppDelegate::tellDataFolderUnusable(bool quitting)
{
    const QString where = store_->directory();
    const QString line = QStringLiteral("data folder unusable, nothing can be saved: ") + where;
    std::fprintf(stderr, "sorvanel: %s\n", qPrintable(line));
    if (data_)
        data_->log(line);
    else
        store_->appendLine(instant::iso8601(env_.clock->now()) + QLatin1Char(' ') + line.simplified(), dataFile::eventsLog());

    folderToldUnusable_ = true;
    const QString text = AppStrings::current().dataFolderUnusable(noticePath(where));
    if (!quitting) {
        tell(text);
        return;
    }
    if (env_.showNotice) {
        env_.showNotice(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, AppStrings::current().appName, text);
    box.setTextFormat(Qt::PlainText);
    AppLayout::apply(&box);
    box.exec();
}

void AppDelegate::tellDataNotices()
{
    if (!data_)
        return;
    const AppStrings &s = AppStrings::current();
    const auto session = [](const DataNotice &n) {
        return noticeSession(Appearance::shared().language(), n.sessionDate, n.sessionGoal, QTimeZone::systemTimeZone());
    };
    for (const DataNotice &n : data_->takeNotices()) {
        if (n.kind == DataNotice::Kind::notSaved) {
            // An unusable folder was told already: every file in it fails the same way.
            if (!folderToldUnusable_)
                tell(s.fileNotSaved(bidi::isolated(n.file), noticePath(store_->directory())));
        } else if (n.kind == DataNotice::Kind::thoughtStaysHere) {
            tell(s.thoughtStaysHere);
        } else if (n.kind == DataNotice::Kind::sessionUnreadable) {
            tell(s.sessionUnreadable(noticePath(store_->path(n.keptAs))));
        } else if (n.kind == DataNotice::Kind::sessionNotRecorded) {
            tell(s.sessionNotRecorded(session(n), noticePath(store_->path(n.keptAs))));
        } else if (n.kind == DataNotice::Kind::sessionEndKeptOutside) {
            // Outside the data folder: the note's whole path.
            tell(s.sessionEndKeptOutside(session(n), noticePath(n.keptAs)));
        } else if (n.kind == DataNotice::Kind::sessionEndKeptUntilRestart) {
            tell(s.sessionEndKeptUntilRestart(session(n), noticePath(n.keptAs)));
        } else if (n.kind == DataNotice::Kind::sessionEndNotKept) {
            tell(s.sessionEndNotKept(session(n), noticePath(store_->directory())));
        } else if (n.kind == DataNotice::Kind::reasonNotKept || n.kind == DataNotice::Kind::reasonPartlyKept) {
            tell(n.kind == DataNotice::Kind::reasonNotKept ? s.reasonNotKept : s.reasonPartlyKept);
        } else if (n.kind == DataNotice::Kind::recordsSkipped) {
            tell(s.recordsUnreadable(bidi::isolated(n.file), noticePath(store_->path(n.keptAs))));
        } else {
            tell(s.fileUnreadable(bidi::isolated(n.file), noticePath(store_->path(n.keptAs))));
        }
    }
}

void AppDelegate::tell(const QString &text)
{
    // A shield keeps the keyboard: a notice would take it, unseen behind the shield, from the
    // reason being typed. It waits until the shields are gone.
    if (!launched_ || (overlayWindows_ && overlayWindows_->isShowing())) {
        waitingNotices_.append(text);
        return;
    }
    if (env_.showNotice) {
        env_.showNotice(text);
        return;
    }
    // A dialog of the main window stays above it until the user closes it; it never blocks.
    auto *box = new QMessageBox(QMessageBox::Warning, AppStrings::current().appName, text, QMessageBox::Ok, mainWindow_);
    box->setTextFormat(Qt::PlainText);
    AppLayout::apply(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
}

void AppDelegate::openQuickThought()
{
    if (quickThought_)
        quickThought_->show();
}

void AppDelegate::refreshStatusItem()
{
    if (!statusItem_ || !controller_)
        return;
    const auto &status = controller_->status();
    const QString title = status ? QStringLiteral(" ")
                                       + appLanguage::compactRemaining(Appearance::shared().language(), status->remainingInSegment)
                                 : QString();
    // Most ticks leave the title as it was.
    if (statusItem_->title() != title)
        statusItem_->setTitle(title);
}

void AppDelegate::refreshBackdrop()
{
    if (!backdropWindows_ || !controller_)
        return;
    const auto &status = controller_->status();
    backdropWindows_->setVisible(status && status->isLocked() && data_->settings().showQuoteBackdrop);
}

FloatingTimer *AppDelegate::floatingTimer()
{
    if (!floatingTimer_ && controller_)
        floatingTimer_ = std::make_unique<FloatingTimer>(*controller_, *panelStack_, [this] { openQuickThought(); });
    return floatingTimer_.get();
}

void AppDelegate::refreshFloatingTimer()
{
    // A start without a session does not build the timer's panel at all.
    const bool wanted = controller_ && controller_->isActive() && data_->settings().showFloatingTimer;
    FloatingTimer *timer = wanted || floatingTimer_ ? floatingTimer() : nullptr;
    if (timer)
        timer->setVisible(wanted);
    refreshStatusItem();
}

void AppDelegate::hideMainWindowDuringSession()
{
    if (controller_ && controller_->isActive() && mainWindow_ && mainWindow_->isVisible()
        && !mainWindow_->isMinimized()) {
        hideMainWindow();
        data_->log(QStringLiteral("main window hidden"));
    }
}

void AppDelegate::hideMainWindow()
{
    // Kept while the window is still framed, so it comes back where it was.
    mainWindowPlace_->keep();
    mainWindow_->hide();
}

void AppDelegate::refreshActivationPolicy()
{
    const bool wanted = (controller_ && controller_->isActive()) || options_.launchedByWatchdog;
    if (wanted == accessory_)
        return;
    accessory_ = wanted;
    // The taskbar entry follows at the window's next showing: a window on the screen is
    // shown again, in its place, size and state.
    if (mainWindow_ && mainWindow_->isVisible()) {
        mainWindowPlace_->keep();
        mainWindow_->hide();
        mainWindowPlace_->restore();
        mainWindow_->show();
    }
    data_->log(accessory_ ? QStringLiteral("activation accessory") : QStringLiteral("activation regular"));
}

void AppDelegate::showMainWindow()
{
    if (!controller_)
        return;
    const bool made = !mainWindow_;
    if (made) {
        mainWindow_ = new QMainWindow;
        mainWindow_->setObjectName(QStringLiteral("mainWindow"));
        mainWindow_->installEventFilter(this);
        mainWindow_->setWindowTitle(AppStrings::current().appName);
        // A window made for the start gets its icon after its first frame.
        if (firstFrameDone_)
            mainWindow_->setWindowIcon(markIcon());
        mainWindow_->setMenuBar(makeMainMenu());
        // The content gets 980 x 820 where the screen holds it; a menu bar drawn in the
        // window comes on top of that.
        mainWindowPlace_ = std::make_unique<WindowPlace>(
            mainWindow_, QSize(980, 820), QSize(MainView::kMinimumWidth, MainView::kMinimumHeight));
        mainWindowPlace_->placeNew();
    } else {
        // A hidden window comes back where it was.
        mainWindowPlace_->restore();
    }
    // A minimized window comes back; a maximized one stays maximized.
    mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
    // The page is built once the window is on its way to the screen, while the window manager
    // frames and maps it; nothing is painted before the page is whole, since painting waits
    // for the event loop.
    if (made) {
        auto *view = new MainView(*controller_, *data_, MainTab::start);
        mainWindow_->setCentralWidget(view);
        mainWindowPlace_->limitPage();
        // Shown and placed now, not at the next turn of the event loop, so that the first
        // frame has it in place.
        view->show();
        mainWindow_->layout()->activate();
    }
}

QMenuBar *AppDelegate::makeMainMenu()
{
    const AppStrings &s = AppStrings::current();
    auto *bar = new QMenuBar;
    QMenu *app = bar->addMenu(s.appName);
    app->addAction(s.menuQuitApp, QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { requestQuit(); });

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
    connect(edit, &QMenu::aboutToShow, edit, [edit] {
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

void AppDelegate::languageMayHaveChanged()
{
    applyWindowAppearance();
    const AppStrings &s = AppStrings::current();
    if (mainWindow_) {
        mainWindow_->setWindowTitle(s.appName);
        mainWindow_->setMenuBar(makeMainMenu());
    }
    if (!statusItem_)
        return;
    statusItem_->setAccessibleName(s.appName);
    refreshStatusItem();
}
