#include "app/overlay/breathing_circle.h"
#include "app/overlay/summary_tile.h"
#include "app/ui/app_fonts.h"
#include "app/ui/field_box.h"
#include "app/ui/fitted_line_font.h"
#include "app/ui/rotating_quote.h"
#include "core/data_files.h"
#include "tests/app/overlay/overlay_fixture.h"
#include "tests/support/gui_setup.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QTest>
#include <QVariantAnimation>
#include <cmath>
#include <limits>

namespace {

using namespace overlay_test;

class RotatingQuoteTest : public OverlayTest {
protected:
    std::optional<QuoteDeck> savedDeck() const { return store->load<QuoteDeck>(dataFile::quoteDeck()); }
    bool deckSaved() const { return QFileInfo::exists(store->path(dataFile::quoteDeck())); }
    // The deck is written a moment after a draw, off the way to the screen.
    bool deckSavedSoon() const
    {
        return QTest::qWaitFor([this] { return deckSaved(); }, 5000);
    }
};

TEST_F(RotatingQuoteTest, IntervalsThatAreNoIntervalKeepTheFirstText)
{
    const std::optional<double> none[] = {std::nullopt, 0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity()};
    for (const auto &every : none) {
        RotatingQuote quote(data->quoteSource(), motion, QuoteCategory::finish, std::nullopt, every, 38, nullptr);
        EXPECT_TRUE(quote.text().isEmpty());
        quote.show();
        drainPosted();
        EXPECT_FALSE(quote.rotates());
        EXPECT_FALSE(quote.rotationTimer()->isActive());
        EXPECT_EQ(categoryOf(quote.text()), QuoteCategory::finish);
    }
    ASSERT_TRUE(deckSavedSoon());
    ASSERT_TRUE(savedDeck());
}

TEST_F(RotatingQuoteTest, DrawsOnShowAndTakesTurnsWithTheAlternateSet)
{
    RotatingQuote quote(data->quoteSource(), motion, QuoteCategory::urge, QuoteCategory::returning, 60, 38, nullptr);
    EXPECT_FALSE(deckSaved()); // nothing is drawn before it shows
    quote.show();
    drainPosted();
    EXPECT_TRUE(deckSavedSoon());
    EXPECT_EQ(quote.rotationTimer()->interval(), 60000);
    QList<std::optional<QuoteCategory>> sets{categoryOf(quote.text())};
    for (int i = 0; i < 4; ++i) {
        fire(quote.rotationTimer());
        sets.append(categoryOf(quote.text()));
    }
    EXPECT_EQ(sets,
              (QList<std::optional<QuoteCategory>>{QuoteCategory::urge, QuoteCategory::returning, QuoteCategory::urge,
                                                   QuoteCategory::returning, QuoteCategory::urge}));
    EXPECT_TRUE(quote.isFading());

    // Leaving the screen stops everything; coming back starts over with the main set.
    quote.hide();
    EXPECT_FALSE(quote.rotationTimer()->isActive());
    EXPECT_FALSE(quote.isFading());
    quote.show();
    drainPosted();
    EXPECT_EQ(categoryOf(quote.text()), QuoteCategory::urge);
    fire(quote.rotationTimer());
    EXPECT_EQ(categoryOf(quote.text()), QuoteCategory::returning);
}

// The quote knows only the source it is handed: it asks it for each text, naming the set,
// and shows what it gets.
TEST_F(RotatingQuoteTest, ShowsWhatItsSourceHandsOut)
{
    QList<QuoteCategory> asked;
    const QuoteSource source = [&asked](QuoteCategory category) {
        asked.append(category);
        return quoteCategory::rawValue(category) + QString::number(asked.size());
    };
    RotatingQuote quote(source, motion, QuoteCategory::urge, QuoteCategory::returning, 60, 38, nullptr);
    EXPECT_TRUE(asked.isEmpty());
    quote.show();
    drainPosted();
    EXPECT_EQ(quote.text(), QStringLiteral("urge1"));
    fire(quote.rotationTimer());
    EXPECT_EQ(quote.text(), QStringLiteral("returning2"));
    quote.setCategory(QuoteCategory::rest);
    EXPECT_EQ(quote.text(), QStringLiteral("rest3"));
    EXPECT_EQ(asked, (QList<QuoteCategory>{QuoteCategory::urge, QuoteCategory::returning, QuoteCategory::rest}));
}

TEST_F(RotatingQuoteTest, AViewGoneAgainAtOnceStillMakesItsFirstDraw)
{
    RotatingQuote quote(data->quoteSource(), motion, QuoteCategory::exit, std::nullopt, 30, 34, nullptr);
    quote.show();
    quote.hide();
    drainPosted();
    EXPECT_EQ(categoryOf(quote.text()), QuoteCategory::exit);
    EXPECT_TRUE(deckSavedSoon());
    EXPECT_FALSE(quote.rotationTimer()->isActive());
}

TEST_F(RotatingQuoteTest, ALanguageOrSetChangeStartsOverAtOnce)
{
    RotatingQuote quote(data->quoteSource(), motion, QuoteCategory::rest, std::nullopt, 30, 42, nullptr);
    quote.show();
    drainPosted();
    fire(quote.rotationTimer());
    ASSERT_TRUE(quote.isFading());

    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_FALSE(quote.isFading());
    EXPECT_EQ(categoryOf(quote.text()), QuoteCategory::rest);
    EXPECT_TRUE(quote.rotationTimer()->isActive());

    quote.setCategory(QuoteCategory::exit);
    EXPECT_EQ(categoryOf(quote.text()), QuoteCategory::exit);
    EXPECT_FALSE(quote.isFading());

    // While hidden a change only waits for the next showing.
    quote.hide();
    const QString before = quote.text();
    quote.setCategory(QuoteCategory::finish);
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    EXPECT_EQ(quote.text(), before);
}

TEST_F(RotatingQuoteTest, EveryDrawAdvancesTheOneDeckAcrossViews)
{
    RotatingQuote a(data->quoteSource(), motion, QuoteCategory::exit, std::nullopt, 30, 34, nullptr);
    RotatingQuote b(data->quoteSource(), motion, QuoteCategory::exit, std::nullopt, 30, 34, nullptr);
    QStringList seen;
    a.show();
    drainPosted();
    b.show();
    drainPosted();
    seen << a.text() << b.text();
    for (int i = 0; i < 9; ++i) {
        fire(a.rotationTimer());
        fire(b.rotationTimer());
        seen << a.text() << b.text();
    }
    // Twenty draws of a twenty-text set: each text once.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 20);
}

TEST_F(RotatingQuoteTest, TheOldTextFadesOutBeforeTheNewOneComesIn)
{
    RotatingQuote quote(data->quoteSource(), motion, QuoteCategory::urge, std::nullopt, 25, 38, nullptr);
    quote.show();
    drainPosted();
    fire(quote.rotationTimer());
    ASSERT_TRUE(quote.isFading());
    QVariantAnimation *fade = quote.crossFade();
    EXPECT_EQ(fade->duration(), 1400);
    const struct {
        int ms;
        bool outgoingShows;
        bool incomingShows;
    } moments[] = {{0, true, false}, {350, true, false}, {700, false, false}, {1050, false, true}, {1400, false, true}};
    for (const auto &m : moments) {
        fade->setCurrentTime(m.ms);
        EXPECT_EQ(quote.outgoingOpacity() > 0.01, m.outgoingShows) << m.ms << " ms";
        EXPECT_EQ(quote.incomingOpacity() > 0.01, m.incomingShows) << m.ms << " ms";
    }
}

TEST_F(RotatingQuoteTest, LessMotionReplacesTheTextAndStillsTheCircle)
{
    motion.reduce = true;
    RotatingQuote quote(data->quoteSource(), motion, QuoteCategory::urge, std::nullopt, 25, 38, nullptr);
    quote.show();
    drainPosted();
    const QString first = quote.text();
    fire(quote.rotationTimer());
    EXPECT_NE(quote.text(), first);
    EXPECT_FALSE(quote.isFading());
    EXPECT_DOUBLE_EQ(quote.incomingOpacity(), 1.0);
    BreathingCircle circle(motion, nullptr);
    circle.show();
    EXPECT_FALSE(circle.isBreathing());
    EXPECT_DOUBLE_EQ(circle.expansion(), 0.72);

    // Asked at each use: the next change fades again once the desktop allows motion.
    motion.reduce = false;
    fire(quote.rotationTimer());
    EXPECT_TRUE(quote.isFading());
    circle.restart();
    EXPECT_TRUE(circle.isBreathing());
}

TEST_F(RotatingQuoteTest, SizesFollowTheOverlayScale)
{
    QWidget root;
    OverlayScale::set(&root, 1.5);
    RotatingQuote quote(data->quoteSource(), motion, QuoteCategory::rest, std::nullopt, 40, 42, &root);
    EXPECT_DOUBLE_EQ(quote.fontSize(), 63);
    EXPECT_NEAR(quote.lineSpacing(), 17.64, 1e-9);

    FieldBox box(54, std::nullopt, &root);
    EXPECT_EQ(box.minimumHeight(), 81);
    EXPECT_DOUBLE_EQ(box.cornerRadius(), 21);
    FieldBox mainWindowBox(42, 1.0, &root);
    EXPECT_EQ(mainWindowBox.minimumHeight(), 42);

    BreathingCircle circle(motion, &root);
    EXPECT_EQ(circle.size(), QSize(102, 102));
    EXPECT_DOUBLE_EQ(circle.expansion(), 0.72);
}

// A wrapped quote's lines stand 0.28 of the size apart: the step from one line to the next
// is the height of the letters of its script and that spacing, not the face's line height
// (made for marks that quotes do not carry), so two lines read as one text, not as two
// paragraphs; drawn, the letters of the two lines keep a clear band between them. A wrapped
// quote shares its words out so the last line is not one lone word.
TEST_F(RotatingQuoteTest, LinesStandTheSpacingApartAndAWrappedQuoteDoesNotEndOnALoneWord)
{
    struct Case {
        const char *name;
        QString text;
        QString firstLine; // as it would stand alone at the width, the rest left over
        bool latin;
        double mostStep; // the step as a share of the size, at most
    };
    const Case cases[] = {
        {"de", QStringLiteral("Geh kurz nach draußen, wenn du kannst."),
         QStringLiteral("Geh kurz nach draußen, wenn du"), true, 1.32},
        {"en", QStringLiteral("Take a slow breath before the next step."),
         QStringLiteral("Take a slow breath before the next"), true, 1.32},
        {"fa", QStringLiteral("یک نفس آرام بکش و بعد برگرد سر کار خودت."),
         QStringLiteral("یک نفس آرام بکش و بعد برگرد سر کار"), false, 1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RotatingQuote quote([&c](QuoteCategory) { return c.text; }, motion, QuoteCategory::rest, std::nullopt,
                            std::nullopt, 42, nullptr);
        quote.setLayoutDirection(c.latin ? Qt::LeftToRight : Qt::RightToLeft);
        const QFont font = AppFonts::font(AppFontFace::medium, quote.fontSize());
        const QFontMetricsF metrics(font);
        const double size = font.pixelSize();
        // Just wide enough for the first words: a greedy wrap leaves the last word alone.
        const int width = int(std::ceil(metrics.horizontalAdvance(c.firstLine))) + 4;
        ASSERT_LT(width, metrics.horizontalAdvance(c.text));
        const QList<QRectF> lines = quote.lineRects(c.text, width);
        ASSERT_EQ(lines.size(), 2);
        const double step = lines[1].top() - lines[0].top();
        EXPECT_NEAR(step - quote.lineSpacing(), metrics.tightBoundingRect(c.text).height(), 0.12 * size)
            << "step " << step << " at size " << size;
        EXPECT_LE(step, c.mostStep * size) << "step " << step << " at size " << size;
        EXPECT_GE(lines[1].width(), 0.5 * lines[0].width());
        // Still centred in the whole width.
        for (const QRectF &line : lines)
            EXPECT_NEAR(line.center().x(), width / 2.0, 2.0);

        // Drawn: a band of rows with no ink between the two lines.
        quote.resize(width, quote.heightForWidth(width));
        quote.show();
        drainPosted();
        ASSERT_EQ(quote.text(), c.text);
        const QImage image = quote.grab().toImage();
        const QRgb paper = image.pixel(0, 0);
        const auto ink = [paper](QRgb p) {
            return std::abs(qGray(p) - qGray(paper)) + std::abs(qAlpha(p) - qAlpha(paper)) > 40;
        };
        QList<bool> inked;
        for (int y = 0; y < image.height(); ++y) {
            bool any = false;
            for (int x = 0; x < image.width() && !any; ++x)
                any = ink(image.pixel(x, y));
            inked.append(any);
        }
        int band = 0, longest = 0;
        const int first = int(inked.indexOf(true)), last = int(inked.lastIndexOf(true));
        for (int y = first; y <= last; ++y) {
            band = inked[y] ? 0 : band + 1;
            longest = std::max(longest, band);
        }
        EXPECT_GE(longest, 0.1 * size) << "the lines' letters come " << longest << " px close";
        EXPECT_LE(longest, 0.5 * size) << "the lines stand " << longest << " px apart";
    }
}

TEST_F(RotatingQuoteTest, FittedLineIsTheLargestWholeSizeThatFits)
{
    const QString label = QStringLiteral("Festgehaltene Gedanken");
    const QFont smallest = AppFonts::font(AppFontFace::regular, 15 * 0.8);
    const double natural = QFontMetricsF(AppFonts::font(AppFontFace::regular, 15)).horizontalAdvance(label);
    // Every width between the smallest size's and the natural one: the line fits whole.
    for (int width = int(std::ceil(QFontMetricsF(smallest).horizontalAdvance(label))); width < natural; ++width) {
        const QFont font = fittedLineFont(label, width, AppFontFace::regular, 15, 0.8);
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(label), width) << width;
        const QFont larger = AppFonts::font(AppFontFace::regular, font.pixelSize() + 1);
        EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(label), width) << width;
    }
    // Room enough: the full size; far too little: the smallest, cut later.
    EXPECT_EQ(fittedLineFont(label, natural + 1, AppFontFace::regular, 15, 0.8).pixelSize(),
              AppFonts::font(AppFontFace::regular, 15).pixelSize());
    EXPECT_EQ(fittedLineFont(label, 40, AppFontFace::regular, 15, 0.8).pixelSize(), smallest.pixelSize());
    EXPECT_EQ(fittedLineFont(QString(), 0, AppFontFace::regular, 15, 0.8).pixelSize(),
              AppFonts::font(AppFontFace::regular, 15).pixelSize());
}

TEST_F(RotatingQuoteTest, SummaryTileKeepsItsTextsOnOneLine)
{
    SummaryTile tile(nullptr);
    tile.set(QStringLiteral("1 hr 30 min"), QStringLiteral("Focus time"));
    const int oneLine = tile.sizeHint().height();
    tile.set(QStringLiteral("a value far too long for any narrow tile at all"), QStringLiteral("Focus time"));
    EXPECT_EQ(tile.sizeHint().height(), oneLine);
    tile.resize(120, oneLine);
    tile.show();
    EXPECT_FALSE(tile.grab().isNull());
}

} // namespace
