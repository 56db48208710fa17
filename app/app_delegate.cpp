#include "app/app_delegate.h"

#include "app/app_data.h"
#include "app/data_notice_teller.h"
#include "app/engine/session_controller.h"
#include "app/main_window/dialog_place.h"
#include "app/main_window_host.h"
#include "app/overlay/overlay_windows.h"
#include "app/panels/backdrop_windows.h"
#include "app/panels/floating_timer.h"
#include "app/panels/panel_stack.h"
#include "app/panels/quick_thought_panel.h"
#include "app/panels/status_menu.h"
#include "app/phone/phone_link.h"
#include "app/profiles/app_catalog.h"
#include "app/quit_flow.h"
#include "app/thought_hot_key.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_mark.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/exposed_window_buffers.h"
#include "app/ui/hidden_window_buffers.h"
#include "app/ui/theme.h"
#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "platform/backends.h"
#include "platform/browser_bridge.h"
#include "platform/hot_key.h"
#include "platform/instance_lock.h"
#include "platform/linux/reopen_channel.h"
#include "platform/linux/termination_signals.h"
#include "platform/motion_setting.h"
#include "platform/process_launcher.h"
#include "platform/script_runner.h"
#include "platform/sound_player.h"
#include "platform/ticker.h"
#include "platform/watchdog_agent.h"
#include "platform/workspace.h"
#include "platform/x11/x11_startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <utility>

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

} // namespace

AppDelegate::AppDelegate(const QStringList &arguments, AppEnvironment environment, QObject *parent)
    : QObject(parent), options_(LaunchOptions::fromArguments(arguments)), env_(std::move(environment)),
      quitFlow_(std::make_unique<QuitFlow>(QuitFlow::Surroundings{
          env_.askQuitAnyway, env_.endEventLoop, [this] { showMainWindow(); }, [this] { return leftToOtherCopy_; }})),
      panelStack_(std::make_unique<PanelStack>())
{}

AppDelegate::~AppDelegate()
{
    // The engine and the windows hold references into the store; they go first. The window
    // stops reporting to this delegate before it goes.
    if (firstFrameWindow_)
        firstFrameWindow_->removeEventFilter(this);
    mainWindow_.reset();
    hotKey_.reset();
    floatingTimer_.reset();
    backdropWindows_.reset();
    quickThought_.reset();
    overlayWindows_.reset();
    statusItem_.reset();
    statusMenuFiller_.reset();
    statusMenu_.reset();
    quitFlow_.reset();
    controller_.reset();
    notices_.reset();
    data_.reset();
}

bool AppDelegate::askRunningCopy(const QString &reopenPath, const QByteArray &token) const
{
    return options_.thought ? platform::ReopenChannel::askForThought(reopenPath, token)
                            : platform::ReopenChannel::ask(reopenPath, token);
}

void AppDelegate::makeMissingServices(const QString &dataDirectory)
{
    if (!env_.compositor.workspace) {
        platform::CompositorSession made = platform::startCompositorSession();
        // A hot key the caller gave stays.
        if (env_.compositor.hotKey)
            made.hotKey = std::move(env_.compositor.hotKey);
        env_.compositor = std::move(made);
    }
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
    if (!env_.compositor.hotKey)
        env_.compositor.hotKey = platform::createHotKey();
    if (!env_.motion)
        env_.motion = platform::createMotionSetting();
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
    notices_ = std::make_unique<DataNoticeTeller>(DataNoticeTeller::Surroundings{
        *store_, *env_.clock, env_.showNotice, [this]() -> QWidget * { return mainWindow(); },
        [this] { return overlayWindows_ && overlayWindows_->isShowing(); }});

    const QString reopenPath = platform::ReopenChannel::socketPathFor(*directory);
    if (!takeInstanceLock(*directory, reopenPath))
        return false;
    makeMissingServices(*directory);
    readData();
    makeEngine();
    makeMenuAndWindows();
    listenToEngine();
    listenToDesktop(reopenPath);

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
    notices_->launched();
    if (keepRunning)
        scheduleAfterFirstFrame();
    return keepRunning;
}

