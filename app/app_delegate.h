#pragma once

#include "app/app_environment.h"
#include "app/launch_options.h"
#include "platform/desktop/status_item.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

class AppData;
class BackdropWindows;
class DataNoticeTeller;
class DialogPlace;
class FloatingTimer;
class JSONStore;
class MainWindowHost;
class OverlayWindows;
class PanelStack;
class QuickThoughtPanel;
class QuitFlow;
class SessionController;
class StatusMenu;
class ThoughtHotKey;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWindow;

namespace platform {
class ReopenChannel;
class TerminationSignals;
class Workspace;
} // namespace platform

// Builds every long-lived object once, wires them together and answers the questions of
// the program's life: may it quit (QuitFlow), which windows show (MainWindowHost for the
// main window), whether it has a taskbar entry. What the user must know of the data files
// is told by DataNoticeTeller.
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
    bool isSystemShuttingDown() const;
    bool isAccessory() const;
    AppData *data() const { return data_.get(); }
    SessionController *controller() const { return controller_.get(); }
    platform::Workspace *workspace() const { return env_.compositor.workspace.get(); }
    // Whether the workspace speaks to the Wayland compositor itself (see CompositorSession).
    bool reachesCompositor() const { return env_.compositor.reachesCompositor; }
    // Made once the main window's first frame is on the screen, or here when asked sooner.
    platform::StatusItem *statusItem();
    OverlayWindows *overlayWindows() const { return overlayWindows_.get(); }
    BackdropWindows *backdropWindows() const { return backdropWindows_.get(); }
    // Made when a session first shows it, or here when asked sooner.
    FloatingTimer *floatingTimer();
    QuickThoughtPanel *quickThought() const { return quickThought_.get(); }
    QMainWindow *mainWindow() const;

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
    // The steps of the launch, in their order.
    // One copy only: false when this start ends here.
    bool takeInstanceLock(const QString &directory, const QString &reopenPath);
    void readData();
    void makeEngine();
    void makeMenuAndWindows();
    void listenToEngine();
    void listenToDesktop(const QString &reopenPath);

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
    void leaveToOtherCopy();
    void openQuickThought();
    void powerOff();

    LaunchOptions options_;
    AppEnvironment env_;
    std::unique_ptr<QuitFlow> quitFlow_;
    std::unique_ptr<JSONStore> store_;
    std::unique_ptr<DataNoticeTeller> notices_;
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
    std::unique_ptr<MainWindowHost> mainWindow_;
    // Every dialog of the program goes inside the work area.
    std::unique_ptr<DialogPlace> dialogPlace_;
    QPointer<QWindow> firstFrameWindow_;
    bool firstFrameDone_ = false;
    QIcon markIcon_;
    static constexpr int kFirstFrameWaitMs = 2000;
    bool lockLossLogged_ = false;
    bool leftToOtherCopy_ = false;
    QTimer lockWatch_;
    static constexpr int kLockWatchMs = 5000;
};
