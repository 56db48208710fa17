// How the start page is laid out: its block and rhythm at every size, the keyboard's path, the
// languages and themes, and the note under Start.

#include "app/main_window/chip_bar.h"
#include "app/main_window/plan_preview.h"
#include "app/main_window/reset_timings_button.h"
#include "app/main_window/start_view.h"
#include "app/main_window/time_slider.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/chip_button.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/theme.h"
#include "app/ui/themed_label.h"
#include "tests/app/main_window/start_view_fixture.h"
#include "tests/support/contrast.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <functional>

using namespace mainwindow_test;

TEST_F(StartViewTest, SliderColoursStandOutThreeToOneInEveryTheme)
{
    using contrast::over;
    for (ColorTheme theme : colorTheme::allCases()) {
        const ThemeColors c = Theme::colors(theme);
        // The page is the theme's base, lit by its two glows.
        for (const QColor &page : {c.base, c.glowA, c.glowB}) {
            EXPECT_GE(contrast::ratio(over(TimeSlider::trackColor(c), page), page), 3.0)
                << colorTheme::rawValue(theme).toStdString();
            EXPECT_GE(contrast::ratio(over(TimeSlider::knobColor(c), page), page), 3.0)
                << colorTheme::rawValue(theme).toStdString();
            EXPECT_GE(contrast::ratio(c.accent, page), 3.0) << colorTheme::rawValue(theme).toStdString();
        }
    }
}

TEST_F(StartViewTest, TabGoesInReadingOrderWithNoEmptyStopsAndAFocusedSliderShowsIt)
{
    useProfiles({QStringLiteral("A"), QStringLiteral("B")});
    auto v = makeView();
    v->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    // Timings off their defaults, so Reset can be pressed.
    drag(v->sliders()[0], {40});
    QCoreApplication::processEvents();

    QList<QWidget *> expected{v->goalField()};
    for (ChipButton *chip : v->chipBar()->chips())
        expected << chip;
    for (TimeSlider *slider : v->sliders())
        expected << slider->slider();
    expected << v->startButton() << v->resetButton() << v->preview()->modeSwitch();
    ASSERT_TRUE(v->resetButton()->isEnabled());

    v->goalField()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> stops{QApplication::focusWidget()};
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    expected << v->goalField(); // and round again
    EXPECT_EQ(stops, expected);

    // The knob of a focused slider looks different from an unfocused one.
    QSlider *slider = v->sliders()[1]->slider();
    v->goalField()->setFocus(Qt::TabFocusReason);
    const QImage unfocused = slider->grab().toImage();
    slider->setFocus(Qt::TabFocusReason);
    const QImage focused = slider->grab().toImage();
    EXPECT_NE(unfocused, focused);
}

// A click or a drag leaves no ring on the knob; a key that moves it, or Tab, shows it.
TEST_F(StartViewTest, ASliderShowsItsFocusOnlyWhileTheKeyboardLeadsIt)
{
    useProfiles({QStringLiteral("A")});
    auto v = makeView();
    v->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    QSlider *slider = v->sliders()[1]->slider();
    const auto unfocusedLook = [&] {
        v->goalField()->setFocus(Qt::OtherFocusReason);
        return slider->grab().toImage();
    };

    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 3, slider->height() / 2));
    ASSERT_TRUE(slider->hasFocus());
    const QImage clicked = slider->grab().toImage();
    EXPECT_EQ(clicked, unfocusedLook());

    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    QTest::keyClick(slider, Qt::Key_Right);
    const QImage moved = slider->grab().toImage();
    EXPECT_NE(moved, unfocusedLook());

    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    EXPECT_EQ(slider->grab().toImage(), unfocusedLook());
}

