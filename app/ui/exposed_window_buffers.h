#pragma once

#include <QObject>

class QImage;

// A window that comes on the screen with a new picture (shown for the first time, or shown
// again after HiddenWindowBuffers took its picture back) paints into memory that nothing has
// written before. The system hands such memory out a page at a time, at the first write to
// each: for a window of 1000 by 800 pixels, some eight hundred page faults in the middle of
// its first paint, which on a virtual machine took longer than the painting. Once installed,
// a top-level window whose picture is to be made anew gets it at its expose, as its paint
// would make it, with all of its pages mapped in one request before the paint.
class ExposedWindowBuffers : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application; one per application. Only on the toolkit's
    // X11 and offscreen platforms, where a window's picture is a plain image before its first
    // paint; elsewhere nothing is installed.
    static void install();

    // Maps every page of the picture's memory for writing, its contents as they are; false
    // where the system refused (kernels before 5.14 do not know the request) and the pages
    // come at their first write as before.
    static bool mapWhole(const QImage &picture);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
