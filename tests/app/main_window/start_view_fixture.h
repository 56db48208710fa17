#pragma once

// The start page on top of the main window's fixture: the page alone, or hosted in a window
// larger than any size a test gives it, and the ways a test moves its sliders.

#include "app/main_window/start_view.h"
#include "app/main_window/time_slider.h"
#include "tests/app/main_window/main_window_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QSize>
#include <QSlider>
#include <QWidget>
#include <memory>

namespace mainwindow_test {

class StartViewTest : public MainWindowTest {
protected:
    std::unique_ptr<StartView> makeView()
    {
        auto v = std::make_unique<StartView>(*engine, *data);
        v->resize(856, 820);
        v->show();
        return v;
    }
    // The page inside a window larger than any size a test gives it, so that the page takes
    // each size at once, whatever the desktop lets a window of its own be.
    struct Hosted {
        std::unique_ptr<QWidget> window;
        StartView *view;
    };
    Hosted makeHostedView(QSize size)
    {
        Hosted h{std::make_unique<QWidget>(), nullptr};
        h.window->resize(1300, 2100);
        h.view = new StartView(*engine, *data, h.window.get());
        h.view->resize(size);
        h.window->show();
        settle();
        return h;
    }
    // Handles the events a change posted, and those they post in turn, until the layouts are
    // quiet: the page as the next frame shows it. Fails where they never settle.
    static void settle()
    {
        struct Requests : QObject {
            int seen = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                seen += event->type() == QEvent::LayoutRequest || event->type() == QEvent::MetaCall ? 1 : 0;
                return false;
            }
        } requests;
        qApp->installEventFilter(&requests);
        int quiet = 0;
        for (int pass = 0; pass < 200 && quiet < 2; ++pass) {
            requests.seen = 0;
            QCoreApplication::processEvents();
            quiet = requests.seen == 0 ? quiet + 1 : 0;
        }
        qApp->removeEventFilter(&requests);
        EXPECT_EQ(quiet, 2) << "the layouts never settle";
    }
    void TearDown() override { flushDeletes(); }

    Profile profile(int i) const { return data->profiles().at(i); }
    QStringList sliderTitles(const StartView &v) const
    {
        QStringList titles;
        for (TimeSlider *s : v.sliders())
            titles << s->title();
        return titles;
    }
    // What the user does with the mouse: the slider reports a position.
    static void drag(TimeSlider *slider, const QList<int> &positions)
    {
        slider->slider()->setSliderDown(true);
        for (int p : positions)
            slider->slider()->setValue(p);
        slider->slider()->setSliderDown(false);
    }
};

} // namespace mainwindow_test
