#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class AppData;
class BackdropView;
class Clock;
class QVBoxLayout;
class ScreenChanges;
class SessionController;

namespace platform {
class PanelWindows;
}

// A window that stands in for the desktop of one screen: below every normal window, on
// every desktop, never taking the keyboard; its buttons answer the first click. The theme's
// background fills it, its view stands in the middle.
class BackdropPanel : public QWidget {
    Q_OBJECT
public:
    explicit BackdropPanel(const QRect &frame);
    BackdropView *view() const { return view_; }
    // Takes the view (a child of this panel) into the middle of the screen.
    void setView(BackdropView *view);
    // Where the window system can hold the background, it does, again after each theme
    // change, and the view becomes a window of its own inside the panel: the program then
    // holds a picture only as large as the column, not one as large as the screen. Before
    // the panel is shown.
    void keepBackgroundIn(platform::PanelWindows &windows);
    // Whether the window system holds the background.
    bool backgroundKept() const { return keptBy_ != nullptr; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitMargins();
    bool sendBackground();

    QVBoxLayout *layout_ = nullptr;
    BackdropView *view_ = nullptr;
    platform::PanelWindows *keptBy_ = nullptr;
};

// The backdrop over every screen during locked segments: one panel per screen, faded in
// and out where a compositor draws opacity, built again when the screens change.
class BackdropWindows : public QObject {
    Q_OBJECT
public:
    // The real desktop: the X display, the desktop's motion setting; `clock` is the program's.
    BackdropWindows(SessionController &controller, AppData &data, std::function<void()> onWriteThought,
                    const Clock &clock, QObject *parent = nullptr);
    BackdropWindows(SessionController &controller, AppData &data, std::function<void()> onWriteThought,
                    const Clock &clock, platform::PanelWindows &windows, std::function<bool()> reduceMotion,
                    QObject *parent = nullptr);
    ~BackdropWindows() override;

    bool isVisible() const { return isVisible_; }
    // Acts only on a change: showing logs the panels it made, hiding logs "backdrop hidden".
    void setVisible(bool visible);
    const QList<QPointer<QWidget>> &windows() const { return windows_; }
    // Brings every shown view up to the clock's now.
    void refresh();

    static constexpr int kFadeInMs = 600;
    static constexpr int kFadeOutMs = 400;

private:
    void build();
    void show(bool animated);
    void hide();
    void rebuildIfDisplaysChanged();
    bool fades() const;

    SessionController &controller_;
    AppData &data_;
    std::function<void()> onWriteThought_;
    const Clock &clock_;
    std::unique_ptr<platform::PanelWindows> ownWindows_;
    platform::PanelWindows &panelWindows_;
    std::function<bool()> reduceMotion_;
    bool isVisible_ = false;
    QList<QPointer<QWidget>> windows_;
    // Panels still fading out; they go with their owner.
    QList<QPointer<QWidget>> leaving_;
    QList<QRect> shownScreenFrames_;
    ScreenChanges *screens_ = nullptr;
};