// The page is a block of its own, not every other page's column: at most 900 wide with 24 at
// each side, centred on a wider page and filling a narrower one, the row of the two columns
// 34 under its top. The columns share the row, 28 apart, and are centred against each other;
// in Persian the form stands on the right.
TEST_F(StartViewTest, ThePageIsABlockAtMost900WideWith24AtItsSidesAnd34AboveTheRow)
{
    useProfiles({QStringLiteral("A")});
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        // The least page, the page of a window as it opens, and of a window filling a
        // 1280-, a 1366- and a 1920-point screen.
        for (const int width : {776, 856, 1156, 1242, 1796}) {
            SCOPED_TRACE(appLanguage::rawValue(language).toStdString() + " " + std::to_string(width));
            const Hosted hosted = makeHostedView({width, 1600});
            StartView *const v = hosted.view;
            const auto inPage = [&](QWidget *w) { return QRect(w->mapTo(v, QPoint()), w->size()); };
            // What a column shows, in the page.
            const auto content = [&](QWidget *w) {
                return QRect(w->mapTo(v, w->childrenRect().topLeft()), w->childrenRect().size());
            };
            const QRect form = inPage(v->formColumn()), preview = inPage(v->preview());
            const int block = std::min(width, 900);
            const int left = (width - block) / 2;
            const QRect row = form | preview;
            EXPECT_NEAR(row.left(), left + 24, 1);
            EXPECT_NEAR(row.right() + 1, left + block - 24, 1);
            EXPECT_NEAR(form.width(), preview.width(), 1);
            const bool rtl = language == AppLanguage::persian;
            EXPECT_EQ(rtl ? form.left() - preview.right() - 1 : preview.left() - form.right() - 1, 28);
            EXPECT_NEAR(content(v->formColumn()).center().y(), content(v->preview()).center().y(), 1);
            EXPECT_EQ(std::min(content(v->formColumn()).top(), content(v->preview()).top()), 34);
            EXPECT_FALSE(v->scrollArea()->verticalScrollBar()->isVisible());
            EXPECT_FALSE(v->isTight());
            if (width == 1796)
                screenshots::save(v, QStringLiteral("start-page-wide-") + appLanguage::rawValue(language));
        }
    }
}

TEST_F(StartViewTest, LanguageAndThemeChangesRewriteTextsWithoutWriting)
{
    QList<Profile> list = useProfiles({QStringLiteral("A")});
    list[0].allowedApps = {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}};
    list[0].allowedDomains = {QStringLiteral("a.org"), QStringLiteral("b.org"), QStringLiteral("c.org"),
                              QStringLiteral("d.org"), QStringLiteral("e.org")};
    data->setProfiles(list);
    QFile::remove(profilesFile());
    auto v = makeView();
    v->goalField()->setText(QStringLiteral("keep me"));
    AppTextField *field = v->goalField();
    EXPECT_EQ(v->allowedLine()->text(), QStringLiteral("Allowed in this session: 2 apps and 5 sites"));
    screenshots::applyLook(AppLanguage::german, ColorTheme::aurora);
    EXPECT_EQ(v->allowedLine()->text(), QStringLiteral("In dieser Sitzung erlaubt: 2 Apps und 5 Websites"));
    EXPECT_EQ(v->sliders()[0]->title(), QStringLiteral("Fokus"));
    EXPECT_EQ(v->preview()->ring()->caption(), QStringLiteral("Ganze Sitzung"));
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dawn);
    EXPECT_EQ(v->allowedLine()->text(), QString::fromUtf16(u"مجاز در این جلسه: ۲ اپ و ۵ سایت"));
    EXPECT_EQ(v->preview()->ring()->lengthText(), QString::fromUtf16(u"۲:۱۰"));
    EXPECT_EQ(v->sliders()[3]->valueText(), QString::fromUtf16(u"۴"));
    EXPECT_EQ(v->goalField(), field);
    EXPECT_EQ(field->text(), QStringLiteral("keep me"));
    EXPECT_FALSE(QFileInfo::exists(profilesFile()));
}

TEST_F(StartViewTest, PersianPutsTheFormOnTheRight)
{
    useProfiles({QStringLiteral("A")});
    auto v = makeView();
    const auto formLeftOfPreview = [&] {
        return v->formColumn()->mapTo(v.get(), QPoint()).x() < v->preview()->mapTo(v.get(), QPoint()).x();
    };
    EXPECT_TRUE(formLeftOfPreview());
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    QCoreApplication::processEvents();
    EXPECT_FALSE(formLeftOfPreview());
}

