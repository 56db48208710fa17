/*
 * Pins down how the quote deck chooses texts. Each category has its own stack of positions, a draw
 * takes the last one, and an empty stack is refilled with a shuffled full cycle that may not open
 * with the position shown last. Tests that need repeatable shuffles pass in a seeded random
 * source, and the helpers look into a deck through its JSON form, where "remaining" holds the
 * stacks and "last" the positions shown last. The JSON tests fix what the reader accepts and what
 * it must preserve, and the final test checks the bounded random pick on its own with scripted
 * words.
 */
#include "core/quote_deck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A deterministic stream of well-mixed words (splitmix64).
class SeededRandom final : public RandomSource {
public:
    // The seed is the whole state, so two sources with the same seed hand out the same words.
    // Several tests rely on this to compare two decks draw by draw.
    explicit SeededRandom(quint64 seed) : state_(seed) {}
    quint64 nextWord() override
    {
        // The state advances by a fixed odd step and wraps around, which is well defined for
        // unsigned numbers. The mixing below works on the copy z, so it does not disturb the
        // sequence of states.
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    quint64 state_;
};

// Hands out the given words in order and counts how many were taken.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(QList<quint64> words) : words_(std::move(words)) {}
    // The index must be valid, so a script needs at least as many words as the code under test
    // will take.
    quint64 nextWord() override { return words_.at(taken++); }
    // Both the index of the next word and the count that the tests read. A count above one shows
    // that a word was rejected.
    qsizetype taken = 0;

private:
    QList<quint64> words_;
};

// Builds a deck in a chosen state through the JSON reader. The check is an EXPECT because ASSERT
// cannot be used in a function that returns a value; after a failed read the failure is recorded
// and the test goes on with the deck.
QuoteDeck deckFrom(const char *json)
{
    QuoteDeck deck;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    EXPECT_TRUE(fromJson(doc.object(), deck)) << json;
    return deck;
}

// A missing name gives an empty object here, so a lookup in the result yields an undefined value
// instead of an error.
QJsonObject member(const QuoteDeck &deck, const char *name)
{
    return toJson(deck).toObject().value(QLatin1String(name)).toObject();
}

// No value means that the category has no key yet, while an empty list means that its cycle is
// used up. Tests depend on the difference, since a fresh deck and a used-up one are not equal.
std::optional<QList<qint64>> remainingOf(const QuoteDeck &deck, QuoteCategory category)
{
    const QJsonValue v = member(deck, "remaining").value(quoteCategory::rawValue(category));
    if (!v.isArray())
        return std::nullopt;
    QList<qint64> out;
    for (const QJsonValue &p : v.toArray())
        out.append(p.toInteger());
    return out;
}

std::optional<qint64> lastOf(const QuoteDeck &deck, QuoteCategory category)
{
    const QJsonValue v = member(deck, "last").value(quoteCategory::rawValue(category));
    // Qt reports every JSON number as a double, whole numbers included, so this only sorts out a
    // missing or non-numeric entry.
    if (!v.isDouble())
        return std::nullopt;
    return v.toInteger();
}

// Turns a drawn text back into its position. This works because the texts within one category and
// language are distinct; with a duplicate, the first match would hide the second. A result of -1
// means that the text is not in the list at all.
qsizetype positionOf(const QString &text, QuoteCategory category, AppLanguage language)
{
    const QuoteTexts texts = quoteCategory::sentences(category, language);
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return qsizetype(i);
    return -1;
}

} // namespace

