/*
 * Checks the quote tables themselves: fixed counts, typography, a few texts at known positions,
 * and wording that must not appear. Each language has its own set of permitted characters, endings
 * and quotation marks, and the typography test applies it to every text in every category.
 * Positions and equal counts matter because a deck stores positions and not texts, and uses the
 * same position in every language. Failures name a text by category, language and position, so
 * that it can be found in its table.
 */
#include "core/quote_category.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

struct LanguageRules {
    AppLanguage language;
    QString punctuation; // allowed besides letters and the plain space
    QString endings;     // allowed last characters
    // The two marks must be different characters, because pairing is checked by counting each of
    // them.
    QString openQuote;
    QString closeQuote;
};

const QList<LanguageRules> &rules()
{
    // U+201C opens a quotation in English but closes one in German, so the marks cannot be shared
    // between languages. The Persian set has its own comma, semicolon and question mark,
    // guillemets, and U+200C, the invisible non-joiner that keeps parts of one word from
    // connecting. The apostrophe is allowed in English only.
    static const QList<LanguageRules> all{
        {AppLanguage::persian, QStringLiteral(".:\u060C\u061B\u061F\u00AB\u00BB\u200C"), QStringLiteral(".\u061F"),
         QStringLiteral("\u00AB"), QStringLiteral("\u00BB")},
        {AppLanguage::english, QStringLiteral(".,;:?'-\u201C\u201D"), QStringLiteral(".?"), QStringLiteral("\u201C"),
         QStringLiteral("\u201D")},
        {AppLanguage::german, QStringLiteral(".,;:?-\u201E\u201C"), QStringLiteral(".?"), QStringLiteral("\u201E"),
         QStringLiteral("\u201C")},
    };
    return all;
}

// For Persian, most of the Arabic block is accepted and the exceptions are taken out: two letters,
// three punctuation marks and both rows of digits. The punctuation is left to the rules table, so
// that each allowed mark is listed in one place. German adds the umlauts and ß to the English
// letters.
bool isLetterOf(AppLanguage language, char32_t c)
{
    switch (language) {
    case AppLanguage::persian:
        // Persian letters only: the Arabic kaf and yeh look alike but break search and shaping.
        return c >= 0x0621 && c <= 0x06FF && c != 0x0643 && c != 0x064A && c != 0x060C && c != 0x061B && c != 0x061F
               && !(c >= 0x0660 && c <= 0x0669) && !(c >= 0x06F0 && c <= 0x06F9);
    case AppLanguage::english: return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    case AppLanguage::german:
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
               || QStringLiteral("äöüÄÖÜß").contains(QChar(char16_t(c)));
    }
    // Reached only if the value is none of the three languages; no character is then accepted as a
    // letter.
    return false;
}

// Builds the place name used in failure messages. The two strings are filled in by one call and
// the index by a second, so the index lands in the remaining %3.
QString label(QuoteCategory category, AppLanguage language, size_t index)
{
    return QStringLiteral("%1/%2/%3")
        .arg(quoteCategory::rawValue(category), appLanguage::rawValue(language))
        .arg(index);
}

} // namespace

TEST(QuoteTexts, CountsAreFixedAndEqualInEveryLanguage)
{
    // The counts add up to 200 texts in each language, which gives the 600 checked at the end for
    // three languages.
    const QHash<QuoteCategory, qsizetype> expected{{QuoteCategory::urge, 90},
                                                   {QuoteCategory::returning, 40},
                                                   {QuoteCategory::rest, 30},
                                                   {QuoteCategory::exit, 20},
                                                   {QuoteCategory::finish, 20}};
    qsizetype total = 0;
    for (QuoteCategory c : quoteCategory::allCases()) {
        EXPECT_EQ(quoteCategory::count(c), expected.value(c));
        for (AppLanguage l : appLanguage::allCases()) {
            EXPECT_EQ(qsizetype(quoteCategory::sentences(c, l).size()), expected.value(c));
            total += qsizetype(quoteCategory::sentences(c, l).size());
        }
        const QuoteTexts persian = quoteCategory::sentences(c, AppLanguage::persian);
        // Equal addresses show that leaving out the language gives the Persian table itself, not
        // merely a table with equal texts.
        EXPECT_EQ(quoteCategory::sentences(c).data(), persian.data());
    }
    EXPECT_EQ(total, 600);
}