TEST_F(StartViewTest, AWideChipRowScrollsWithAWheelFromTheLeadingEdge)
{
    QStringList names;
    for (int i = 0; i < 14; ++i)
        names << QStringLiteral("Profile number %1").arg(i);
    useProfiles(names);
    for (AppLanguage language : {AppLanguage::english, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        auto v = makeView();
        QCoreApplication::processEvents();
        ChipBar *bar = v->chipBar();
        ChipButton *first = bar->chips().first();
        // The first chip is in view, at the leading edge.
        const QRect shown = QRect(first->mapTo(bar->viewport(), QPoint()), first->size());
        EXPECT_TRUE(bar->viewport()->rect().contains(shown)) << int(language);
        QScrollBar *h = bar->horizontalScrollBar();
        ASSERT_GT(h->maximum(), 0);
        const int before = h->value();
        QWheelEvent wheel(QPointF(10, 10), bar->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar->viewport(), &wheel);
        EXPECT_NE(h->value(), before);
        // One line only: every chip has the same top.
        for (ChipButton *c : bar->chips())
            EXPECT_EQ(c->y(), first->y());
    }
}

TEST_F(StartViewTest, Screenshots)
{
    QList<Profile> list = useProfiles({QStringLiteral("Writing"), QStringLiteral("R&D"), QStringLiteral("Reading")});
    list[0].allowedApps = {{QStringLiteral("a"), QStringLiteral("A")}};
    list[0].allowedDomains = {QStringLiteral("a.org")};
    list[2].mode = SessionMode::deep;
    data->setProfiles(list);
    auto v = makeView();
    screenshots::saveAllLooks(v.get(), QStringLiteral("start-page"));
    v->choose(list[2].id);
    v->goalField()->setText(QStringLiteral("Finish the draft of the second chapter before lunch"));
    screenshots::saveAllLooks(v.get(), QStringLiteral("start-page-deep"));
}

// While the GNOME Shell extension cannot act, the note under Start says what sessions cannot
// do, in the user's language, in place of its promise that open apps are only hidden; it
// keeps that promise while sessions hold or before the desktop has answered.
TEST_F(StartViewTest, TheNoteSaysWhatSessionsCannotDoWhileTheShellExtensionCannotAct)
{
    using Reach = platform::Workspace::Reach;
    struct Case {
        Reach reach;
        QString AppStrings::*note;
    };
    const Case cases[] = {
        {Reach::companionNeedsLogin, &AppStrings::shellExtensionLoginLine},
        {Reach::companionDisabled, &AppStrings::shellExtensionOffLine},
        {Reach::companionBroken, &AppStrings::shellExtensionBrokenLine},
        {Reach::companionOutdated, &AppStrings::shellExtensionOutdatedLine},
        {Reach::companionsOff, &AppStrings::shellExtensionsDisabledLine},
        {Reach::full, &AppStrings::appsStayOpen},
        {Reach::companionWaiting, &AppStrings::appsStayOpen},
    };
    useProfiles({QStringLiteral("Writing")});
    auto v = makeView();
    EXPECT_EQ(v->note()->text(), AppStrings::current().appsStayOpen);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.reach));
        // Told while the page shows, in each language, and again after a change of language.
        workspace.setReach(c.reach);
        for (const AppLanguage language : {AppLanguage::persian, AppLanguage::english, AppLanguage::german}) {
            screenshots::applyLook(language, ColorTheme::dusk);
            QCoreApplication::processEvents();
            EXPECT_EQ(v->note()->text(), AppStrings::forLanguage(language).*c.note);
        }
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    }

    // A page made while the extension waits for the next login says so from the start.
    workspace.setReach(Reach::companionNeedsLogin);
    auto fresh = makeView();
    EXPECT_EQ(fresh->note()->text(), AppStrings::current().shellExtensionLoginLine);
}

