#pragma once

#include <QBackingStore>
#include <QPaintDevice>
#include <QWidget>

namespace windowPicture {

// How many pixels the window system really holds for a window's picture, whatever size was
// asked of its backing store; 0 before it has one.
inline qint64 pixels(QWidget &window)
{
    QPaintDevice *device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    return device ? qint64(device->width()) * device->height() : 0;
}

} // namespace windowPicture
