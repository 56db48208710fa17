/*
 * Pins down the sizes, clicks and painting of the styled buttons. Sizes are asked through
 * sizeHint, minimumSizeHint and heightForWidth under several overlay factors, and clicks are
 * counted with signal spies on a shown window. The pill's glow is judged by pixels: the host is
 * grabbed, a second host is built with the toolkit's own shadow, and the two images are compared
 * channel by channel. The look is shared by the whole process, so a case that changes it relies on
 * the fixture to put it back.
 */
#include "app/ui/chip_button.h"
#include "app/ui/clear_text_button_style.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/styled_button.h"
#include "app/ui/theme_background.h"
#include "tests/support/screenshots.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ButtonStylesTest : public ::testing::Test {
protected:
    // The AnotherTheme case changes the shared look, so it goes back to Persian and dusk after
    // each test, even a failed one.
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

// One overlay factor and the metrics expected under it. Pixel sizes are the ones at factor 1
// multiplied and rounded: 19 * 1.25 = 23.75 gives 24, and 15 * 1.5 = 22.5 gives 23.
struct ScaleCase {
    double scale;
    QSize pillMinimum;
    int pillPixels;
    int quietPixels;
    int quietHeight;
};

class ButtonStylesScale : public ButtonStylesTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ButtonStylesScale, FullScreenStylesGrowWithTheOverlayFactorOfTheirRoot)
{
    const ScaleCase c = GetParam();
    QWidget root;
    auto *pill = new PrimaryPillStyle(QStringLiteral("Go"), &root);
    auto *quiet = new QuietLinkStyle(QStringLiteral("Later"), &root);
    auto *soft = new SoftButtonStyle(QStringLiteral("Save"), &root);
    // At 1.0 no factor is set, which checks a root without one. In the other cases the factor
    // arrives after the buttons exist, so they must pick up a later change.
    if (c.scale != 1.0)
        OverlayScale::set(&root, c.scale);

    EXPECT_GE(pill->sizeHint().width(), c.pillMinimum.width());
    EXPECT_GE(pill->sizeHint().height(), c.pillMinimum.height());
    EXPECT_EQ(pill->sizeHint(), c.pillMinimum); // a short label does not widen it
    EXPECT_EQ(pill->labelFont().pixelSize(), c.pillPixels);
    EXPECT_EQ(quiet->labelFont().pixelSize(), c.quietPixels);
    EXPECT_EQ(quiet->sizeHint().height(), c.quietHeight);
    // The soft button keeps absolute metrics everywhere, 42 tall.
    EXPECT_EQ(soft->labelFont().pixelSize(), 15);
    EXPECT_EQ(soft->sizeHint().height(), 42);
}

// A generated test name cannot hold a point, so the factor is written times 100: 1.25 becomes
// Scale125.
INSTANTIATE_TEST_SUITE_P(Factors, ButtonStylesScale,
                         ::testing::Values(ScaleCase{1.0, QSize(280, 60), 19, 15, 36},
                                           ScaleCase{1.25, QSize(350, 75), 24, 19, 45},
                                           ScaleCase{1.5, QSize(420, 90), 29, 23, 54}),
                         [](const auto &info) { return "Scale" + std::to_string(int(info.param.scale * 100)); });

TEST_F(ButtonStylesTest, ALongLabelWidensTheButtonBeyondItsMinimum)
{
    const QString text = QStringLiteral("یک برچسب بسیار طولانی برای دکمهٔ اصلی این صفحه");
    PrimaryPillStyle pill(text);
    SoftButtonStyle soft(text);
    const double pillText = QFontMetricsF(pill.labelFont()).horizontalAdvance(text);
    // 64 is the room beside the text, both sides together; the cast drops the fraction, so the
    // bound is never above the exact width.
    EXPECT_GE(pill.sizeHint().width(), int(pillText + 64));
    const double softText = QFontMetricsF(soft.labelFont()).horizontalAdvance(text);
    EXPECT_GE(soft.sizeHint().width(), int(softText + 32));
}

