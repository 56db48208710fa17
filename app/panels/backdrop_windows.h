#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class AppData;
class Clock;
class ScreenChanges;
class SessionController;

namespace platform {
class MotionSetting;
class PanelWindows;
} // namespace platform

// The backdrop over every screen during locked segments: one panel per screen, faded in
// and out where a compositor draws opacity, built again when the screens change.
class BackdropWindows : public QObject {
    Q_OBJECT
public:
    // The real desktop's window hints; `clock` and `motion` are the program's.
    BackdropWindows(SessionController &controller, AppData &data, std::function<void()> onWriteThought,
                    const Clock &clock, const platform::MotionSetting &motion, QObject *parent = nullptr);
    BackdropWindows(SessionController &controller, AppData &data, std::function<void()> onWriteThought,
                    const Clock &clock, const platform::MotionSetting &motion, platform::PanelWindows &windows,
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
    const platform::MotionSetting &motion_;
    std::unique_ptr<platform::PanelWindows> ownWindows_;
    platform::PanelWindows &panelWindows_;
    bool isVisible_ = false;
    QList<QPointer<QWidget>> windows_;
    // Panels still fading out; they go with their owner.
    QList<QPointer<QWidget>> leaving_;
    QList<QRect> shownScreenFrames_;
    ScreenChanges *screens_ = nullptr;
};
