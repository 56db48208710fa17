// The shield screens on the screens people have: nothing squeezed, nothing overlapping, the
// way on always within reach, and the controls still while the quote changes.
#include "app/overlay/emergency_exit_screen.h"
#include "app/overlay/locked_break_screen.h"
#include "app/overlay/overlay_screen.h"
#include "app/overlay/patient_return_button.h"
#include "app/overlay/thought_field.h"
#include "app/overlay/warning_screen.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_text_field.h"
#include "app/ui/clear_text_button_style.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/theme.h"
#include "tests/app/overlay/overlay_fixture.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <functional>

namespace {

using namespace overlay_test;

const QString kLongGoal = QStringLiteral(
    "Finish the second chapter of the thesis, send it to the supervisor and prepare the slides for Monday");

class ShieldLayoutTest : public OverlayTest {
protected:
    ShieldLayoutTest()
    {
        startSession(SessionMode::pomodoro, kLongGoal);
        data->setThoughts({
            Thought(QStringLiteral("Ask the bank why the card payment for the conference hotel was refused twice"),
                    kT0),
            Thought(QStringLiteral("پیام به سارا دربارهٔ جلسهٔ فردا و فرستادن فایل ارائه پیش از ساعت نه صبح"), kT0),
            Thought(QStringLiteral("Die Zugverbindung für Freitag nachsehen und die Sitzplatzreservierung buchen"),
                    kT0),
            Thought(QStringLiteral("Look up the train times for Friday and book a seat before the prices go up"), kT0),
        });
        runTo(1);
    }

    // Lets posted layout requests run, as the event loop would between two frames.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    OverlayView &showState(const OverlayState &state, QSize size)
    {
        engine->setOverlay(state);
        OverlayView &v = makeView(true, size);
        settle();
        return v;
    }
};

// Every shown widget below `root` gets at least the height its text needs at its width,
// and no two shown widgets side by side in one parent overlap.
void expectNothingSqueezed(QWidget *root, const std::string &where)
{
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisibleTo(root) || !w->parentWidget()->layout())
            continue;
        if (w->hasHeightForWidth())
            EXPECT_GE(w->height(), w->heightForWidth(w->width()) - 1)
                << where << ": " << w->metaObject()->className() << " squeezed to " << w->height();
        else
            EXPECT_GE(w->height(), w->minimumSizeHint().height() - 1)
                << where << ": " << w->metaObject()->className() << " squeezed to " << w->height();
    }
    for (QWidget *parent : QList<QWidget *>{root} + all) {
        if (!parent->isVisibleTo(root) || !parent->layout())
            continue;
        QList<QWidget *> shown;
        for (QObject *o : parent->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisibleTo(root) && !w->isWindow())
                shown.append(w);
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << where << ": " << shown[i]->metaObject()->className() << " overlaps "
                    << shown[j]->metaObject()->className();
    }
}

struct NamedState {
    const char *name;
    OverlayState state;
};

// One state of each shield screen, with a long target and a full summary.
QList<NamedState> everyShieldState()
{
    SessionRecord record;
    record.focusedSeconds = 5400;
    record.completedRounds = 4;
    record.returns = 2;
    return {
        {"warning", OverlayState::warning(warningAt(kT0, 5, QStringLiteral("Telegram Desktop")))},
        {"exit", OverlayState::emergencyExit(kT0 + 150)},
        {"locked-break", OverlayState::lockedBreak()},
        {"back-to-work", OverlayState::backToWork()},
        {"summary", OverlayState::finished(record)},
    };
}