TEST(QuoteCategory, RawValuesAreExactAndInDeclarationOrder)
{
    // These strings are also the keys of the stored JSON, so changing one would cut existing
    // stacks off from their category.
    const QStringList raws{"urge", "returning", "rest", "exit", "finish"};
    // Equal sizes are required before the loop uses the same index on both lists.
    ASSERT_EQ(quoteCategory::allCases().size(), raws.size());
    for (qsizetype i = 0; i < raws.size(); ++i) {
        const QuoteCategory c = quoteCategory::allCases().at(i);
        EXPECT_EQ(quoteCategory::rawValue(c), raws.at(i));
        EXPECT_EQ(quoteCategory::fromRawValue(raws.at(i)), c);
    }
    for (const char *raw : {"Urge", "URGE", " urge", "urge ", "", "finished"})
        EXPECT_EQ(quoteCategory::fromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
}

TEST(QuoteDeck, FreshDeckDrawsEveryUrgeOnceThenStartsANewCycleWithoutRepeat)
{
    QuoteDeck deck;
    SeededRandom random(7);
    QSet<qsizetype> seen;
    qsizetype previous = -1;
    // Urge has 90 texts. If 90 draws give 90 different positions, none came twice and none was
    // left out.
    for (int i = 0; i < 90; ++i) {
        previous = positionOf(deck.next(QuoteCategory::urge, AppLanguage::english, random), QuoteCategory::urge,
                              AppLanguage::english);
        ASSERT_GE(previous, 0);
        seen.insert(previous);
        EXPECT_EQ(lastOf(deck, QuoteCategory::urge), previous);
    }
    EXPECT_EQ(seen.size(), 90);
    // The key stays with an empty list once the cycle is used up.
    EXPECT_EQ(remainingOf(deck, QuoteCategory::urge), QList<qint64>{});

    // The 91st draw meets an empty stack, refills it with all 90 positions and takes one, which
    // leaves 89.
    const qsizetype first = positionOf(deck.next(QuoteCategory::urge, AppLanguage::english, random),
                                       QuoteCategory::urge, AppLanguage::english);
    // One boundary would pass by chance in 89 of 90 shuffles even without the guard. The next test
    // crosses 199 boundaries with only 20 positions, where about ten repeats would be expected.
    EXPECT_NE(first, previous);
    EXPECT_EQ(remainingOf(deck, QuoteCategory::urge)->size(), 89);
}

TEST(QuoteDeck, ManyCyclesArePermutationsAndNeverRepeatAcrossTheBoundary)
{
    // Exit has the shortest list, so the guard is needed often over many cycles.
    QuoteDeck deck;
    SeededRandom random(2024);
    // Declared outside the cycle loop so that the first draw of a cycle is compared with the last
    // draw of the one before.
    qsizetype previous = -1;
    for (int cycle = 0; cycle < 200; ++cycle) {
        QSet<qsizetype> seen;
        for (int i = 0; i < 20; ++i) {
            const qsizetype p = positionOf(deck.next(QuoteCategory::exit, AppLanguage::german, random),
                                           QuoteCategory::exit, AppLanguage::german);
            ASSERT_NE(p, previous) << "cycle " << cycle << " draw " << i;
            seen.insert(p);
            previous = p;
        }
        ASSERT_EQ(seen.size(), 20) << "cycle " << cycle;
    }
}

TEST(QuoteDeck, GuardMovesTheLastShownPositionToTheEndOfTheNewCycle)
{
    // Without a last entry, see what this random stream shuffles to.
    QuoteDeck reference;
    SeededRandom referenceRandom(99);
    const qsizetype wouldOpen = positionOf(reference.next(QuoteCategory::exit, AppLanguage::english, referenceRandom),
                                           QuoteCategory::exit, AppLanguage::english);
    // The opening position has already been taken off the end, so this is the rest of the shuffled
    // stack. Its first element is the one that would be drawn last.
    const QList<qint64> referenceStack = *remainingOf(reference, QuoteCategory::exit);
    ASSERT_EQ(referenceStack.size(), 19);

    // The same stream, but that position was shown last in the previous cycle.
    const QByteArray json = QStringLiteral(R"({"remaining":{"exit":[]},"last":{"exit":%1}})").arg(wouldOpen).toUtf8();
    QuoteDeck deck = deckFrom(json.constData());
    SeededRandom random(99);
    const qsizetype opened = positionOf(deck.next(QuoteCategory::exit, AppLanguage::english, random),
                                        QuoteCategory::exit, AppLanguage::english);
    // The guard swaps the two ends of the new stack. With five positions shuffled to [2,0,4,1,3]
    // and 3 shown last, the stack becomes [3,0,4,1,2]: 2 opens the cycle and [3,0,4,1] remains.
    // The reference deck would have opened with 3 and kept [2,0,4,1], so the two remainders differ
    // in their first element only.
    EXPECT_EQ(opened, referenceStack.first());
    QList<qint64> expected = referenceStack;
    expected.first() = wouldOpen;
    EXPECT_EQ(remainingOf(deck, QuoteCategory::exit), expected);

    // It is the twentieth draw of the cycle.
    QString text;
    for (int i = 0; i < 19; ++i)
        text = deck.next(QuoteCategory::exit, AppLanguage::english, random);
    EXPECT_EQ(positionOf(text, QuoteCategory::exit, AppLanguage::english), wouldOpen);
}

TEST(QuoteDeck, StoredStacksAreCleanedBeforeTheDraw)
{
    struct Case {
        const char *json;
        QuoteCategory category;
        qint64 drawn;       // -1: any position of a new cycle
        QList<qint64> left; // checked when drawn >= 0
        qsizetype leftCount;
    };
    // Finish has 20 texts, so in [5,200,-1,7] the entries 200 and -1 are dropped, 7 is drawn from
    // the end and 5 is left. Duplicates are kept: [3,3] gives 3 and leaves [3]. If nothing valid
    // remains, as with [25,30] for the 20 exit texts, a new cycle is shuffled and 19 positions are
    // left after the draw.
    const Case cases[] = {
        {R"({"remaining":{"finish":[5,200,-1,7]},"last":{}})", QuoteCategory::finish, 7, {5}, 1},
        {R"({"remaining":{"finish":[3,3]},"last":{}})", QuoteCategory::finish, 3, {3}, 1},
        // A stored stack is drawn in its order; the guard only acts on a new cycle.
        {R"({"remaining":{"finish":[4,9]},"last":{"finish":9}})", QuoteCategory::finish, 9, {4}, 1},
        {R"({"remaining":{"exit":[25,30]},"last":{}})", QuoteCategory::exit, -1, {}, 19},
        {R"({"remaining":{"exit":[-3]},"last":{"exit":-3}})", QuoteCategory::exit, -1, {}, 19},
    };
    for (const Case &c : cases) {
        QuoteDeck deck = deckFrom(c.json);
        SeededRandom random(1);
        const qsizetype p =
            positionOf(deck.next(c.category, AppLanguage::english, random), c.category, AppLanguage::english);
        // A draw leaves a list under the key of its category, even an empty one, so there is a
        // value to dereference.
        const QList<qint64> left = *remainingOf(deck, c.category);
        EXPECT_EQ(left.size(), c.leftCount) << c.json;
        EXPECT_EQ(lastOf(deck, c.category), p) << c.json;
        if (c.drawn >= 0) {
            EXPECT_EQ(p, c.drawn) << c.json;
            EXPECT_EQ(left, c.left) << c.json;
        } else {
            // The order of a new cycle is not fixed here, only its content: the drawn position and
            // the remaining ones together must be every valid position exactly once.
            QSet<qint64> cycle(left.cbegin(), left.cend());
            cycle.insert(p);
            EXPECT_EQ(cycle.size(), quoteCategory::count(c.category)) << c.json;
            for (qint64 q : cycle)
                EXPECT_TRUE(q >= 0 && q < quoteCategory::count(c.category)) << c.json;
        }
    }
}

TEST(QuoteDeck, LastOutsideTheListNeverCausesASwap)
{
    QuoteDeck withStrayLast = deckFrom(R"({"remaining":{},"last":{"rest":99}})");
    QuoteDeck plain;
    // Both decks get the same random words, so any difference could come only from the stored 99.
    // Rest has 30 texts, so no shuffled position can equal it and the guard has nothing to move.
    SeededRandom a(5), b(5);
    EXPECT_EQ(withStrayLast.next(QuoteCategory::rest, AppLanguage::persian, a),
              plain.next(QuoteCategory::rest, AppLanguage::persian, b));
    EXPECT_EQ(remainingOf(withStrayLast, QuoteCategory::rest), remainingOf(plain, QuoteCategory::rest));
}

TEST(QuoteDeck, ALanguageChangeContinuesTheSameStack)
{
    QuoteDeck deck;
    SeededRandom random(11);
    deck.next(QuoteCategory::returning, AppLanguage::english, random);
    // The end of the stack is the next position to be drawn, whichever language is asked for.
    const qint64 nextPosition = remainingOf(deck, QuoteCategory::returning)->last();

    const QString persian = deck.next(QuoteCategory::returning, AppLanguage::persian, random);
    EXPECT_EQ(persian, quoteCategory::sentences(QuoteCategory::returning, AppLanguage::persian)[nextPosition]);
    // Returning has 40 texts: the English draw left 39 and the Persian one 38. A separate stack
    // for each language would still show 39.
    EXPECT_EQ(remainingOf(deck, QuoteCategory::returning)->size(), 38);
}

TEST(QuoteDeck, ADrawTouchesOnlyItsOwnCategory)
{
    // The state mixes a filled stack, an empty one and a key that is no category. The empty exit
    // list must stay empty: it is refilled by a draw of exit, not by a draw of another category.
    const char *json = R"({"remaining":{"urge":[1,2],"custom":[9,8],"exit":[]},)"
                       R"("last":{"urge":3,"custom":4,"finish":0}})";
    QuoteDeck deck = deckFrom(json);
    const QJsonObject before = toJson(deck).toObject();
    SeededRandom random(3);
    deck.next(QuoteCategory::rest, AppLanguage::german, random);

    QJsonObject remaining = member(deck, "remaining");
    QJsonObject last = member(deck, "last");
    // take() also removes the entry, so what is left can be compared with the state before the
    // draw. One of the 30 rest positions has been used, hence 29.
    EXPECT_EQ(remaining.take(QStringLiteral("rest")).toArray().size(), 29);
    EXPECT_TRUE(last.contains(QStringLiteral("rest")));
    last.remove(QStringLiteral("rest"));
    EXPECT_EQ(remaining, before.value(QStringLiteral("remaining")).toObject());
    EXPECT_EQ(last, before.value(QStringLiteral("last")).toObject());
}

TEST(QuoteDeck, TheSameRandomWordsGiveTheSameTexts)
{
    QuoteDeck a, b, c;
    SeededRandom ra(42), rb(42), rc(43);
    QStringList fromA, fromB, fromC;
    for (int i = 0; i < 300; ++i) {
        // The categories take turns on one random stream, 60 draws each. Exit and finish run
        // through three cycles, so refills fall between draws of other categories and the order in
        // which words are consumed is tested too.
        const QuoteCategory category = quoteCategory::allCases().at(i % 5);
        fromA << a.next(category, AppLanguage::english, ra);
        fromB << b.next(category, AppLanguage::english, rb);
        fromC << c.next(category, AppLanguage::english, rc);
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_EQ(a, b);
    // Another seed must lead to other texts, which shows that the deck really uses the source it
    // is given.
    EXPECT_NE(fromA, fromC);
}

TEST(QuoteDeck, SystemRandomDrawsAFullCycle)
{
    QuoteDeck deck;
    QSet<QString> seen;
    // Without a source argument the order cannot be predicted, so the test only asks that the 20
    // draws give 20 different texts.
    for (int i = 0; i < 20; ++i)
        seen.insert(deck.next(QuoteCategory::finish, AppLanguage::german));
    EXPECT_EQ(seen.size(), 20);
}

TEST(QuoteDeck, ADrawHandsOutTheConstantTextWithoutCopying)
{
    // A stack with the single position 0 fixes the draw, so no shuffle is involved and the seed
    // does not matter.
    QuoteDeck deck = deckFrom(R"({"remaining":{"finish":[0]},"last":{}})");
    SeededRandom random(0);
    const QString text = deck.next(QuoteCategory::finish, AppLanguage::german, random);
    EXPECT_EQ(text, QStringLiteral("Geschafft. Diese Zeit hast du dir selbst geschenkt."));
    // Comparing addresses instead of characters shows that the returned string points into the
    // constant table. constData() is needed for this, because it never detaches.
    EXPECT_EQ(text.constData(), quoteCategory::sentences(QuoteCategory::finish, AppLanguage::german)[0].constData());
}

TEST(QuoteDeck, JsonFormRoundTripsMidCycle)
{
    QuoteDeck deck;
    SeededRandom random(8);
    deck.next(QuoteCategory::exit, AppLanguage::english, random);
    deck.next(QuoteCategory::urge, AppLanguage::english, random);

    // The deck goes through real JSON text and not just through the object, so the written form of
    // the numbers is covered as well.
    const QByteArray text = QJsonDocument(toJson(deck).toObject()).toJson(QJsonDocument::Compact);
    QuoteDeck read;
    ASSERT_TRUE(fromJson(QJsonDocument::fromJson(text).object(), read));
    EXPECT_EQ(read, deck);

    // After one draw of exit from an empty deck: 19 positions left, the drawn one not among them.
    const QList<qint64> exitLeft = *remainingOf(read, QuoteCategory::exit);
    EXPECT_EQ(exitLeft.size(), 19);
    EXPECT_FALSE(exitLeft.contains(*lastOf(read, QuoteCategory::exit)));

    // Both continue identically.
    SeededRandom r1(1), r2(1);
    // Exit has 19 positions left, so the 20th of these 25 draws starts a new cycle. Agreement
    // beyond it shows that the last position was restored as well as the stack.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(deck.next(QuoteCategory::exit, AppLanguage::english, r1),
                  read.next(QuoteCategory::exit, AppLanguage::english, r2));
}

TEST(QuoteDeck, JsonReading)
{
    struct Case {
        const char *json;
        bool accepted;
    };
    // Both keys are required and must be objects. Stacks must be arrays of whole numbers and last
    // entries whole numbers; null, text and fractions are refused. Extra top-level keys and
    // unknown categories are accepted, as is any order of the keys.
    const Case cases[] = {
        {R"({"remaining":{},"last":{}})", true},
        {R"( { "last" : { "exit" : 2 } , "remaining" : { "exit" : [ 1 , 0 ] } } )", true},
        {R"({"remaining":{},"last":{},"version":3})", true},
        {R"({"remaining":{"someday":[1,2]},"last":{"someday":5}})", true},
        {R"({"remaining":{"exit":[1]}})", false},
        {R"({"last":{"exit":1}})", false},
        {R"({"remaining":null,"last":{}})", false},
        {R"({"remaining":{},"last":null})", false},
        {R"({"remaining":[],"last":{}})", false},
        {R"({"remaining":{"exit":["1"]},"last":{}})", false},
        {R"({"remaining":{"exit":[1.5]},"last":{}})", false},
        {R"({"remaining":{"exit":[null]},"last":{}})", false},
        {R"({"remaining":{"exit":7},"last":{}})", false},
        {R"({"remaining":{},"last":{"exit":[1]}})", false},
        {R"({"remaining":{},"last":{"exit":"1"}})", false},
        {R"({"remaining":{},"last":{"exit":null}})", false},
    };
    for (const Case &c : cases) {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(c.json));
        // Makes sure that the case is well-formed JSON, so that a refusal below comes from the
        // deck's reader and not from a typing error in the table.
        ASSERT_TRUE(doc.isObject()) << c.json;
        QuoteDeck out;
        EXPECT_EQ(fromJson(doc.object(), out), c.accepted) << c.json;
    }

    // Not an object at all; a rejected read leaves the target as it was.
    QuoteDeck kept = deckFrom(R"({"remaining":{"rest":[1]},"last":{"rest":2}})");
    const QuoteDeck original = kept;
    EXPECT_FALSE(fromJson(QJsonArray{1, 2}, kept));
    EXPECT_FALSE(fromJson(QJsonValue(QStringLiteral("deck")), kept));
    // The "remaining" part is valid here and only "last" is missing. A reader that stored the
    // first part before noticing this would empty the rest stack, and the comparison below would
    // fail.
    EXPECT_FALSE(fromJson(QJsonDocument::fromJson(R"({"remaining":{}})").object(), kept));
    EXPECT_EQ(kept, original);
}

