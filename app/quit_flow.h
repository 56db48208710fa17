#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class AppData;
class OverlayWindows;
class SessionController;

// The program's way out: the quitting rule, the question about files not saved, and the
// quick end a termination signal asks for.
class QuitFlow : public QObject {
    Q_OBJECT
public:
    struct Surroundings {
        // Asks whether to quit although files could not be saved; true to quit. Empty for
        // a message box.
        std::function<bool(const QString &)> askQuitAnyway;
        // Ends the event loop; empty for the application's.
        std::function<void()> endEventLoop;
        // Brings the main window forward when a quit is refused.
        std::function<void()> showMainWindow;
        // True once this copy has left its data folder to another copy: nothing of its own
        // is left to save.
        std::function<bool()> leftToOtherCopy;
    };

    explicit QuitFlow(Surroundings surroundings, QObject *parent = nullptr);

    // What the rule and the question look at, once the program has made them; before that
    // every quit is granted. `dataDirectory` is named in the question.
    void attach(AppData &data, SessionController &controller, OverlayWindows &shields, const QString &dataDirectory);

    // The quitting rule: granted before the engine exists, without a session, or once the
    // system announced that it powers off; otherwise the main window comes forward.
    bool shouldTerminate();
    // Asks the rule and ends the event loop when it agrees and nothing waits for a save,
    // or the user chose to quit all the same; true when the program quits.
    bool requestQuit();
    // SIGTERM, SIGINT or SIGHUP: the program ends within moments and asks nothing.
    void quitOnSignal(int signalNumber);
    // The system powers off: a session no longer holds the program.
    void powerOff() { isSystemShuttingDown_ = true; }
    bool isSystemShuttingDown() const { return isSystemShuttingDown_; }
    // The question about unsaved files while it is open.
    QMessageBox *question() const { return question_; }

private:
    // Saves what waits once more; true when all is saved or the user quits all the same.
    bool mayQuitWithUnsaved();
    void endEventLoop();

    Surroundings around_;
    AppData *data_ = nullptr;
    SessionController *controller_ = nullptr;
    OverlayWindows *shields_ = nullptr;
    QString dataDirectory_;
    bool isSystemShuttingDown_ = false;
    bool asking_ = false;
    bool quittingOnSignal_ = false;
    QPointer<QMessageBox> question_;
};