TEST_F(ShieldLayoutTest, NoScreenSqueezesItsTextsAndTheWayOnStaysInReach)
{
    const QList<NamedState> states = everyShieldState();
    const QSize sizes[] = {{1280, 720}, {1366, 768}, {1920, 1080}};
    for (AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        for (const QSize size : sizes) {
            for (const auto &s : states) {
                const std::string where = std::string(s.name) + " " + appLanguage::rawValue(language).toStdString()
                                          + " " + std::to_string(size.width()) + "x" + std::to_string(size.height());
                OverlayView &v = showState(s.state, size);
                OverlayScreen *screen = v.currentScreen();
                ASSERT_TRUE(screen) << where;
                expectNothingSqueezed(screen, where);
                // The column fits its screen or scrolls; the way on shows either way.
                QWidget *action = screen->mainAction();
                ASSERT_TRUE(action) << where;
                const QRect inViewport(action->mapTo(v.scroller()->viewport(), QPoint(0, 0)), action->size());
                EXPECT_TRUE(v.scroller()->viewport()->rect().contains(inViewport))
                    << where << ": the way on lies at " << inViewport.y() << " of "
                    << v.scroller()->viewport()->height();
                // The bar shows only when what the column shows needs more than the padded
                // screen: the empty room kept for the glow of its ends may lie in the padding.
                const QMargins glow = screen->layout()->contentsMargins();
                const int needed = screen->heightForWidth(screen->width()) - glow.top() - glow.bottom();
                const int room = v.height() - 2 * qRound(40 * v.scale());
                EXPECT_EQ(v.scroller()->verticalScrollBar()->isVisible(), needed > room)
                    << where << ": the content needs " << needed << " of " << room;
                const bool picture = size.width() < 1920
                                     && (QString::fromLatin1(s.name) == QLatin1String("warning")
                                         || QString::fromLatin1(s.name) == QLatin1String("locked-break")
                                         || QString::fromLatin1(s.name) == QLatin1String("summary"));
                if (picture)
                    screenshots::save(&v, QStringLiteral("overlay-fit-%1-%2x%3-%4")
                                              .arg(QString::fromLatin1(s.name))
                                              .arg(size.width())
                                              .arg(size.height())
                                              .arg(appLanguage::rawValue(language)));
                view.reset();
            }
        }
    }
}

// On a laptop screen of 1280x720 no shield scrolls, whichever quote of its set it shows and
// in every language: the quote's type gives way first, never below its least size, and the
// room kept for it holds the longest text of its set.
TEST_F(ShieldLayoutTest, NoShieldScrollsAt1280x720WhicheverQuoteItShows)
{
    motion.reduce = true;
    const QList<NamedState> states = everyShieldState();
    for (AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dawn);
        for (const auto &s : states) {
            const std::string where = std::string(s.name) + " " + appLanguage::rawValue(language).toStdString();
            OverlayView &v = showState(s.state, {1280, 720});
            RotatingQuote *quote = v.currentScreen()->columnQuote();
            ASSERT_TRUE(quote) << where;
            const qsizetype texts = quoteCategory::sentences(quote->category(), language).size();
            for (qsizetype i = 0; i <= texts; ++i) {
                EXPECT_FALSE(v.scroller()->verticalScrollBar()->isVisible())
                    << where << " scrolls with the quote \"" << quote->text().toStdString() << '"';
                EXPECT_GE(quote->fit(), RotatingQuote::kLeastFit);
                if (HasFailure())
                    break;
                // The next text of the set, as the deck draws it.
                fire(quote->rotationTimer());
                settle();
            }
            view.reset();
        }
    }
}

TEST_F(ShieldLayoutTest, TheGlowMarginsFollowTheScale)
{
    const OverlayView &v = showState(OverlayState::lockedBreak(), {1920, 1440});
    const QMargins margins = v.currentScreen()->layout()->contentsMargins();
    EXPECT_EQ(margins.top(), qRound(36 * v.scale()));
    EXPECT_EQ(margins.bottom(), qRound(36 * v.scale()));
}

TEST_F(ShieldLayoutTest, TheControlsKeepStillWhileTheQuoteChanges)
{
    for (AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        OverlayView &v = showState(OverlayState::warning(warningAt(kT0, 5)), {2560, 1600});
        WarningScreen *w = v.warningScreen();
        ASSERT_FALSE(w->quote()->isCompact()) << "the screen holds the whole column";
        const auto placeOf = [&](QWidget *widget) { return widget->mapTo(&v, QPoint(0, 0)); };
        const QPoint returnAt = placeOf(w->returnButton());
        const QPoint endAt = placeOf(w->endLink());
        for (int i = 0; i < 12; ++i) {
            fire(w->quote()->rotationTimer());
            w->quote()->crossFade()->setCurrentTime(w->quote()->crossFade()->duration());
            settle();
            EXPECT_EQ(placeOf(w->returnButton()), returnAt)
                << appLanguage::rawValue(language).toStdString() << " after change " << i + 1;
            EXPECT_EQ(placeOf(w->endLink()), endAt);
        }
        view.reset();
    }
}

