#pragma once

#include "tests/support/resident_pages.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

// A window that paints every pixel itself, so nothing writes to its picture before its paint
// event; notes how much of the picture was mapped in as each paint began (and as the first
// one did), the picture's size then, and what the paint covered.
class PictureProbe : public QWidget {
public:
    PictureProbe()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    static constexpr QRgb kColour = 0xff285aa0;

    double residentAtFirstPaint = -1;
    double residentAtPaint = -1;
    QSize pictureAtPaint;
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        const auto *picture = dynamic_cast<const QImage *>(backingStore()->paintDevice());
        residentAtPaint = picture ? residentPages::share(*picture) : -2;
        if (paints == 1)
            residentAtFirstPaint = residentAtPaint;
        pictureAtPaint = backingStore()->size();
        painted = event->region();
        QPainter(this).fillRect(rect(), QColor::fromRgb(kColour));
    }
};