// The note on the page of a maximised window on a 1280x720, a 1366x768 and a 1920x1080 screen,
// in each language: Start stands where it stands with the usual note, and the new note is wholly
// in sight wherever the usual one is (a lower page scrolls to it, as to that one).
TEST_F(StartViewTest, TheShellExtensionNoteOnCommonScreens)
{
    QList<Profile> list = useProfiles({QStringLiteral("Writing"), QStringLiteral("Reading")});
    list[0].allowedApps = {{QStringLiteral("a"), QStringLiteral("A")}};
    data->setProfiles(list);
    const std::pair<const char *, QSize> screens[] = {
        {"1280x720", {1156, 640}}, {"1366x768", {1242, 688}}, {"1920x1080", {1796, 1000}}};
    for (const AppLanguage language : {AppLanguage::persian, AppLanguage::english, AppLanguage::german}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        for (const auto &[screen, page] : screens) {
            SCOPED_TRACE(std::string(screen) + " " + appLanguage::rawValue(language).toStdString());
            workspace.setReach(platform::Workspace::Reach::full);
            const Hosted plain = makeHostedView(page);
            const QRect startWithout(plain.view->startButton()->mapTo(plain.view, QPoint()),
                                     plain.view->startButton()->size());
            const QRect noteWithout(plain.view->note()->mapTo(plain.view, QPoint()), plain.view->note()->size());
            workspace.setReach(platform::Workspace::Reach::companionNeedsLogin);
            settle();
            const Hosted hosted = makeHostedView(page);
            StartView *const v = hosted.view;
            ASSERT_EQ(v->note()->text(), AppStrings::current().shellExtensionLoginLine);
            const QRect start(v->startButton()->mapTo(v, QPoint()), v->startButton()->size());
            const QRect note(v->note()->mapTo(v, QPoint()), v->note()->size());
            EXPECT_EQ(start, startWithout);
            EXPECT_TRUE(v->rect().contains(start)) << start.y() << " in a page of " << v->height();
            if (v->rect().contains(noteWithout)) {
                EXPECT_TRUE(v->rect().contains(note))
                    << note.y() << "+" << note.height() << " in a page of " << v->height();
            }
            EXPECT_GE(note.height(), v->note()->heightForWidth(note.width()));
            screenshots::save(v, QStringLiteral("start-page-extension-waits-%1-%2")
                                     .arg(appLanguage::rawValue(language), QLatin1String(screen)));
        }
    }
}

