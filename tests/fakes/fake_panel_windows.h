/*
 * Keeps a hand-set picture of the window system and records the calls made on it. A test fills
 * `active`, `existing` and `compositor`, lets the panels run, then reads the lists and counters.
 */
#pragma once

#include "platform/panel_windows.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace fakes {

// Remembers what the panels asked of the window system.
class FakePanelWindows final : public platform::PanelWindows {
public:
    std::optional<platform::ForeignWindow> active;
    // Windows that still exist, with their pids.
    QList<platform::ForeignWindow> existing;
    QList<platform::ForeignWindow> givenBack;
    QList<quint32> activationTimes;
    int floatingMarks = 0;
    int backdropMarks = 0;
    bool compositor = false;

    std::optional<platform::ForeignWindow> activeForeignWindow() const override { return active; }
    bool giveBack(const platform::ForeignWindow &w) override
    {
        // The whole ForeignWindow must equal an entry of `existing`; a refused window leaves no
        // trace in `givenBack`.
        if (!existing.contains(w))
            return false;
        givenBack.append(w);
        return true;
    }
    void activate(QWidget *window, quint32 userTime) override
    {
        // Recorded before the null check, so a call without a window still counts.
        activationTimes.append(userTime);
        if (window)
            window->activateWindow();
    }
    void markFloating(QWidget *) override { ++floatingMarks; }
    void markBackdrop(QWidget *) override { ++backdropMarks; }
    bool keepBackground(QWidget *, const std::function<void(QPainter &)> &) override { return false; }
    bool hasCompositor() const override { return compositor; }
    void flush() override {}
};

} // namespace fakes
