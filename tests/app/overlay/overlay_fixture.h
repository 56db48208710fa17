#pragma once

// An engine on fakes with a running session, and helpers for the shield screens.

#include "app/overlay/overlay_view.h"
#include "app/ui/appearance.h"
#include "app/ui/overlay_scale.h"
#include "core/quote_category.h"
#include "core/warning_info.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/gui_setup.h"
#include "tests/support/quote_sets.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <memory>

namespace overlay_test {

using namespace engine_test;

inline const QString kGoal = QStringLiteral("Finish the second chapter & send it");

// The set a quote text belongs to, in the current language; empty when none.
inline std::optional<QuoteCategory> categoryOf(const QString &text)
{
    return testsupport::quoteSetOf(text);
}

inline WarningInfo warningAt(Instant startedAt, double pause, const QString &target = QStringLiteral("Chat"))
{
    WarningInfo info;
    info.target = target;
    info.attempt = 1;
    info.startedAt = startedAt;
    info.pauseEndsAt = startedAt + pause;
    return info;
}

inline void pressKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
}

// Fires a widget's timer by hand, as if its interval had passed.
inline void fire(QTimer *timer)
{
    ASSERT_TRUE(timer);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

// Runs what was posted for later: the quotes draw their first text just after showing.
inline void drainPosted()
{
    QCoreApplication::sendPostedEvents();
}

inline void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class OverlayTest : public EngineTest {
protected:
    OverlayTest() { screenshots::applyLook(AppLanguage::english, ColorTheme::dusk); }
    ~OverlayTest() override
    {
        view.reset();
        screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    }

    // A running session with a goal; the overlay as given.
    void startSession(SessionMode mode = SessionMode::pomodoro, const QString &goal = kGoal)
    {
        startAt0(makeProfile(mode, {QStringLiteral("org.gnome.TextEditor")}), goal);
    }

    // A shield view of the given kind, shown at a laptop size.
    OverlayView &makeView(bool primary, QSize size = {1280, 800})
    {
        view = std::make_unique<OverlayView>(*engine, *data, motion, primary,
                                             OverlayScale::forScreenHeight(size.height()));
        view->resize(size);
        view->show();
        drainPosted();
        return *view;
    }

    std::unique_ptr<OverlayView> view;
};

} // namespace overlay_test
