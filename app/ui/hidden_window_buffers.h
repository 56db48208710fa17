#pragma once

#include <QObject>

// A shown window keeps a picture of itself as large as the window (a full-screen panel on a
// large screen: several megabytes), and a hidden one keeps it too. Once installed, every
// top-level window gives its picture back a moment after it was hidden (it keeps one pixel);
// showing it again paints it afresh.
class HiddenWindowBuffers : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application; one per application.
    static void install();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
