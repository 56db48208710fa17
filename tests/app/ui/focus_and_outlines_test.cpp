#include "app/main_window/rail_button.h"
#include "app/main_window/reset_timings_button.h"
#include "app/profiles/symbol_link_button.h"
#include "app/ui/app_text_field.h"
#include "app/ui/app_toggle.h"
#include "app/ui/card.h"
#include "app/ui/chip_button.h"
#include "app/ui/field_box.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "app/ui/theme_colors.h"
#include "tests/support/contrast.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

class FocusAndOutlinesTest : public ::testing::Test {
protected:
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

// A window on the theme's background holding a line edit to come from, then `control`.
struct Stage {
    ThemeBackground window;
    QLineEdit *before = new QLineEdit;

    explicit Stage(QWidget *control, int width = 360)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(before);
        layout->addWidget(control, 0, Qt::AlignLeft);
        layout->addStretch();
        window.resize(width, 220);
        window.show();
        window.activateWindow();
    }
    bool ready() { return QTest::qWaitForWindowActive(&window); }
    // The colour at a point of `w`, as the window shows it.
    QColor at(const QWidget *w, QPoint p)
    {
        return window.grab().toImage().pixelColor(w->mapTo(&window, p) * window.devicePixelRatio());
    }
};

// --- Focus ----------------------------------------------------------------------------

// From the keyboard a field's box shows a 2-point ring in the accent; a click shows none, and
// a click into a field the keyboard brought the focus to takes the ring away.
TEST_F(FocusAndOutlinesTest, AFieldsBoxShowsTheKeyboardsFocusInTheAccentAndAClicksNone)
{
    for (ColorTheme theme : colorTheme::allCases()) {
        SCOPED_TRACE(colorTheme::rawValue(theme).toStdString());
        screenshots::applyLook(AppLanguage::english, theme);
        const ThemeColors c = Theme::colors(theme);
        auto *field = new AppTextField(QStringLiteral("Goal"), 17);
        FieldBox *box = FieldBox::around(field, 44);
        box->setFixedWidth(300);
        Stage stage(box);
        ASSERT_TRUE(stage.ready());
        // The middle of the box's top edge, on the ring's inner row.
        const auto edge = [&] { return stage.at(box, QPoint(box->width() / 2, 1)).rgb(); };

        stage.before->setFocus(Qt::OtherFocusReason);
        const QRgb idle = edge();
        EXPECT_NE(idle, c.accent.rgb());
        QTest::keyClick(stage.before, Qt::Key_Tab);
        ASSERT_TRUE(field->hasFocus());
        EXPECT_TRUE(field->showsFocus());
        QApplication::processEvents();
        EXPECT_EQ(edge(), c.accent.rgb());
        if (theme == ColorTheme::dawn)
            screenshots::save(&stage.window, QStringLiteral("field-keyboard-focus"));

        QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(10, field->viewport()->height() / 2));
        EXPECT_TRUE(field->hasFocus());
        EXPECT_FALSE(field->showsFocus());
        QApplication::processEvents();
        EXPECT_EQ(edge(), idle);

        stage.before->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(10, field->viewport()->height() / 2));
        ASSERT_TRUE(field->hasFocus());
        QApplication::processEvents();
        EXPECT_EQ(edge(), idle);
        // The program's own focus (a field that takes it when it appears) shows none either.
        stage.before->setFocus(Qt::OtherFocusReason);
        field->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(edge(), idle);
    }
}