TEST(QuoteTexts, EveryTextFollowsTheTypographyOfItsLanguage)
{
    // Finds the verb prefix, with or without its negating letter, followed by a plain space where
    // U+200C belongs. The start of the text or a space is required in front, so a longer word that
    // merely ends in these letters does not match.
    const QRegularExpression separateMi(QStringLiteral("(^| )ن?می "));
    // Finds plural and comparison endings cut off from their word by a space. The space or
    // punctuation mark required after them keeps longer words that begin with the same letters
    // from matching.
    const QRegularExpression separateSuffix(QStringLiteral(" (ها|های|هایت|تر|ترین)[ .،؛]"));
    int englishClosingQuoteEndings = 0;

    for (QuoteCategory category : quoteCategory::allCases()) {
        for (const LanguageRules &r : rules()) {
            const QuoteTexts texts = quoteCategory::sentences(category, r.language);
            // Created anew for each category and language, so the same text is refused twice
            // within one list but not in two different lists.
            QSet<QString> seen;
            for (size_t i = 0; i < texts.size(); ++i) {
                const QString text = texts[i].toString();
                const QString where = label(category, r.language, i) + QStringLiteral(": ") + text;
                SCOPED_TRACE(where.toStdString());

                // Lengths and characters are checked by code point. The limits of 15 and 86
                // therefore count what the table holds, invisible non-joiners included.
                const QList<uint> points = text.toUcs4();
                EXPECT_GE(points.size(), 15);
                EXPECT_LE(points.size(), 86);
                EXPECT_EQ(text, text.trimmed());
                EXPECT_FALSE(text.contains(QStringLiteral("  ")));
                EXPECT_FALSE(seen.contains(text)) << "duplicate";
                seen.insert(text);

                for (uint c : points) {
                    const bool allowed =
                        c == ' ' || isLetterOf(r.language, c) || r.punctuation.contains(QChar(char16_t(c)));
                    EXPECT_TRUE(allowed) << "character U+" << std::hex << c;
                    EXPECT_FALSE(QChar::isDigit(char32_t(c))) << "digit";
                }

                QString body = text;
                // An English text may end with a full stop inside the closing quotation mark. The
                // mark is cut off so that the full stop is judged as the ending; after any other
                // character the mark stays and the text fails.
                if (r.language == AppLanguage::english && text.endsWith(QStringLiteral(".\u201D"))) {
                    ++englishClosingQuoteEndings;
                    body.chop(1);
                }
                EXPECT_TRUE(r.endings.contains(body.back())) << "ending";
                EXPECT_EQ(text.count(r.openQuote), text.count(r.closeQuote)) << "quotes";
                if (text.contains(r.openQuote)) {
                    // Equal counts alone would accept a closing mark that stands before its
                    // opening one. This compares the first opening mark with the last closing one.
                    EXPECT_LT(text.indexOf(r.openQuote), text.lastIndexOf(r.closeQuote)) << "quotes";
                }

                if (r.language == AppLanguage::persian) {
                    EXPECT_FALSE(separateMi.match(text).hasMatch()) << "prefix written apart";
                    EXPECT_FALSE(separateSuffix.match(text).hasMatch()) << "suffix written apart";
                    // The non-joiner has a purpose only between two letters, so it may be neither
                    // doubled nor placed next to a space. Being invisible, such a slip would
                    // hardly be noticed by reading the text.
                    EXPECT_FALSE(text.contains(QStringLiteral("\u200C\u200C")));
                    EXPECT_FALSE(text.contains(QStringLiteral(" \u200C")));
                    EXPECT_FALSE(text.contains(QStringLiteral("\u200C ")));
                }
            }
        }
    }
    // Exactly one English text uses the ending with a quotation mark. A second one, or the loss of
    // this one, fails here and calls for a look at the exception above.
    EXPECT_EQ(englishClosingQuoteEndings, 1);
}

TEST(QuoteTexts, TheGivenExamplesKeepTheirPositions)
{
    // Positions count from zero and tie a text to its place. Inserting a text in the middle of a
    // list moves all later ones, and a stored deck would then continue with different texts than
    // before.
    struct Example {
        QuoteCategory category;
        AppLanguage language;
        size_t position;
        QString text;
    };
    const Example examples[] = {
        {QuoteCategory::urge, AppLanguage::english, 0,
         QStringLiteral("This urge comes and goes; you don't have to follow it.")},
        {QuoteCategory::urge, AppLanguage::english, 7, QStringLiteral("Write the thought down; it won't get lost.")},
        {QuoteCategory::urge, AppLanguage::english, 33,
         QStringLiteral("You set this lock yourself; your calmer self was thinking of this moment.")},
        {QuoteCategory::returning, AppLanguage::english, 0,
         QStringLiteral("Welcome back. Carry on from where you left off.")},
        {QuoteCategory::returning, AppLanguage::english, 5, QStringLiteral("One breath, and begin.")},
        {QuoteCategory::returning, AppLanguage::english, 32, QStringLiteral("Read your goal once more, and begin.")},
        {QuoteCategory::rest, AppLanguage::english, 0, QStringLiteral("Get up and walk around a little.")},
        {QuoteCategory::rest, AppLanguage::english, 4, QStringLiteral("Rest is part of the work, not a gap in it.")},
        {QuoteCategory::rest, AppLanguage::english, 12, QStringLiteral("No phone; window, water, a few steps.")},
        {QuoteCategory::exit, AppLanguage::english, 0,
         QStringLiteral("If you really need to go, that's okay. Just be sure.")},
        {QuoteCategory::exit, AppLanguage::english, 14,
         QStringLiteral("Write your reason honestly; you're writing it for yourself.")},
        {QuoteCategory::exit, AppLanguage::english, 16,
         QStringLiteral("This wait isn't a punishment; it's giving yourself time.")},
        {QuoteCategory::finish, AppLanguage::english, 0,
         QStringLiteral("It's done. You gave this time to yourself as a gift.")},
        {QuoteCategory::finish, AppLanguage::german, 0,
         QStringLiteral("Geschafft. Diese Zeit hast du dir selbst geschenkt.")},
        {QuoteCategory::finish, AppLanguage::english, 8,
         QStringLiteral("Perfection wasn't needed; you were present, and that was enough.")},
        {QuoteCategory::finish, AppLanguage::english, 19,
         QStringLiteral("Remember this feeling; it makes the next start easier.")},
    };
    for (const Example &e : examples)
        EXPECT_EQ(quoteCategory::sentences(e.category, e.language)[e.position], e.text)
            << label(e.category, e.language, e.position).toStdString();
}