TEST(QuoteDeck, UnknownKeysAreWrittenBackUnchanged)
{
    // The stack is out of order and the last position is negative, so sorting or cleaning of an
    // unknown category would be noticed.
    QuoteDeck deck = deckFrom(R"({"remaining":{"someday":[3,1,4]},"last":{"someday":-2}})");
    SeededRandom random(4);
    deck.next(QuoteCategory::urge, AppLanguage::persian, random);
    EXPECT_EQ(member(deck, "remaining").value(QStringLiteral("someday")).toArray(), (QJsonArray{3, 1, 4}));
    EXPECT_EQ(member(deck, "last").value(QStringLiteral("someday")).toInteger(), -2);
}

TEST(QuoteDeck, EqualityComparesBothMapsInOrder)
{
    EXPECT_EQ(QuoteDeck(), QuoteDeck());
    EXPECT_EQ(deckFrom(R"({"remaining":{"exit":[1,2]},"last":{}})"),
              deckFrom(R"({"remaining":{"exit":[1,2]},"last":{}})"));
    EXPECT_NE(deckFrom(R"({"remaining":{"exit":[1,2]},"last":{}})"),
              deckFrom(R"({"remaining":{"exit":[2,1]},"last":{}})"));
    // An empty list is not the same as no key, so a used-up cycle differs from a deck that was
    // never drawn from.
    EXPECT_NE(deckFrom(R"({"remaining":{"exit":[]},"last":{}})"), QuoteDeck());
    EXPECT_NE(deckFrom(R"({"remaining":{},"last":{"exit":1}})"), QuoteDeck());
}