// The pill's ring runs inside its edge in a colour that stands out 3:1 from the accent
// gradient it lies on; a click shows none.
TEST_F(FocusAndOutlinesTest, ThePillsRingStandsOutFromItsOwnFill)
{
    for (ColorTheme theme : colorTheme::allCases()) {
        SCOPED_TRACE(colorTheme::rawValue(theme).toStdString());
        screenshots::applyLook(AppLanguage::english, theme);
        auto *pill = new PrimaryPillStyle(QStringLiteral("Start session"));
        Stage stage(pill);
        ASSERT_TRUE(stage.ready());
        const int middle = pill->width() / 2;
        const double inset = PrimaryPillStyle::kFocusRingInset;
        const QPoint onRing(middle, int(inset));
        const QPoint inside(middle, int(inset + PrimaryPillStyle::kFocusRingWidth + 3));

        stage.before->setFocus(Qt::OtherFocusReason);
        const QColor idle = stage.at(pill, onRing);
        QTest::keyClick(stage.before, Qt::Key_Tab);
        ASSERT_TRUE(pill->hasFocus());
        QApplication::processEvents();
        const QColor ring = stage.at(pill, onRing);
        EXPECT_GE(contrast::ratio(ring, stage.at(pill, inside)), 3.0);
        EXPECT_GE(contrast::ratio(ring, idle), 3.0);
        // Clear of the edge: the pill's outermost row keeps its fill.
        EXPECT_LT(contrast::ratio(stage.at(pill, QPoint(middle, 1)), stage.at(pill, inside)), 1.5);
        if (theme == ColorTheme::dusk)
            screenshots::save(&stage.window, QStringLiteral("pill-keyboard-focus"));

        stage.before->setFocus(Qt::OtherFocusReason);
        QTest::mousePress(pill, Qt::LeftButton, {}, QPoint(middle, pill->height() / 2));
        ASSERT_TRUE(pill->hasFocus());
        QTest::mouseRelease(pill, Qt::LeftButton, {}, QPoint(middle, pill->height() / 2));
        QTest::qWait(200); // the press eases back
        EXPECT_LT(contrast::ratio(stage.at(pill, onRing), idle), 1.2);
    }
}

// A selected chip, segment and rail tab are filled; from the keyboard their ring runs on
// that fill at least 2 wide and stands out 3:1 from the fill on both sides of it, in every
// theme. Read down the middle of the control's upper half: the rows the focus changed are
// the ring.
TEST_F(FocusAndOutlinesTest, ASelectedControlsRingStandsOutFromItsFill)
{
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
        // Where the ring is read: the middle of the selected part.
        std::function<int(QWidget *)> column;
    };
    const auto middle = [](QWidget *w) { return w->width() / 2; };
    const QList<Case> cases{
        {"selected chip", [] { return new ChipButton(QStringLiteral("Writing"), true); }, middle},
        {"selected segment",
         [] {
             return SegmentedBar::make<int>(
                 QList<int>{0, 1}, Binding<int>{[] { return 0; }, [](const int &) {}},
                 [](const int &i) { return i == 0 ? QStringLiteral("Pomodoro") : QStringLiteral("Deep"); });
         },
         [](QWidget *w) { return int(static_cast<SegmentedBar *>(w)->segmentRect(0).center().x()); }},
        {"selected rail tab",
         [] {
             auto *tab = new RailButton(MainTab::profiles);
             tab->setSelected(true);
             return tab;
         },
         middle},
    };
    for (ColorTheme theme : colorTheme::allCases()) {
        screenshots::applyLook(AppLanguage::english, theme);
        for (const Case &c : cases) {
            SCOPED_TRACE(colorTheme::rawValue(theme).toStdString() + " " + c.name);
            QWidget *control = c.make();
            Stage stage(control);
            ASSERT_TRUE(stage.ready());
            stage.before->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            const int x = c.column(control);
            const int rows = control->height() / 3;
            const auto column = [&] {
                QList<QColor> out;
                for (int y = 0; y < rows; ++y)
                    out.append(stage.at(control, QPoint(x, y)));
                return out;
            };
            const QList<QColor> idle = column();
            QTest::keyClick(stage.before, Qt::Key_Tab);
            ASSERT_TRUE(control->hasFocus());
            QApplication::processEvents();
            const QList<QColor> focused = column();
            int first = -1, last = -1;
            for (int y = 0; y < rows; ++y)
                if (focused[y] != idle[y]) {
                    if (first < 0)
                        first = y;
                    last = y;
                }
            ASSERT_GE(first, 1) << "no ring, or a ring at the very edge";
            ASSERT_LT(last + 1, rows);
            // At least 2 rows that stand out 3:1 from the fill just above and just below.
            const QColor above = focused[first - 1], below = focused[last + 1];
            EXPECT_LT(contrast::ratio(above, idle[first]), 1.5) << "the ring lies on the fill";
            EXPECT_LT(contrast::ratio(below, idle[last]), 1.5) << "the ring lies on the fill";
            int strong = 0;
            for (int y = first; y <= last; ++y)
                if (contrast::ratio(focused[y], above) >= 3.0 && contrast::ratio(focused[y], below) >= 3.0)
                    ++strong;
            EXPECT_GE(strong, 2) << "ring " << first << ".." << last << " colour " << qPrintable(focused[first].name())
                                 << " between " << qPrintable(above.name()) << " and " << qPrintable(below.name());
            if (theme == ColorTheme::dawn)
                screenshots::save(&stage.window,
                                  QStringLiteral("focus-")
                                      + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        }
    }
}