TEST_F(ButtonStylesTest, ALongPillLabelWrapsInANarrowPlaceInsteadOfBeingCut)
{
    PrimaryPillStyle pill(QStringLiteral("Return to the work you chose for this morning, calmly"));
    const int oneLine = pill.heightForWidth(pill.sizeHint().width());
    EXPECT_EQ(oneLine, 60);
    // The least width may pass 280 by a little but must stay well under the one-line width, or a
    // layout could not narrow the pill enough to wrap it.
    EXPECT_LE(pill.minimumSizeHint().width(), 300);
    EXPECT_GE(pill.minimumSizeHint().width(), 280);
    EXPECT_GT(pill.heightForWidth(280), oneLine); // two or more lines
    // One-line styles elide instead, and keep their height.
    SoftButtonStyle soft(QStringLiteral("Return to the work you chose for this morning, calmly"));
    EXPECT_FALSE(soft.hasHeightForWidth());
    EXPECT_LT(soft.minimumSizeHint().width(), soft.sizeHint().width());
    EXPECT_EQ(soft.minimumSizeHint().height(), 42);
}

TEST_F(ButtonStylesTest, KeptMeasurementsFollowEveryChangeOfLabelAndScale)
{
    // Each step asks again for sizes asked before, so a measurement kept too long shows.
    const QString shortText = QStringLiteral("Go");
    const QString longText = QStringLiteral("Return to the work you chose for this morning, calmly");
    QWidget root;
    auto *pill = new PrimaryPillStyle(shortText, &root);
    const QSize shortHint = pill->sizeHint();
    const int shortHeight = pill->heightForWidth(280);
    EXPECT_EQ(pill->sizeHint(), shortHint);
    EXPECT_EQ(pill->heightForWidth(280), shortHeight);

    pill->setLabel(longText);
    EXPECT_GT(pill->sizeHint().width(), shortHint.width());
    const int longHeight = pill->heightForWidth(280);
    EXPECT_GT(longHeight, shortHeight);

    OverlayScale::set(&root, 1.5);
    EXPECT_GT(pill->heightForWidth(280), longHeight); // larger text, same room: more lines
    // The short hint is 280 wide, so the bound is about 392; at factor 1.5 even a short pill needs
    // 420.
    EXPECT_GT(pill->sizeHint().width(), int(shortHint.width() * 1.4));

    OverlayScale::set(&root, 1.0);
    pill->setLabel(shortText);
    EXPECT_EQ(pill->sizeHint(), shortHint);
    EXPECT_EQ(pill->heightForWidth(280), shortHeight);

    // More widths than are kept, then the first again.
    for (int width = 200; width <= 400; width += 40)
        pill->heightForWidth(width);
    // The loop has just asked for 280 with the short label, so a height that outlived this change
    // would be the short one.
    pill->setLabel(longText);
    EXPECT_EQ(pill->heightForWidth(280), longHeight);
}

TEST_F(ButtonStylesTest, OutsideTextNeverBecomesAMnemonic)
{
    SoftButtonStyle button(QStringLiteral("Tom & Jerry && Co"));
    // Qt reads a single & in a button text as the mark of a shortcut and && as a plain one. So
    // text() carries each & doubled, while label() gives back the string as it came in.
    EXPECT_EQ(button.text(), QStringLiteral("Tom && Jerry &&&& Co"));
    EXPECT_EQ(button.label(), QStringLiteral("Tom & Jerry && Co"));
    button.setLabel(QStringLiteral("&Save"));
    EXPECT_EQ(button.label(), QStringLiteral("&Save"));
    // Qt would turn an unescaped &Save into Alt+S; an empty shortcut shows the doubling took place
    // in setLabel too.
    EXPECT_TRUE(button.shortcut().isEmpty());
}

