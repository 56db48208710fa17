#pragma once

#include "app/panels/movable_panel.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>

class Clock;
class FloatingTimerView;
class PanelStack;
class QSettings;
class ScreenChanges;
class SessionController;
class QWidget;

namespace platform {
class PanelWindows;
}

// The small countdown panel that accompanies a session above other windows, on every
// desktop. It never takes the keyboard and a click on it does not bring the program forward.
class FloatingTimer : public QObject {
    Q_OBJECT
public:
    // The real desktop: the user's settings file, the X display; `clock` is the program's.
    FloatingTimer(SessionController &controller, PanelStack &stack, std::function<void()> onPark, const Clock &clock,
                  QObject *parent = nullptr);
    FloatingTimer(SessionController &controller, PanelStack &stack, std::function<void()> onPark, const Clock &clock,
                  QSettings &settings, platform::PanelWindows &windows, QObject *parent = nullptr);
    ~FloatingTimer() override;

    void setVisible(bool visible);
    bool isVisible() const;
    MovablePanel *panel() const { return panel_; }
    QWidget *window() const;
    FloatingTimerView *view() const { return view_; }
    // The time-left line as shown.
    QString text() const;
    // Brings the texts and the clock up to the clock's now.
    void refresh();

    // The origin (bottom-left, in the placement plane) that puts the panel's top-left corner
    // 24 right of the usable area's left edge and 16 below its top edge.
    static QPointF firstPlace(const QRectF &usable, const QSizeF &size);

private:
    void build();

    SessionController &controller_;
    PanelStack &stack_;
    std::function<void()> onPark_;
    const Clock &clock_;
    std::unique_ptr<QSettings> ownSettings_;
    std::unique_ptr<platform::PanelWindows> ownWindows_;
    QSettings &settings_;
    platform::PanelWindows &windows_;
    QPointer<MovablePanel> panel_;
    FloatingTimerView *view_ = nullptr;
    ScreenChanges *screens_ = nullptr;
};
