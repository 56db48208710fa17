#pragma once

// The statistics page as the user sees it: in a themed window tall enough to show all of it,
// with the pointer and the clicks that reach it.

#include "app/app_data.h"
#include "app/stats/stat_tile.h"
#include "app/stats/stats_view.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/theme_background.h"
#include "tests/app/stats/stats_fixture.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace statsTest {
// The page in a themed window tall enough to show all of it.
struct StatsWindow {
    ThemeBackground background;
    StatsView *view;
    StatsWindow(AppData &data, int height = 1900)
    {
        auto *layout = new QVBoxLayout(&background);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new StatsView(data, &background);
        view->setTimeZone(utcZone);
        layout->addWidget(view);
        background.resize(760, height);
        background.show();
        QApplication::processEvents();
    }
};

inline QStringList tileValues(const StatsView &view)
{
    QStringList out;
    for (const StatTile *t : view.tiles())
        out << t->value();
    return out;
}

inline void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The pointer comes to `at` over `w` with no button held, as the window hands a move on: at
// once, wherever the desktop's own pointer stands and whether or not that point is on screen.
inline void hover(QWidget *w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

inline void choose(StatsView &view, StatsPeriod period)
{
    SegmentedBar *bar = view.periodBar();
    const int index = int(statsPeriod::allCases().indexOf(period));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(index).center().toPoint());
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace statsTest
