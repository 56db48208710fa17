#pragma once

#include "app/ui/binding.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/symbols.h"
#include "core/profile.h"

// The quiet link under the Start button that puts a profile's Pomodoro and deep timings
// back to their defaults. While they already are the defaults it is disabled and drawn at
// 0.45 opacity. Its owner calls refresh() when the profile changes.
class ResetTimingsButton : public QuietLinkStyle {
    Q_OBJECT
public:
    explicit ResetTimingsButton(Binding<Profile> profile, QWidget *parent = nullptr);

    void setBinding(Binding<Profile> profile);
    // Enabled state and texts from the profile's current value and the language.
    void refresh();
    // The opacity the whole button is drawn at.
    double drawnOpacity() const { return isEnabled() ? 1.0 : kDisabledOpacity; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kDisabledOpacity = 0.45;
    static constexpr const char *kSymbol = "arrow.counterclockwise";

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reset();
    double iconSide() const;

    Binding<Profile> profile_;
    // The symbol, drawn while the page is built.
    Symbols::RenderAhead symbolAhead_;
};
