#pragma once

class QEvent;
class QWidget;

// The size factor of full-screen content: the screen height / 1000, kept within
// 1.0..1.5. It is carried down a widget tree like an inherited setting: widgets of
// full-screen windows read it from their nearest ancestor that has one, everything
// else sees 1.0.
class OverlayScale {
public:
    OverlayScale() = delete;

    static double forScreenHeight(double height);

    // Sets the factor on a root and asks every widget below to lay out and paint again.
    static void set(QWidget *root, double scale);
    // The factor in effect for a widget: its own or its nearest ancestor's, else 1.0.
    static double of(const QWidget *widget);
    // The event every widget below a root receives after set(), for widgets that keep
    // something derived from the factor.
    static int changedEventType();
    // Whether the event may have changed a widget's factor: the change itself, or a new parent.
    static bool isChangeEvent(const QEvent *event);
};