// Wording that reads wrong to a native speaker: a calque, a word with another meaning, a
// term the screens do not use, a possessive the language does not put before body parts.
TEST(QuoteTexts, WordingThatReadsWrongIsAbsent)
{
    // The pattern is a regular expression in UTF-8 and is searched for anywhere in a text unless
    // it is anchored. The reason is printed on failure, so whoever wrote the text learns what to
    // change.
    struct Rule {
        AppLanguage language;
        const char *pattern;
        const char *why;
    };
    // Several patterns are deliberately narrow. "^Kreis " hits the word only at the start of a
    // text, and the lookahead (?!ی) exempts one longer Persian form. The rule about "auf" needs it
    // three times as a separate word, so compounds such as "aufstehen" do not count towards it.
    const Rule ruleTable[] = {
        {AppLanguage::persian, "نه هرگز", "reads as \"no, never\""},
        {AppLanguage::persian, "نوبت", "a work block is a \"دور\" on every screen"},
        {AppLanguage::persian, "(^|\\s)به جای(?!ی)|بجای", "\"به\u200cجای\" is written one way"},
        {AppLanguage::persian, "اضطرار", "not \"an emergency\""},
        {AppLanguage::persian, "شتاب", "speed, not momentum"},
        {AppLanguage::persian, "پشتی", "a cushion, not the chair's back"},
        {AppLanguage::persian, "کار قبلی", "reads as \"your previous job\""},
        {AppLanguage::persian, "سر زدن،", "needs an object"},
        {AppLanguage::persian, "آفرین", "praise for a child"},
        {AppLanguage::persian, "پرصدا|دستش بگیر|به\u200cجای تو نگه", "too literal"},
        {AppLanguage::persian, "^امیدواری", "a calque of \"hoping to find\""},
        {AppLanguage::english, "practis|colour|favour|realis(e|ing|ed)|centre\\b", "the interface spells American"},
        {AppLanguage::german, "kurze Pause vor|kleine Pause|die Pause zwischen",
         "\"Pause\" is the break; pausing is \"Innehalten\""},
        {AppLanguage::german, "Nimm einen langsamen Atemzug", "\"Atme einmal tief durch\""},
        {AppLanguage::german, "\\bauf\\b.*\\bauf\\b.*\\bauf\\b", "one \"auf\" too many"},
        {AppLanguage::german, "in eine Notiz|Zurückkommen wächst", "too literal"},
        {AppLanguage::german, "\\b[Nn]icht nie\\b", "calque"},
        {AppLanguage::german, "schelten", "archaic"},
        {AppLanguage::german, "^Kreis ", "reads as a noun"},
        {AppLanguage::german,
         "\\b(dein|deine|deinen|deinem)\\s+(Gesicht|Hände|Händen|Augen|Schultern|Nacken|Füße|Kiefer|Rücken|Stirn)\\b",
         "German uses the article with body parts"},
    };
    for (const Rule &rule : ruleTable) {
        const QRegularExpression pattern(QString::fromUtf8(rule.pattern));
        // An invalid pattern never matches, so without this check a typing error would let its
        // rule pass on every text.
        ASSERT_TRUE(pattern.isValid()) << rule.pattern;
        for (QuoteCategory category : quoteCategory::allCases()) {
            const QuoteTexts texts = quoteCategory::sentences(category, rule.language);
            for (size_t i = 0; i < texts.size(); ++i) {
                EXPECT_FALSE(pattern.match(texts[i].toString()).hasMatch())
                    << label(category, rule.language, i).toStdString() << ": " << texts[i].toString().toStdString()
                    << " (" << rule.why << ")";
            }
        }
    }
}

// Two quotes that say the same thing in the same words feel canned when they meet.
TEST(QuoteTexts, EarnedRestIsSaidOnlyOnce)
{
    const QRegularExpression earned(QStringLiteral("earned"));
    // Counts texts, not occurrences, over all English categories together. Two uses within one
    // text would still count as one.
    int count = 0;
    for (QuoteCategory category : quoteCategory::allCases())
        for (QStringView text : quoteCategory::sentences(category, AppLanguage::english))
            count += earned.match(text.toString()).hasMatch() ? 1 : 0;
    // The number is exact, so the test fails when a second text uses the word and also when the
    // only one is reworded.
    EXPECT_EQ(count, 1);
}