TEST_F(ButtonStylesTest, ADisabledPillTakesNoClicksAndLosesItsGlow)
{
    QWidget window;
    auto *pill = new PrimaryPillStyle(QStringLiteral("Return"), &window);
    pill->resize(pill->sizeHint());
    window.show();
    ASSERT_NE(pill->graphicsEffect(), nullptr);
    EXPECT_TRUE(pill->graphicsEffect()->isEnabled());

    QSignalSpy clicked(pill, &QAbstractButton::clicked);
    pill->setEnabled(false);
    EXPECT_FALSE(pill->graphicsEffect()->isEnabled());
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(pill->pressProgress(), 0);

    pill->setEnabled(true);
    EXPECT_TRUE(pill->graphicsEffect()->isEnabled());
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ButtonStylesTest, TheGlowKeepsItsSizeOnFullScreenContent)
{
    QWidget root;
    OverlayScale::set(&root, 1.5);
    auto *pill = new PrimaryPillStyle(QStringLiteral("Return"), &root);
    // The factor was set before the pill was made, so a glow that scaled would show 42 and 12 here
    // instead of 28 and 8.
    auto *glow = qobject_cast<QGraphicsDropShadowEffect *>(pill->graphicsEffect());
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->blurRadius(), 28);
    EXPECT_EQ(glow->offset(), QPointF(0, 8));
}

// Shows one picture: with the toolkit's own drop shadow on it, it stands in for a pill whose
// glow is blurred from the whole painted button at every repaint, as the toolkit does it.
class PictureWidget : public QWidget {
public:
    PictureWidget(const QPixmap &picture, QWidget *parent) : QWidget(parent), picture_(picture) {}

protected:
    // The unnamed painter ends with the statement, so it is gone before paintEvent returns, as Qt
    // requires.
    void paintEvent(QPaintEvent *) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_;
};