bool AppDelegate::takeInstanceLock(const QString &directory, const QString &reopenPath)
{
    // The lock is taken before anything is read or written, so a second copy leaves every
    // file as it found it.
    if (!env_.instanceLock)
        env_.instanceLock = platform::createInstanceLock(directory);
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
        return true;
    case platform::InstanceLock::Attempt::heldElsewhere: askRunningCopy(reopenPath, token); return false;
    case platform::InstanceLock::Attempt::unavailable:
        // Without the lock nobody can tell whether another copy runs on this folder, and
        // two engines on one folder would resume, record and enforce the same session.
        Appearance::shared().apply(store_->load<AppSettings>(dataFile::settings()).value_or(AppSettings()));
        notices_->tellDataFolderUnusable(true);
        return false;
    }
    return false;
}

void AppDelegate::readData()
{
    // The program's data, and the appearance its settings ask for.
    data_ = std::make_unique<AppData>(*store_, *env_.clock, env_.phoneLinkFactory);
    notices_->setData(data_.get());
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
        notices_->tellDataFolderUnusable(false);
    // Queued: a notice may arise in the middle of any reading or saving.
    connect(
        data_.get(), &AppData::noticesWaiting, this, [this] { notices_->tellDataNotices(); }, Qt::QueuedConnection);
    notices_->tellDataNotices();
}

void AppDelegate::makeEngine()
{
    // In the user's language, for the guard of each session.
    env_.watchdog->setStartFailureNotice(AppStrings::current().keepsEndingAtStartNotice);
    controller_ = std::make_unique<SessionController>(SessionController::Services{
        *data_, *env_.clock, *env_.compositor.workspace, *env_.ticker, *env_.sound, *env_.watchdog, *env_.scripts,
        *env_.launcher, AppPolicy::fileManagers(qEnvironmentVariable("XDG_CURRENT_DESKTOP")), std::nullopt,
        env_.browserBridge.get()});
    controller_->thisAppText = [] { return AppStrings::current().thisApp; };
    controller_->noAutomationText = [](const QString &name) { return AppStrings::current().noAutomation(name); };
    // The app picker also offers running applications that have no desktop entry.
    AppPickerSheet::Catalog catalog = [workspace = env_.compositor.workspace.get()] {
        return AppCatalog::scan(AppCatalog::currentOptions(workspace->runningApplications()));
    };
    mainWindow_ = std::make_unique<MainWindowHost>(MainWindowHost::Surroundings{
        *controller_, *data_, *env_.motion, [this] { requestQuit(); }, options_.launchedByWatchdog, std::move(catalog),
        env_.compositor.shields == platform::ShieldPolicy::managedFullScreen});
}

void AppDelegate::makeMenuAndWindows()
{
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
    overlayOptions.shieldPolicy = env_.compositor.shields;
    overlayWindows_ = std::make_unique<OverlayWindows>(*controller_, *data_, *env_.motion, std::move(overlayOptions));
    quitFlow_->attach(*data_, *controller_, *overlayWindows_, store_->directory());
    quickThought_ = std::make_unique<QuickThoughtPanel>(*data_, *panelStack_);
    backdropWindows_ = std::make_unique<BackdropWindows>(
        *controller_, *data_, [this] { openQuickThought(); }, *env_.clock, *env_.motion);
    hotKey_ = std::make_unique<ThoughtHotKey>(std::move(env_.compositor.hotKey), [this] {
        if (controller_ && controller_->overlay().isNone() && quickThought_)
            quickThought_->show(hotKey_ ? hotKey_->lastPressTime() : 0);
    });
    if (ThoughtHotKey::desktopHoldsKey())
        data_->log(QStringLiteral("Ctrl+Alt+T is held by the desktop; the texts leave the key out"));
    // The shields stay above every panel, also after a panel was raised.
    connect(panelStack_.get(), &PanelStack::raised, this, [this] {
        if (overlayWindows_)
            for (const QPointer<QWidget> &shield : overlayWindows_->windows())
                if (shield)
                    shield->raise();
        // The question at quit stands above them all while it is open.
        if (QMessageBox *question = quitFlow_ ? quitFlow_->question() : nullptr; question && question->isVisible())
            question->raise();
    });
}

