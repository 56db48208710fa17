#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class AppData;
class Clock;
class JSONStore;
class QWidget;

// Tells the user what they must know of the data files: a folder where nothing can be
// saved, a file left unsaved or unreadable, a session that could not be recorded. A notice
// shows without blocking; it waits while the program starts, until the main window is up,
// and while a shield is up, until the shields are gone.
class DataNoticeTeller {
public:
    struct Surroundings {
        JSONStore &store;
        const Clock &clock;
        // Shows a notice; empty for a message box above the main window.
        std::function<void(const QString &)> showNotice;
        // The window a notice's box belongs to; may give none.
        std::function<QWidget *()> window;
        // True while a shield is up.
        std::function<bool()> shieldUp;
    };

    explicit DataNoticeTeller(Surroundings surroundings);

    // The program's data once it is read; its log takes the lines and its notices are told.
    void setData(AppData *data) { data_ = data; }
    // The launch is over: what waited is told, and later notices at once.
    void launched();
    // Tells what waited for the shields to go.
    void tellWaiting();

    // Tells the root store's notices about the data files.
    void tellDataNotices();
    // Says that nothing can be saved and where: on the screen, in the log if it can be
    // written. `quitting`: the program ends at once, so the notice blocks until it is read.
    void tellDataFolderUnusable(bool quitting);
    // Shows a problem the user must know of, or keeps it for later as said above.
    void tell(const QString &text);

private:
    Surroundings around_;
    AppData *data_ = nullptr;
    bool launched_ = false;
    bool folderToldUnusable_ = false;
    QStringList waiting_;
};