// A shield's quiet link, alone under its call to action, keeps the shields' own lower height
// by the overlay factor, not the height of a page's buttons.
TEST_F(ShieldLayoutTest, AShieldsQuietLinkKeepsTheShieldsLowerHeight)
{
    const struct {
        const char *name;
        OverlayState state;
        std::function<QuietLinkStyle *(OverlayView &)> link;
    } cases[] = {
        {"warning", OverlayState::warning(warningAt(kT0, 5)),
         [](OverlayView &v) { return v.warningScreen()->endLink(); }},
        {"locked break", OverlayState::lockedBreak(), [](OverlayView &v) { return v.lockedBreakScreen()->backLink(); }},
    };
    for (const auto &c : cases)
        for (const QSize size : {QSize(1280, 800), QSize(1920, 1440)}) {
            OverlayView &v = showState(c.state, size);
            QuietLinkStyle *link = c.link(v);
            ASSERT_TRUE(link->isVisible()) << c.name;
            EXPECT_EQ(link->height(), qRound(36 * v.scale())) << c.name << " " << size.height();
            view.reset();
        }
}

// The warning screen, meant to calm, offers its way out as a quiet link: the regular face
// in the muted colour inside an outline, 6 x scale below the back-to-work button in one
// action stack, which stands the column's gap below the thought field. The exit screen's own
// "End session" opens like a gate, in ink and the semi-bold face, once it may be pressed.
TEST_F(ShieldLayoutTest, TheWarningsEndSessionIsAQuietLinkAndTheExitScreenKeepsItsGate)
{
    for (const QSize size :
         {QSize(1280, 720), QSize(1366, 768), QSize(1280, 800), QSize(1920, 1080), QSize(1920, 1440)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        OverlayView &v = showState(OverlayState::warning(warningAt(kT0, 5)), size);
        const double s = v.scale();
        WarningScreen *w = v.warningScreen();
        StyledButton *link = w->endLink();
        ASSERT_TRUE(qobject_cast<QuietLinkStyle *>(link));
        EXPECT_EQ(link->labelFont(), AppFonts::font(AppFontFace::regular, 15 * s));
        EXPECT_EQ(link->height(), qRound(36 * s));
        const auto gapBelow = [w](QWidget *above, QWidget *below) {
            return below->mapTo(w, QPoint()).y() - (above->mapTo(w, QPoint()).y() + above->height());
        };
        const int columnGap = w->layout()->spacing();
        EXPECT_GE(columnGap, 20);
        EXPECT_EQ(gapBelow(w->thoughtField(), w->returnButton()), columnGap);
        EXPECT_EQ(gapBelow(w->returnButton(), link), qRound(6 * s));
        // Drawn in the muted colour inside the line colour's outline; never in ink.
        const QImage picture = link->grab().toImage();
        const ThemeColors c = Theme::current();
        bool muted = false, ink = false;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                muted = muted || p == c.muted.rgb();
                ink = ink || p == c.ink.rgb();
            }
        EXPECT_TRUE(muted);
        EXPECT_FALSE(ink);

        engine->setOverlay(OverlayState::emergencyExit(kT0 - 1));
        EmergencyExitScreen *exit = v.emergencyExitScreen();
        exit->reasonField()->setText(QStringLiteral("My child is sick at school"));
        ASSERT_TRUE(exit->isGateOpen());
        EXPECT_EQ(exit->endButton()->font().family(), AppFonts::font(AppFontFace::semiBold, 16).family());
        EXPECT_EQ(exit->endButton()->palette().color(QPalette::WindowText), c.ink);
        view.reset();
    }
}

} // namespace
