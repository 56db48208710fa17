#pragma once

#include "core/overlay_state.h"
#include "platform/linux/status_item.h"

#include <QIcon>
#include <QMainWindow>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AppData;
class BackdropWindows;
class Clock;
class DialogPlace;
class FloatingTimer;
class JSONStore;
class OverlayWindows;
class PanelStack;
class PhoneLink;
class QuickThoughtPanel;
class SessionController;
class StatusMenu;
class ThoughtHotKey;
class WindowPlace;
class QMenu;
class QMenuBar;
class QMessageBox;
class QWindow;

namespace platform {
class BrowserBridge;
class HotKey;
class ReopenChannel;
class InstanceLock;
class ProcessLauncher;
class ScriptRunner;
class SoundPlayer;
class TerminationSignals;
class Ticker;
class WatchdogAgent;
class Workspace;
} // namespace platform

// How the process was started.
struct LaunchOptions {
    bool launchedByWatchdog = false;
    // Started to open the quick-thought panel of the running copy.
    bool thought = false;

    // "--watchdog" and "--thought" anywhere in the arguments, as a whole and case-sensitive.
    static LaunchOptions fromArguments(const QStringList &arguments);
};

// The outside world the program runs in. Anything left empty is made for the real desktop
// at launch; tests put their fakes in.
struct AppEnvironment {
    std::optional<QString> dataDirectory;
    const Clock *clock = nullptr;
    std::unique_ptr<platform::Workspace> workspace;
    std::unique_ptr<platform::Ticker> ticker;
    std::unique_ptr<platform::SoundPlayer> sound;
    std::unique_ptr<platform::WatchdogAgent> watchdog;
    std::unique_ptr<platform::ScriptRunner> scripts;
    std::unique_ptr<platform::BrowserBridge> browserBridge;
    std::unique_ptr<platform::ProcessLauncher> launcher;
    std::unique_ptr<platform::InstanceLock> instanceLock;
    std::unique_ptr<platform::HotKey> hotKey;
    platform::StatusItem::Kind statusItemKind = platform::StatusItem::Kind::automatic;
    // Shows a problem the user must know of; empty for a message box.
    std::function<void(const QString &)> showNotice;
    // Asks whether to quit although files could not be saved; true to quit. Empty for a
    // message box.
    std::function<bool(const QString &)> askQuitAnyway;
    // Makes the phone link; empty for the real one.
    std::function<std::unique_ptr<PhoneLink>(JSONStore &, std::function<void(const QString &)>)> phoneLinkFactory;
    // Ends the program's event loop once quitting is granted; empty for the application's.
    std::function<void()> endEventLoop;

    AppEnvironment();
    AppEnvironment(AppEnvironment &&) noexcept;
    ~AppEnvironment();
};

// Builds every long-lived object once, wires them together and answers the questions of
// the program's life: may it quit, which windows show, whether it has a taskbar entry.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate(const QStringList &arguments, AppEnvironment environment, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence. False when the process should end at once: another copy runs,
    // no data folder can be found, the instance lock cannot be taken (the user is told), or a
    // watchdog relaunch found nothing to do. A data folder that cannot be written is told
    // once; the program runs on.
    bool applicationDidFinishLaunching();

    // The quitting rule: granted before the engine exists, without a session, or once
    // the system announced that it powers off; otherwise the main window comes forward.
    bool applicationShouldTerminate();
    // Asks the rule and ends the event loop when it agrees and nothing waits for a save,
    // or the user chose to quit all the same; true when the program quits.
    bool requestQuit();
    void showMainWindow();
    // The user started the program again while it runs: the main window comes forward.
    bool applicationShouldHandleReopen();
    // Takes the instance lock back when its file was deleted or replaced while the program
    // runs; called every few seconds and whenever a start asks this copy to show itself.
    void keepInstanceLock();
    // True once another copy holds the lock and this one has let go of everything to it.
    bool hasLeftToOtherCopy() const { return leftToOtherCopy_; }
    void languageMayHaveChanged();
    QMenuBar *makeMainMenu();

    const LaunchOptions &options() const { return options_; }
    bool isSystemShuttingDown() const { return isSystemShuttingDown_; }
    bool isAccessory() const { return accessory_; }
    AppData *data() const { return data_.get(); }
    SessionController *controller() const { return controller_.get(); }
    platform::Workspace *workspace() const { return env_.workspace.get(); }
    // Made once the main window's first frame is on the screen, or here when asked sooner.
    platform::StatusItem *statusItem();
    OverlayWindows *overlayWindows() const { return overlayWindows_.get(); }
    BackdropWindows *backdropWindows() const { return backdropWindows_.get(); }
    // Made when a session first shows it, or here when asked sooner.
    FloatingTimer *floatingTimer();
    QuickThoughtPanel *quickThought() const { return quickThought_.get(); }
    QMainWindow *mainWindow() const { return mainWindow_; }

    void refreshStatusItem();
    void refreshBackdrop();
    void refreshFloatingTimer();
    void hideMainWindowDuringSession();
    void refreshActivationPolicy();