// --- Outlines -------------------------------------------------------------------------

// Every control drawn with an outline shows it at least 3:1 against what lies around it, on
// the page and on a card, in every theme: the outline's row against the row just outside.
TEST_F(FocusAndOutlinesTest, EveryControlsOutlineStandsOutThreeToOne)
{
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
    };
    const QList<Case> cases{
        {"field box", [] { return FieldBox::around(new AppTextField(QStringLiteral("Goal"), 17), 44); }},
        {"quiet button", [] { return new QuietLinkStyle(QStringLiteral("End session")); }},
        {"chip", [] { return new ChipButton(QStringLiteral("Writing"), false); }},
        {"toggle", [] { return new AppToggle(QStringLiteral("Backdrop")); }},
        {"segmented bar",
         [] {
             return SegmentedBar::make<int>(QList<int>{0, 1}, Binding<int>{[] { return 0; }, [](const int &) {}},
                                            [](const int &i) { return QString::number(i); });
         }},
        {"symbol link", [] { return new SymbolLinkButton("plus", QStringLiteral("Choose apps")); }},
        // With timings off their defaults, so the button is active and not faded.
        {"reset timings",
         [] {
             Profile changed(QStringLiteral("p"), SessionMode::pomodoro);
             changed.pomodoro.workMinutes = 40;
             return new ResetTimingsButton(Binding<Profile>{[changed] { return changed; }, [](const Profile &) {}});
         }},
    };
    for (ColorTheme theme : colorTheme::allCases()) {
        screenshots::applyLook(AppLanguage::english, theme);
        for (const Case &c : cases) {
            for (const bool onCard : {false, true}) {
                SCOPED_TRACE(colorTheme::rawValue(theme).toStdString() + " " + c.name + (onCard ? " on a card" : ""));
                QWidget *control = c.make();
                QWidget *shown = onCard ? new Card(std::nullopt, 0, control) : control;
                Stage stage(shown, 420);
                QApplication::processEvents();
                const QPoint edge(control->width() / 2, 0);
                const QColor line = stage.at(control, edge);
                const QColor around = stage.at(control, edge - QPoint(0, 2));
                EXPECT_GE(contrast::ratio(line, around), 3.0)
                    << qPrintable(line.name()) << " on " << qPrintable(around.name());
            }
        }
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    }
}

// The outline colour itself, over the page's base and both glows and over a card on each.
TEST_F(FocusAndOutlinesTest, TheOutlineColourStandsOutThreeToOneFromPageAndCard)
{
    using contrast::over;
    for (ColorTheme theme : colorTheme::allCases()) {
        const ThemeColors c = Theme::colors(theme);
        for (const QColor &page : {c.base, c.glowA, c.glowB}) {
            for (const QColor &behind : {page, over(c.raised, page)}) {
                EXPECT_GE(contrast::ratio(over(c.outline, behind), behind), 3.0)
                    << colorTheme::rawValue(theme).toStdString();
                // Laid over a field's own fill, against what lies around the field.
                EXPECT_GE(contrast::ratio(over(c.outline, over(c.raised, behind)), behind), 3.0)
                    << colorTheme::rawValue(theme).toStdString();
            }
        }
    }
}

} // namespace