TEST(RandomPick, MultiplyAndRejectTakesTheHighWord)
{
    struct Case {
        quint64 bound;
        QList<quint64> words;
        quint64 pick;
        qsizetype taken;
    };
    constexpr quint64 max = std::numeric_limits<quint64>::max();
    // The pick is the high 64 bits of word times bound; the word is rejected if the low 64 bits
    // are below 2^64 mod bound. For 90 and 2^63 + 1 the product is 45 * 2^64 + 90, so the pick is
    // 45 and the low part 90 is accepted. For 90 and 2^63 the low part is 0, so a second word is
    // needed. For 3, the word ending in AB gives 2 * 2^64 + 1: pick 2, low part 1, just accepted.
    const Case cases[] = {
        {90, {0x8000000000000001ull}, 45, 1},
        // 2^64 mod 90 is 16: a low word of 0 is rejected.
        {90, {0x8000000000000000ull, 0x8000000000000001ull}, 45, 2},
        {90, {max}, 89, 1},
        {1, {max}, 0, 1},
        // 2^64 mod 3 is 1: a low word of 0 is rejected, 1 is already fair.
        {3, {0, 0x8000000000000000ull}, 1, 2},
        {3, {0xAAAAAAAAAAAAAAABull}, 2, 1},
        // A power of two never rejects.
        {64, {0}, 0, 1},
    };
    for (const Case &c : cases) {
        ScriptedRandom random(c.words);
        EXPECT_EQ(randomPick::below(c.bound, random), c.pick) << c.bound;
        // The count matters as much as the pick: a needless rejection would shift every later draw
        // from the same stream.
        EXPECT_EQ(random.taken, c.taken) << c.bound;
    }
}