void AppDelegate::listenToEngine()
{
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
                notices_->tellWaiting();
                if (quickThought_)
                    quickThought_->shieldGone();
                // A taskbar entry that waited for the shields.
                refreshActivationPolicy();
            },
            Qt::QueuedConnection);
    };
    controller_->onTick = [this] {
        refreshStatusItem();
        refreshBackdrop();
    };
    controller_->onSessionBegan = [this](const ActiveSession &session) {
        env_.compositor.workspace->setSessionRunning(true);
        if (data_->settings().lockPhoneToo)
            data_->phoneLink().sendStart(session);
    };
    controller_->onSessionEnded = [this](const ActiveSession &session) {
        env_.compositor.workspace->setSessionRunning(false);
        data_->phoneLink().sendEnd(session);
    };
    data_->phoneLink().resumeListening();
    controller_->onSessionChange = [this] {
        refreshFloatingTimer();
        hideMainWindowDuringSession();
        refreshActivationPolicy();
    };
}

void AppDelegate::listenToDesktop(const QString &reopenPath)
{
    // Power-off: the desktop's notice, or a request to terminate the process.
    connect(env_.compositor.workspace.get(), &platform::Workspace::powerOff, this, &AppDelegate::powerOff);
    termination_ = std::make_unique<platform::TerminationSignals>();
    connect(termination_.get(), &platform::TerminationSignals::terminationRequested, this,
            [this](int signalNumber) { quitFlow_->quitOnSignal(signalNumber); });

    reopen_ = std::make_unique<platform::ReopenChannel>(reopenPath);
    connect(reopen_.get(), &platform::ReopenChannel::reopenRequested, this, [this](const QByteArray &token) {
        keepInstanceLock();
        if (leftToOtherCopy_)
            return;
        applicationShouldHandleReopen();
        if (mainWindow() && !token.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb"))
            platform::activateForStartup(uint32_t(mainWindow()->winId()), token);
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
}

void AppDelegate::scheduleAfterFirstFrame()
{
    QWindow *window = mainWindow() && mainWindow()->isVisible() ? mainWindow()->windowHandle() : nullptr;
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
    if (mainWindow_ && mainWindow_->hasIcon())
        mainWindow_->setIcon(markIcon());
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
        mainWindow_->setIcon(markIcon());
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
    return quitFlow_->shouldTerminate();
}

bool AppDelegate::requestQuit()
{
    return quitFlow_->requestQuit();
}

bool AppDelegate::isSystemShuttingDown() const
{
    return quitFlow_->isSystemShuttingDown();
}

void AppDelegate::powerOff()
{
    quitFlow_->powerOff();
}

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
    const bool windowShown = mainWindow() && mainWindow()->isVisible();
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

void AppDelegate::applyWindowAppearance()
{
    Theme::installApplicationPalette();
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
    const QString title =
        status ? QStringLiteral(" ")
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
        floatingTimer_ = std::make_unique<FloatingTimer>(
            *controller_, *panelStack_, [this] { openQuickThought(); }, *env_.clock);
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
    if (mainWindow_)
        mainWindow_->hideDuringSession();
}

void AppDelegate::refreshActivationPolicy()
{
    if (mainWindow_)
        mainWindow_->refreshActivationPolicy();
}

bool AppDelegate::isAccessory() const
{
    return !mainWindow_ || mainWindow_->isAccessory();
}

QMainWindow *AppDelegate::mainWindow() const
{
    return mainWindow_ ? mainWindow_->window() : nullptr;
}

void AppDelegate::showMainWindow()
{
    if (mainWindow_)
        mainWindow_->show();
}

QMenuBar *AppDelegate::makeMainMenu()
{
    return MainWindowHost::makeMainMenu(this, [this] { requestQuit(); });
}

void AppDelegate::languageMayHaveChanged()
{
    applyWindowAppearance();
    if (env_.watchdog)
        env_.watchdog->setStartFailureNotice(AppStrings::current().keepsEndingAtStartNotice);
    if (mainWindow_)
        mainWindow_->refreshTexts();
    if (!statusItem_)
        return;
    statusItem_->setAccessibleName(AppStrings::current().appName);
    refreshStatusItem();
}
