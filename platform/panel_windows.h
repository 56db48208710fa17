#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace platform {

// A window of another program that had the keyboard, remembered to give it back later.
struct ForeignWindow {
    quint32 window = 0;
    qint32 pid = 0;

    bool operator==(const ForeignWindow &) const = default;
};

// What the floating panels, the backdrop and the shields ask of the window system beyond
// what the toolkit offers. Every member is quiet where the window system cannot do it.
class PanelWindows {
public:
    virtual ~PanelWindows() = default;

    // The active window when it belongs to another process; nothing otherwise.
    virtual std::optional<ForeignWindow> activeForeignWindow() const = 0;
    // Activates the window only while it still exists and still belongs to the same
    // process (a window id can be reused by another program). Returns whether it did.
    virtual bool giveBack(const ForeignWindow &window) = 0;
    // Asks the window manager to activate one of our windows for a user action made at
    // `userTime` (0: the last event the toolkit saw).
    virtual void activate(QWidget *window, quint32 userTime) = 0;

    // Before each showing: a floating panel is on every desktop, above normal windows and
    // left out of the taskbar and pager.
    virtual void markFloating(QWidget *window) = 0;
    // Before each showing: a backdrop is a desktop window on every desktop.
    virtual void markBackdrop(QWidget *window) = 0;
    // Has the window system keep the window's background, painted once by `paint` (in the
    // window's coordinates), and draw it itself wherever the window shows; the program then
    // holds no picture of it. Again after each change of what `paint` draws. Returns whether
    // the window system took it; if not, the window paints its background itself.
    virtual bool keepBackground(QWidget *window, const std::function<void(QPainter &)> &paint) = 0;
    // Whether window opacity is drawn at all (a compositing manager runs).
    virtual bool hasCompositor() const = 0;
    // Sends the requests the toolkit has queued for the window system now, so that windows
    // just shown are mapped before their first paint.
    virtual void flush() = 0;
};

} // namespace platform
