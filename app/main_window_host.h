#pragma once

#include "app/profiles/app_picker_sheet.h"

#include <QIcon>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AppData;
class QEvent;
class QMenuBar;
class SessionController;
class WindowPlace;

namespace platform {
class MotionSetting;
}

// Hosts the main window: makes it on first demand, brings it back where it was, hides it
// during a session and on close (the program lives on without it), keeps its taskbar entry
// to the program's activation policy, and gives it its title, menu and icon.
class MainWindowHost : public QObject {
    Q_OBJECT
public:
    struct Surroundings {
        SessionController &controller;
        AppData &data;
        // The desktop's reduce-motion setting, which the running session's quote follows.
        const platform::MotionSetting &motion;
        // The menu's quit item.
        std::function<void()> requestQuit;
        // A copy the watchdog started keeps to its status item also without a session.
        bool launchedByWatchdog = false;
        // What the profiles page's app picker lists.
        AppPickerSheet::Catalog appCatalog;
        // The compositor stacks the shields among the other windows (wlroots): a window it
        // maps comes in front of them and takes the keyboard.
        bool shieldsStackAsWindows = false;
    };

    explicit MainWindowHost(Surroundings surroundings, QObject *parent = nullptr);
    ~MainWindowHost() override;

    QMainWindow *window() const { return window_; }
    // Makes the window the first time, then brings it forward, where it was, not minimized.
    void show();
    // Keeps the window's place and hides it.
    void hide();
    // A session took the screen: a window on it goes.
    void hideDuringSession();
    // A taskbar entry while neither a session runs nor the watchdog started the program.
    // Where the shields stack as windows, a window on the screen waits for them to go.
    void refreshActivationPolicy();
    bool isAccessory() const { return accessory_; }
    // Title and menu in the current language.
    void refreshTexts();
    // The window's icon, now and for a window made later.
    void setIcon(const QIcon &icon);
    bool hasIcon() const { return !icon_.isNull(); }

    // The main menu: the program's quit item, the editing commands for the focused text
    // widget and the window's close. `context` owns the quit item's connection.
    static QMenuBar *makeMainMenu(QObject *context, std::function<void()> requestQuit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Surroundings around_;
    QPointer<QMainWindow> window_;
    std::unique_ptr<WindowPlace> place_;
    QIcon icon_;
    // Without a taskbar entry: the program starts that way.
    bool accessory_ = true;
};