// From the main window's least height up the page keeps its full rhythm, whatever the width
// and the language (wrapped text is at its tallest at its narrowest width): 34 above the row
// and 34 under it, and a scroll bar exactly where the content is taller than the page. Only
// a lower page, on a screen whose work area cannot hold that window, closes up: first the
// tighter rhythm (smaller margins, closer items), where even that does not fit the Start
// button, the reset and the note docked under the scrolling part.
TEST_F(StartViewTest, TheFullRhythmHoldsFromTheLeastWindowUpAndOnlyALowerPageClosesUp)
{
    QList<Profile> list = useProfiles({QStringLiteral("Writing"), QStringLiteral("Reading")});
    list[0].allowedApps = {{QStringLiteral("a"), QStringLiteral("A")}};
    list[0].allowedDomains = {QStringLiteral("a.org"), QStringLiteral("b.org")};
    data->setProfiles(list);
    const int leastFull = StartView::leastFullHeight();
    EXPECT_EQ(leastFull, 680);
    for (const AppLanguage language : {AppLanguage::persian, AppLanguage::english, AppLanguage::german}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        const Hosted hosted = makeHostedView({856, 820});
        StartView *const v = hosted.view;
        // From the page at the window's least width to a wide one.
        for (const int width : {776, 856, 1200}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(appLanguage::rawValue(language)).arg(width).toStdString());
            const auto show = [&](int height) {
                v->resize(width, height);
                settle();
            };
            const auto scrolls = [&](int height) {
                show(height);
                return v->scrollArea()->verticalScrollBar()->isVisible();
            };
            // The least height that holds what the page asks for.
            const auto least = [&](const std::function<bool(int)> &tooShort) {
                int holds = 2000, lower = 300;
                EXPECT_FALSE(tooShort(holds));
                EXPECT_TRUE(tooShort(lower));
                while (holds - lower > 1) {
                    const int middle = (holds + lower) / 2;
                    (tooShort(middle) ? lower : holds) = middle;
                }
                return holds;
            };
            QWidget *content = v->scrollArea()->widget();
            const auto contentBottom = [&] {
                int bottom = 0;
                for (QWidget *w : {static_cast<QWidget *>(v->note()), static_cast<QWidget *>(v->preview())})
                    bottom = std::max(bottom, w->mapTo(content, QPoint(0, w->height())).y());
                return bottom;
            };
            const auto top = [&] {
                return std::min(v->formColumn()->mapTo(content, QPoint()).y(),
                                v->preview()->mapTo(content, QPoint()).y());
            };
            // The full rhythm's content, measured on a tall page.
            show(2000);
            const int fullNeed = contentBottom() + StartView::kFullRhythm.bottom;

            for (const int height : {leastFull, leastFull + 1, leastFull + 40, leastFull + 124, fullNeed - 1, fullNeed,
                                     fullNeed + 1, fullNeed + 300}) {
                if (height < leastFull)
                    continue;
                const bool scrolled = scrolls(height);
                ASSERT_FALSE(v->isTight()) << height;
                ASSERT_FALSE(v->isDocked()) << height;
                EXPECT_EQ(top(), StartView::kFullRhythm.top) << height;
                EXPECT_EQ(scrolled, height < fullNeed) << height;
                // 34 under the content: at the end of the scrolling, or within the page.
                if (scrolled)
                    EXPECT_EQ(content->height(), contentBottom() + StartView::kFullRhythm.bottom) << height;
                else
                    EXPECT_LE(contentBottom() + StartView::kFullRhythm.bottom, height) << height;
            }

            const int full = least([&](int height) {
                show(height);
                return v->isTight();
            });
            const int fits = least([&](int height) {
                show(height);
                return v->isDocked();
            });
            EXPECT_EQ(full, std::min(leastFull, fullNeed));
            ASSERT_LE(fits, full);
            // Below the least window, the tighter rhythm where the full one does not fit, and no
            // scroll bar down to where even it does not fit.
            for (const int height : {full - 1, (full + fits) / 2, fits}) {
                if (height < fits || height >= full)
                    continue;
                ASSERT_FALSE(scrolls(height)) << height;
                EXPECT_TRUE(v->isTight()) << height;
                EXPECT_EQ(top(), StartView::kTightRhythm.top) << height;
                EXPECT_LE(contentBottom() + StartView::kTightRhythm.bottom, height) << height;
            }
            // Lower still, the Start button, the reset and the note stand below the scrolling
            // part, whole, and only the part above them scrolls. Start and the reset stand
            // under the form column, scroll bar or none, and the note beside them, so the
            // scrolling part keeps its height.
            for (const int height : {fits - 1, fits - 120}) {
                show(height);
                ASSERT_TRUE(v->isDocked()) << height;
                const QRect page = v->rect();
                for (QWidget *w : {static_cast<QWidget *>(v->startButton()), static_cast<QWidget *>(v->resetButton()),
                                   static_cast<QWidget *>(v->note())}) {
                    EXPECT_TRUE(w->isVisible()) << height;
                    const QRect at(w->mapTo(v, QPoint()), w->size());
                    EXPECT_TRUE(page.contains(at)) << height;
                    EXPECT_GE(at.top(), v->scrollArea()->geometry().bottom()) << height;
                }
                const QRect start(v->startButton()->mapTo(v, QPoint()), v->startButton()->size());
                const QRect note(v->note()->mapTo(v, QPoint()), v->note()->size());
                EXPECT_LT(note.top(), start.bottom()) << height;
                EXPECT_FALSE(note.intersects(start)) << height;
                const QRect column(v->formColumn()->mapTo(v, QPoint()), v->formColumn()->size());
                EXPECT_NEAR(start.center().x(), column.center().x(), 1)
                    << height << (v->scrollArea()->verticalScrollBar()->isVisible() ? " with" : " without")
                    << " the scroll bar";
            }
        }
    }
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
}