signals:
    // The main window's first frame is on the screen (at once for a start without one).
    void firstFrameShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QIcon &markIcon();
    // The mark follows the theme in the window's icon and the status item.
    void redrawMark();
    // What the first frame of the main window does not need waits until that frame is
    // painted, so the window comes sooner.
    void scheduleAfterFirstFrame();
    void finishAfterFirstFrame();
    // Asks the copy that holds the lock to show itself, or its quick-thought panel.
    bool askRunningCopy(const QString &reopenPath, const QByteArray &token) const;
    void makeMissingServices(const QString &dataDirectory);
    void applyWindowAppearance();
    // Says that nothing can be saved and where: on the screen, in the log if it can be written.
    void tellDataFolderUnusable(bool quitting);
    void leaveToOtherCopy();
    // Tells the root store's notices about the data files.
    void tellDataNotices();
    // Shows a problem the user must know of, without blocking; during the launch it waits
    // until the main window is up, so that it comes above it, and while a shield is up until
    // the shields are gone.
    void tell(const QString &text);
    void openQuickThought();
    void powerOff();
    void hideMainWindow();
    // Saves what waits once more; true when all is saved or the user quits all the same.
    bool mayQuitWithUnsaved();
    // SIGTERM, SIGINT or SIGHUP: the program ends within moments and asks nothing.
    void quitOnSignal(int signalNumber);
    void endEventLoop();

    LaunchOptions options_;
    AppEnvironment env_;
    std::unique_ptr<JSONStore> store_;
    std::unique_ptr<AppData> data_;
    std::unique_ptr<SessionController> controller_;
    // The floating panels' stack: made with the delegate, it outlives every panel.
    std::unique_ptr<PanelStack> panelStack_;
    std::unique_ptr<OverlayWindows> overlayWindows_;
    std::unique_ptr<BackdropWindows> backdropWindows_;
    std::unique_ptr<FloatingTimer> floatingTimer_;
    std::unique_ptr<QuickThoughtPanel> quickThought_;
    std::unique_ptr<ThoughtHotKey> hotKey_;
    std::unique_ptr<QMenu> statusMenu_;
    std::unique_ptr<StatusMenu> statusMenuFiller_;
    std::unique_ptr<platform::StatusItem> statusItem_;
    std::unique_ptr<platform::TerminationSignals> termination_;
    std::unique_ptr<platform::ReopenChannel> reopen_;
    QPointer<QMainWindow> mainWindow_;
    std::unique_ptr<WindowPlace> mainWindowPlace_;
    // Every dialog of the program goes inside the work area.
    std::unique_ptr<DialogPlace> dialogPlace_;
    QPointer<QWindow> firstFrameWindow_;
    bool firstFrameDone_ = false;
    QIcon markIcon_;
    static constexpr int kFirstFrameWaitMs = 2000;
    bool isSystemShuttingDown_ = false;
    bool launched_ = false;
    bool lockLossLogged_ = false;
    bool leftToOtherCopy_ = false;
    QTimer lockWatch_;
    static constexpr int kLockWatchMs = 5000;
    bool folderToldUnusable_ = false;
    bool askingToQuit_ = false;
    bool quittingOnSignal_ = false;
    QPointer<QMessageBox> quitQuestion_;
    QStringList waitingNotices_;
    // Without a taskbar entry: the program starts that way.
    bool accessory_ = true;
};
