/*
 * Stands in for the panel window operations where there is no display: questions get an empty or
 * false answer, changes do nothing, and activate() alone acts, through the toolkit.
 */
#pragma once

#include "platform/panel_windows.h"

#include <QWidget>

namespace platform {

// Nothing to ask: no X display.
class NullPanelWindows final : public PanelWindows {
public:
    std::optional<ForeignWindow> activeForeignWindow() const override { return std::nullopt; }
    bool giveBack(const ForeignWindow &) override { return false; }
    void activate(QWidget *window, quint32) override
    {
        // A null window is accepted and ignored.
        if (window)
            window->activateWindow();
    }
    void markFloating(QWidget *) override {}
    void markBackdrop(QWidget *) override {}
    bool keepBackground(QWidget *, const std::function<void(QPainter &)> &) override { return false; }
    bool hasCompositor() const override { return false; }
    void flush() override {}
};

} // namespace platform