// The host with the pill as the toolkit's drop shadow draws it: the same background, the
// pill's own picture, and a drop shadow with the glow's colour, blur and offset.
QImage withToolkitShadow(QWidget &host, PrimaryPillStyle *pill)
{
    auto *glow = qobject_cast<QGraphicsDropShadowEffect *>(pill->graphicsEffect());
    // Switched off only while the picture is taken: the picture must hold no glow of its own, or
    // the shadow would be cast twice.
    glow->setEnabled(false);
    // What the effect blurred: the button alone on a clear picture.
    QPixmap picture(pill->size());
    // A new pixmap starts with undefined pixels, and the shadow follows the alpha of the picture,
    // so the ground must be clear.
    picture.fill(Qt::transparent);
    // The flags leave out DrawWindowBackground, so no window background fills the corners around
    // the pill.
    pill->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    glow->setEnabled(true);
    ThemeBackground reference;
    // The new background has no parent to inherit a direction from, so it is copied for the
    // RightToLeft case.
    reference.setLayoutDirection(host.layoutDirection());
    reference.resize(host.size());
    auto *stand = new PictureWidget(picture, &reference);
    stand->setGeometry(pill->geometry());
    auto *shadow = new QGraphicsDropShadowEffect(stand);
    shadow->setColor(glow->color());
    shadow->setBlurRadius(glow->blurRadius());
    shadow->setOffset(glow->offset());
    stand->setGraphicsEffect(shadow);
    return reference.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    // The loops take their bounds from a and read b at the same places, so both pictures must have
    // one size; the caller asserts that first.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// A named change to a pill that has already been painted once. The name becomes the last part of
// the test's name, so it holds letters only.
struct GlowCase {
    const char *name;
    std::function<void(QWidget &host, PrimaryPillStyle *pill)> change;
};

class PillGlowLooks : public ButtonStylesTest, public ::testing::WithParamInterface<GlowCase> {};

// The glow is kept between repaints; whatever changes the pill's silhouette, its colour or
// its place must show in the next frame exactly as a glow made afresh.
TEST_P(PillGlowLooks, TheGlowIsTheToolkitsDropShadowOfThePillAsItIsNow)
{
    ThemeBackground host;
    host.resize(520, 260);
    auto *pill = new PrimaryPillStyle(QStringLiteral("شروع جلسهٔ تمرکز"), &host);
    // Leaves 110 clear at both sides and 116 below, in a host of 520 by 260, so the glow with its
    // blur of 28 and offset of 8 is not cut off at the edge.
    pill->setGeometry(110, 80, 300, 64);
    host.show();
    // The first frame makes the glow; the change must not be hidden by it.
    (void)host.grab();
    // An ASSERT that fails inside the change leaves only that lambda, so the comparisons below
    // still run.
    GetParam().change(host, pill);
    // Grabbed before the reference is built, because building it switches the pill's effect off
    // and on.
    const QImage shown = host.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = withToolkitShadow(host, pill);
    ASSERT_EQ(shown.size(), expected.size());
    // The toolkit put the painted button on top as a picture; the pill paints itself there,
    // which may round an edge pixel differently.
    EXPECT_LE(largestDifference(shown, expected), 2);
    // A frame where nothing changed shows the kept glow as it was.
    EXPECT_EQ(host.grab().toImage().convertToFormat(QImage::Format_ARGB32), shown);
}

INSTANTIATE_TEST_SUITE_P(
    States, PillGlowLooks,
    ::testing::Values(
        GlowCase{"AtRest", [](QWidget &, PrimaryPillStyle *) {}},
        GlowCase{"Wider", [](QWidget &, PrimaryPillStyle *pill) { pill->setGeometry(60, 80, 400, 64); }},
        GlowCase{"Taller", [](QWidget &, PrimaryPillStyle *pill) { pill->setGeometry(110, 60, 300, 110); }},
        GlowCase{"Pressed",
                 [](QWidget &, PrimaryPillStyle *pill) {
                     // Pressed without a release, so the pill is still down when the host is
                     // grabbed; the wait ends the animation, which would otherwise move between
                     // the grabs.
                     QTest::mousePress(pill, Qt::LeftButton, {}, pill->rect().center());
                     QTRY_COMPARE(pill->pressProgress(), 1.0);
                 }},
        GlowCase{"KeyboardFocus",
                 [](QWidget &host, PrimaryPillStyle *pill) {
                     // Keyboard focus takes effect only in an active window, and Qt passes the Tab
                     // reason on, so the pill can tell it from focus by a click.
                     host.activateWindow();
                     ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
                     pill->setFocus(Qt::TabFocusReason);
                     ASSERT_TRUE(pill->hasFocus());
                 }},
        GlowCase{
            "AnotherTheme",
            [](QWidget &, PrimaryPillStyle *) { screenshots::applyLook(AppLanguage::english, ColorTheme::aurora); }},
        GlowCase{"RightToLeft", [](QWidget &host, PrimaryPillStyle *) { host.setLayoutDirection(Qt::RightToLeft); }}),
    [](const ::testing::TestParamInfo<GlowCase> &info) { return std::string(info.param.name); });

TEST_F(ButtonStylesTest, ADisabledClearTextButtonLooksLikeAnEnabledOne)
{
    ClearTextButtonStyle button(QStringLiteral("Later"));
    button.resize(button.sizeHint());
    const QImage enabled = button.grab().toImage();
    button.setEnabled(false);
    EXPECT_EQ(button.grab().toImage(), enabled);
}

TEST_F(ButtonStylesTest, OnlyTheRoundedShapeTakesClicks)
{
    QWidget window;
    auto *pill = new PrimaryPillStyle(QStringLiteral("Go"), &window);
    auto *quiet = new QuietLinkStyle(QStringLiteral("Later"), &window);
    pill->resize(pill->sizeHint());
    quiet->resize(quiet->sizeHint());
    window.show();
    for (StyledButton *b : {static_cast<StyledButton *>(pill), static_cast<StyledButton *>(quiet)}) {
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(1, 1)); // outside the rounded corner
        EXPECT_EQ(clicked.count(), 0);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        EXPECT_EQ(clicked.count(), 1);
    }
}

TEST_F(ButtonStylesTest, ScreenshotsInEveryLook)
{
    ThemeBackground host;
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new PrimaryPillStyle(QStringLiteral("شروع جلسهٔ تمرکز")), 0, Qt::AlignHCenter);
    auto *disabled = new PrimaryPillStyle(QStringLiteral("بازگشت به کار"));
    disabled->setEnabled(false);
    column->addWidget(disabled, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->addWidget(new SoftButtonStyle(QStringLiteral("ذخیره")));
    row->addWidget(new QuietLinkStyle(QStringLiteral("Later & more")));
    row->addWidget(new ChipButton(QStringLiteral("پومودورو"), true));
    row->addWidget(new ChipButton(QStringLiteral("عمیق"), false));
    column->addLayout(row);
    host.resize(460, 280);
    host.show();
    screenshots::saveAllLooks(&host, QStringLiteral("buttons"));
}

} // namespace
