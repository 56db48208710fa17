// The string tables: every field in every language, the sentences the functions make, and the
// typography.

#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "core/app_settings.h"
#include "tests/app/app_string_samples.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace stringSamples;

namespace {

// The window system's name is written as it is, also in Persian.
bool hasAsciiDigit(QString s)
{
    // The string comes in by value, so the removal edits a copy and the caller keeps its text. It
    // must run before the scan, or the two digits of "X11" would count. The match is exact and
    // case-sensitive: "X12" would still report its 1.
    s.remove(u"X11"_s);
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            return true;
    // Persian digits are U+06F0 to U+06F9, outside '0' to '9', so a text that uses them ends here,
    // as does an empty one.
    return false;
}

// Judges the two neighbours of a non-joiner in the typography test, where a space, a digit or a
// Latin letter beside it has to fail.
bool isArabicLetter(QChar c)
{
    // The range alone is not enough: it also holds vowel marks (U+064B onwards) and the Arabic
    // digits U+0660 to U+0669, which isLetter() drops. The Persian letters outside the basic
    // Arabic set, such as U+067E, U+06A9 and U+06CC, lie inside it.
    return c.unicode() >= 0x0620 && c.unicode() <= 0x06D3 && c.isLetter();
}

// Letters after which a non-joiner changes nothing: they never join the next letter.
bool isRightJoiningOnly(QChar c)
{
    return QStringView(u"اآأإدذرزژوؤ").contains(c);
}

// True for the invisible characters that steer text direction: the two marks, the embeddings and
// overrides, and the isolates. The non-joiner U+200C is next to the marks in Unicode but is not
// one of them, so Persian spelling passes.
bool hasDirectionControl(const QString &s)
{
    for (QChar c : s) {
        // One UTF-16 unit is enough, since each code point tested below fits in a single unit and
        // no surrogate pair needs decoding.
        const char16_t u = c.unicode();
        if (u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

} // namespace

// Table-driven: each row names a language, calls one function on that language's table and gives
// the whole expected sentence. A change of wording therefore has to be made here as well. The
// counts are picked where grammar changes: English takes the singular for 1 only, so 0 and -1 give
// "0 apps" and "-1 apps", while German has words of its own for "keinmal" and "einmal" and turns
// to digits at "3-mal".
TEST(AppStrings, FormattingFunctionsInAllLanguages)
{
    using Call = std::function<QString(const AppStrings &)>;
    struct Case {
        AppLanguage language;
        // std::function hides the lambda's own type, so rows that capture something, as the
        // endedEarly ones do, fit in one array with rows that capture nothing.
        Call call;
        // Points at a string literal, which lives as long as the program. It must end in a null,
        // because the comparison finds its length that way.
        const char16_t *expected;
    };
    // User text arrives already wrapped in a first-strong isolate (U+2068) and its closing U+2069.
    // The endedEarly rows expect exactly one pair in the result, so the function must neither
    // strip the isolates nor add its own.
    const QString tired = u"\u2068tired\u2069"_s;
    // Rows with a duration show its rounding too: 150 seconds is two and a half minutes and is
    // expected as 3 in all three languages, while 240 is exactly 4. The rows may stand in any
    // order, as each one carries its own language.
    const Case cases[] = {
        {en, [](auto &s) { return s.appCount(0); }, u"0 apps"},
        {en, [](auto &s) { return s.appCount(1); }, u"1 app"},
        {en, [](auto &s) { return s.appCount(12); }, u"12 apps"},
        {en, [](auto &s) { return s.appCount(-1); }, u"-1 apps"},
        {de, [](auto &s) { return s.appCount(1); }, u"1 App"},
        {de, [](auto &s) { return s.appCount(0); }, u"0 Apps"},
        {fa, [](auto &s) { return s.appCount(1); }, u"۱ اپ"},
        {fa, [](auto &s) { return s.appCount(12); }, u"۱۲ اپ"},

        {en, [](auto &s) { return s.appAndSiteCount(1, 1); }, u"1 app and 1 site"},
        {en, [](auto &s) { return s.appAndSiteCount(2, 5); }, u"2 apps and 5 sites"},
        {en, [](auto &s) { return s.appAndSiteCount(1, 0); }, u"1 app and 0 sites"},
        {de, [](auto &s) { return s.appAndSiteCount(1, 2); }, u"1 App und 2 Websites"},
        {de, [](auto &s) { return s.appAndSiteCount(12, 1); }, u"12 Apps und 1 Website"},
        {fa, [](auto &s) { return s.appAndSiteCount(2, 5); }, u"۲ اپ و ۵ سایت"},

        {en, [](auto &s) { return s.segmentAndTotal(u"12 min"_s, u"1 hr 5 min"_s); },
         u"This part: 12 min, whole session: 1 hr 5 min"},
        {de, [](auto &s) { return s.segmentAndTotal(u"12 Min."_s, u"1 Std."_s); },
         u"Diese Runde: noch 12 Min. · Sitzung: noch 1 Std."},
        {fa, [](auto &s) { return s.segmentAndTotal(u"۱۲ دقیقه"_s, u"۱ ساعت"_s); },
         u"این دور: ۱۲ دقیقه مانده · کل جلسه: ۱ ساعت مانده"},

        {en, [](auto &s) { return s.returnedSoFar(1); }, u"You've come back to work once so far."},
        {en, [](auto &s) { return s.returnedSoFar(3); }, u"You've come back to work 3 times so far."},
        {en, [](auto &s) { return s.returnedSoFar(0); }, u"You've come back to work 0 times so far."},
        {de, [](auto &s) { return s.returnedSoFar(0); }, u"Bisher keinmal zur Arbeit zurückgekehrt."},
        {de, [](auto &s) { return s.returnedSoFar(1); }, u"Bisher einmal zur Arbeit zurückgekehrt."},
        {de, [](auto &s) { return s.returnedSoFar(3); }, u"Bisher 3-mal zur Arbeit zurückgekehrt."},
        {fa, [](auto &s) { return s.returnedSoFar(3); }, u"تا اینجا ۳ بار برگشتی سر کار."},

        {en, [](auto &s) { return s.roundsAmount(1); }, u"1 full round"},
        {en, [](auto &s) { return s.roundsAmount(0); }, u"0 full rounds"},
        {en, [](auto &s) { return s.roundsAmount(-1); }, u"-1 full rounds"},
        {de, [](auto &s) { return s.roundsAmount(1); }, u"1 volle Runde"},
        {de, [](auto &s) { return s.roundsAmount(4); }, u"4 volle Runden"},
        {fa, [](auto &s) { return s.roundsAmount(4); }, u"۴ دور کامل"},

        {en, [](auto &s) { return s.focusedAmount(u"25 min"_s); }, u"25 min of focus"},
        {de, [](auto &s) { return s.focusedAmount(u"25 Min."_s); }, u"25 Min. Fokus"},
        {fa, [](auto &s) { return s.focusedAmount(u"۲۵ دقیقه"_s); }, u"۲۵ دقیقه تمرکز"},

        {en, [](auto &s) { return s.returnsAmount(1); }, u"1 return"},
        {en, [](auto &s) { return s.returnsAmount(2); }, u"2 returns"},
        {de, [](auto &s) { return s.returnsAmount(0); }, u"keinmal zurück"},
        {de, [](auto &s) { return s.returnsAmount(1); }, u"einmal zurück"},
        {de, [](auto &s) { return s.returnsAmount(5); }, u"5-mal zurück"},
        {fa, [](auto &s) { return s.returnsAmount(12); }, u"۱۲ برگشت"},

        {en, [](auto &s) { return s.endedEarly(QString()); }, u"Ended early: "},
        {en, [tired](auto &s) { return s.endedEarly(tired); }, u"Ended early: \u2068tired\u2069"},
        {de, [tired](auto &s) { return s.endedEarly(tired); }, u"Vorzeitig beendet: \u2068tired\u2069"},
        {fa, [tired](auto &s) { return s.endedEarly(tired); }, u"زودتر تمام شد: \u2068tired\u2069"},

        {en, [](auto &s) { return s.projectHelp(u"Work"_s, u"2 hr"_s, 1); }, u"Work: 2 hr, 1 session"},
        {en, [](auto &s) { return s.projectHelp(u"Work"_s, u"2 hr"_s, 3); }, u"Work: 2 hr, 3 sessions"},
        {de, [](auto &s) { return s.projectHelp(u"Work"_s, u"2 Std."_s, 1); }, u"Work: 2 Std., 1 Sitzung"},
        {de, [](auto &s) { return s.projectHelp(u"Work"_s, u"2 Std."_s, 2); }, u"Work: 2 Std., 2 Sitzungen"},
        {fa, [](auto &s) { return s.projectHelp(u"کار"_s, u"۲ ساعت"_s, 1); }, u"کار: ۲ ساعت، ۱ جلسه"},

        {en, [](auto &s) { return s.dayTotal(u"1 hr"_s); }, u"Total: 1 hr"},
        {de, [](auto &s) { return s.dayTotal(u"1 Std."_s); }, u"Summe: 1 Std."},
        {fa, [](auto &s) { return s.dayTotal(u"۱ ساعت"_s); }, u"جمع: ۱ ساعت"},

        {en, [](auto &s) { return s.removeItem(u"github.com"_s); }, u"Remove github.com"},
        {de, [](auto &s) { return s.removeItem(u"github.com"_s); }, u"github.com entfernen"},
        {fa, [](auto &s) { return s.removeItem(u"github.com"_s); }, u"حذف github.com"},

        {en, [](auto &s) { return s.checkPermission(u"Chrome"_s); }, u"Check Chrome permission"},
        {de, [](auto &s) { return s.checkPermission(u"Chrome"_s); }, u"Berechtigung für Chrome prüfen"},
        {fa, [](auto &s) { return s.checkPermission(u"Chrome"_s); }, u"بررسی مجوز Chrome"},

        {en, [](auto &s) { return s.escapeHatchWarning(u"Terminal"_s); },
         u"“Terminal” can be used to get around the lock."},
        {de, [](auto &s) { return s.escapeHatchWarning(u"Terminal"_s); },
         u"Mit „Terminal“ lässt sich die Sperre umgehen."},
        {fa, [](auto &s) { return s.escapeHatchWarning(u"Terminal"_s); }, u"با «Terminal» می\u200cشود قفل را دور زد."},

        {en, [](auto &s) { return s.unsupportedBrowserWarning(u"Firefox"_s); },
         u"Sites in “Firefox” aren't controlled: Quenlow's extension can't reach this browser."},
        {de, [](auto &s) { return s.unsupportedBrowserWarning(u"Firefox"_s); },
         u"Websites in „Firefox“ werden nicht kontrolliert: Die Erweiterung von Quenlow erreicht diesen Browser nicht."},
        {fa, [](auto &s) { return s.unsupportedBrowserWarning(u"Firefox"_s); },
         u"سایت\u200cهایی که در «Firefox» باز می\u200cشوند کنترل نمی\u200cشوند، چون افزونه\u200cی Quenlow به این مرورگر نمی\u200cرسد."},

        {en, [](auto &s) { return s.clockAt(u"09:05"_s); }, u"09:05"},
        {de, [](auto &s) { return s.clockAt(u"09:05"_s); }, u"09:05 Uhr"},
        {fa, [](auto &s) { return s.clockAt(u"۰۹:۰۵"_s); }, u"ساعت ۰۹:۰۵"},

        {en, [](auto &s) { return s.timeLeft(u"5 min"_s); }, u"5 min left"},
        {de, [](auto &s) { return s.timeLeft(u"5 Min."_s); }, u"noch 5 Min."},
        {fa, [](auto &s) { return s.timeLeft(u"۵ دقیقه"_s); }, u"۵ دقیقه مانده"},

        {en, [](auto &s) { return s.breakLeft(u"5 min"_s); }, u"Break: 5 min"},
        {de, [](auto &s) { return s.breakLeft(u"5 Min."_s); }, u"Pause: 5 Min."},
        {fa, [](auto &s) { return s.breakLeft(u"۵ دقیقه"_s); }, u"استراحت: ۵ دقیقه"},

        {en, [](auto &s) { return s.canWait(u"YouTube"_s); }, u"“YouTube” can wait for now."},
        {de, [](auto &s) { return s.canWait(u"YouTube"_s); }, u"„YouTube“ kann erst mal warten."},
        {fa, [](auto &s) { return s.canWait(u"YouTube"_s); }, u"فعلاً «YouTube» می\u200cتواند صبر کند."},

        // Together with the duration formatting, as the emergency-exit screen composes it.
        {en, [](auto &s) { return s.endAvailableIn(appLanguage::duration(en, 150)); },
         u"End session becomes available in 3 min"},
        {de, [](auto &s) { return s.endAvailableIn(appLanguage::duration(de, 150)); },
         u"Beenden ist in 3 Min. möglich"},
        {fa, [](auto &s) { return s.endAvailableIn(appLanguage::duration(fa, 150)); },
         u"پایان جلسه تا ۳ دقیقه دیگر فعال می\u200cشود"},

        {en, [](auto &s) { return s.restLeft(appLanguage::duration(en, 240)); }, u"4 min of rest"},
        {de, [](auto &s) { return s.restLeft(appLanguage::duration(de, 240)); }, u"noch 4 Min. Pause"},
        {fa, [](auto &s) { return s.restLeft(appLanguage::duration(fa, 240)); }, u"۴ دقیقه استراحت داری"},

        {en, [](auto &s) { return s.noAutomation(u"Firefox"_s); }, u"Firefox (extension missing)"},
        {de, [](auto &s) { return s.noAutomation(u"Firefox"_s); }, u"Firefox (Erweiterung fehlt)"},
        {fa, [](auto &s) { return s.noAutomation(u"Firefox"_s); }, u"Firefox (افزونه نیست)"},

        // One file and several: the noun and the verb agree with their number.
        {en, [](auto &s) { return s.unsavedAtQuit({u"thoughts.json"_s}, u"/d"_s); },
         u"“thoughts.json” still cannot be saved in this data folder:\n/d\nIf you quit Quenlow now, unsaved changes will be lost. Keep it running so it can try again?"},
        {en, [](auto &s) { return s.unsavedAtQuit({u"a.json"_s, u"b.json"_s}, u"/d"_s); },
         u"“a.json” and “b.json” still cannot be saved in this data folder:\n/d\nIf you quit Quenlow now, unsaved changes will be lost. Keep it running so it can try again?"},
        {en, [](auto &s) { return s.unsavedAtQuit({u"a.json"_s, u"b.json"_s, u"c.json"_s}, u"/d"_s); },
         u"“a.json”, “b.json” and “c.json” still cannot be saved in this data folder:\n/d\nIf you quit Quenlow now, unsaved changes will be lost. Keep it running so it can try again?"},
        {de, [](auto &s) { return s.unsavedAtQuit({u"thoughts.json"_s}, u"/d"_s); },
         u"„thoughts.json“ kann in diesem Datenordner noch immer nicht gespeichert werden:\n/d\nWenn du Quenlow jetzt beendest, gehen die nicht gespeicherten Änderungen verloren. Soll Quenlow weiterlaufen und es erneut versuchen?"},
        {de, [](auto &s) { return s.unsavedAtQuit({u"a.json"_s, u"b.json"_s}, u"/d"_s); },
         u"„a.json“ und „b.json“ können in diesem Datenordner noch immer nicht gespeichert werden:\n/d\nWenn du Quenlow jetzt beendest, gehen die nicht gespeicherten Änderungen verloren. Soll Quenlow weiterlaufen und es erneut versuchen?"},
        {de, [](auto &s) { return s.unsavedAtQuit({u"a.json"_s, u"b.json"_s, u"c.json"_s}, u"/d"_s); },
         u"„a.json“, „b.json“ und „c.json“ können in diesem Datenordner noch immer nicht gespeichert werden:\n/d\nWenn du Quenlow jetzt beendest, gehen die nicht gespeicherten Änderungen verloren. Soll Quenlow weiterlaufen und es erneut versuchen?"},
        {fa, [](auto &s) { return s.unsavedAtQuit({u"thoughts.json"_s}, u"/d"_s); },
         u"پرونده\u200cی «thoughts.json» هنوز در این پوشه\u200cی داده\u200cها ذخیره نمی\u200cشود:\n/d\nاگر Quenlow را ببندی، تغییرهایی که ذخیره نشده\u200cاند از دست می\u200cروند. Quenlow باز بماند تا دوباره تلاش کند؟"},
        // In Persian the last name joins with «و».
        {fa, [](auto &s) { return s.unsavedAtQuit({u"a.json"_s, u"b.json"_s}, u"/d"_s); },
         u"پرونده\u200cهای «a.json» و «b.json» هنوز در این پوشه\u200cی داده\u200cها ذخیره نمی\u200cشوند:\n/d\nاگر Quenlow را ببندی، تغییرهایی که ذخیره نشده\u200cاند از دست می\u200cروند. Quenlow باز بماند تا دوباره تلاش کند؟"},
        {fa, [](auto &s) { return s.unsavedAtQuit({u"a.json"_s, u"b.json"_s, u"c.json"_s}, u"/d"_s); },
         u"پرونده\u200cهای «a.json»، «b.json» و «c.json» هنوز در این پوشه\u200cی داده\u200cها ذخیره نمی\u200cشوند:\n/d\nاگر Quenlow را ببندی، تغییرهایی که ذخیره نشده\u200cاند از دست می\u200cروند. Quenlow باز بماند تا دوباره تلاش کند؟"},
    };
    // Counts from 0 over the whole table, not per language: row 0 is the English appCount(0) and
    // row 6 the first Persian row.
    int row = 0;
    for (const Case &c : cases) {
        // The message is built on each pass, whether or not the row fails, so the increment inside
        // it keeps the number in step with the table.
        SCOPED_TRACE(testing::Message() << "row " << row++ << " (" << languageName(c.language) << ")");
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so one run lists
        // all the wrong sentences.
        EXPECT_EQ(c.call(AppStrings::forLanguage(c.language)), QString::fromUtf16(c.expected));
    }
}

// Walks the plain fields and the sentences made by functions separately, since a field is read
// through a member pointer and a sentence has to be composed first.
TEST(AppStrings, EveryFieldIsFilledInEveryLanguage)
{
    for (AppLanguage language : appLanguage::allCases()) {
        const AppStrings &s = AppStrings::forLanguage(language);
        // Each entry pairs a printable name with a pointer to a member of AppStrings, so one list
        // serves all the languages. A field that is not in the list is not checked by this loop.
        for (const auto &[name, field] : kTextFields) {
            SCOPED_TRACE(testing::Message() << languageName(language) << "." << name);
            // The parentheses are needed: .* binds more loosely than the member call, so without
            // them isEmpty() would be applied to the pointer itself.
            EXPECT_FALSE((s.*field).isEmpty());
        }
        for (const QString &sentence : functionSamples(s, u"d"_s)) {
            SCOPED_TRACE(testing::Message() << languageName(language) << ": " << sentence.toStdString());
            // Trimmed first, so a sentence made of nothing but spaces fails as well.
            EXPECT_FALSE(sentence.trimmed().isEmpty());
        }
    }
}

// Looks for ASCII digits in the Persian table alone. The English and German texts may use them.
TEST(AppStrings, PersianTextsWritePersianDigitsOnly)
{
    const AppStrings &s = AppStrings::persian();
    // A digit typed straight into a field would be missed by any number formatting, so the stored
    // texts are searched as they are.
    for (const auto &[name, field] : kTextFields) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(hasAsciiDigit(s.*field));
    }
    // Durations reach the sentences already in Persian digits; the sentences add none of
    // their own in ASCII, whatever the count.
    for (const QString &sentence : functionSamples(s, appLanguage::duration(fa, 5400))) {
        // toStdString() gives UTF-8, so a failure shows the Persian sentence itself.
        SCOPED_TRACE(sentence.toStdString());
        EXPECT_FALSE(hasAsciiDigit(sentence));
    }
    // The loops above only prove that ASCII digits are absent, which a text with no number at all
    // would also satisfy. These two lines prove that the numbers are there, in Persian digits.
    EXPECT_EQ(s.periodWeek, u"۷ روز"_s);
    EXPECT_EQ(s.periodMonth, u"۳۰ روز"_s);
}

// Gathers the composed sentences and the fields of a language into one list, then applies the
// rules for all languages, followed by the Persian ones.
TEST(AppStrings, TypographyOfTheTables)
{
    for (AppLanguage language : appLanguage::allCases()) {
        const AppStrings &s = AppStrings::forLanguage(language);
        // The duration passed in is a bare letter without marks, quotes or dots, so it cannot
        // itself trip the checks below.
        QStringList texts = functionSamples(s, u"d"_s);
        QStringList names;
        for (const auto &[name, field] : kTextFields) {
            texts << s.*field;
            names << QString::fromLatin1(name);
        }
        for (int i = 0; i < texts.size(); ++i) {
            const QString &t = texts.at(i);
            SCOPED_TRACE(testing::Message() << languageName(language) << ": " << t.toStdString());
            // Marks and isolates belong to the code that places user text, never to the table.
            EXPECT_FALSE(hasDirectionControl(t));
            EXPECT_FALSE(t.contains(u"...")) << "the ellipsis is one character";
            EXPECT_FALSE(t.contains(u'"')) << "straight double quotes";
            if (language != fa) {
                // Guillemets and the non-joiner belong to Persian here. The German sentences quote
                // with „“ and the English ones with “”.
                EXPECT_FALSE(t.contains(u'«') || t.contains(u'\u200c'));
                // The rest of the loop body holds for Persian only, so a check meant for all
                // languages has to stand above this branch.
                continue;
            }
            // Persian letters, not their Arabic look-alikes.
            EXPECT_FALSE(t.contains(QChar(0x064A)) || t.contains(QChar(0x0643)));
            // A non-joiner sits inside a word, after a letter that would otherwise join.
            for (qsizetype k = 0; k < t.size(); ++k) {
                // Each occurrence is examined, not just the first, as a sentence can hold several.
                if (t.at(k) != QChar(0x200C))
                    continue;
                // ASSERT, because the lines below read the characters on both sides: at k = 0 the
                // index k - 1 would be out of range. A failure leaves the whole test, so later
                // texts and languages go unchecked in that run.
                ASSERT_GT(k, 0);
                ASSERT_LT(k + 1, t.size());
                EXPECT_TRUE(isArabicLetter(t.at(k - 1)) && isArabicLetter(t.at(k + 1)));
                // After a letter that never joins the next one, the non-joiner would be invisible
                // and useless, yet it would still make two equal-looking words compare as
                // different.
                EXPECT_FALSE(isRightJoiningOnly(t.at(k - 1)));
            }
        }
    }
    // Spelling that depends on the non-joiner: the verb prefix and the plural suffix.
    const AppStrings &p = AppStrings::persian();
    EXPECT_TRUE(p.writeThoughtHelp.endsWith(u"باز می\u200cشود."_s));
    EXPECT_EQ(p.backToWork, u"برمی\u200cگردم سر کار"_s);
    EXPECT_EQ(p.chooseApps, u"انتخاب اپ\u200cها…"_s);
    EXPECT_EQ(p.sessionsHeading, u"جلسه\u200cها"_s);
    EXPECT_EQ(p.modeDeepDetail, u"جلسه\u200cی طولانی با قفل کامل"_s);
}

// Ties together fields that are stored separately but must read alike, so that a translation
// changed in one place and not in the other is noticed.
TEST(AppStrings, FieldsThatShareTheirTextInEveryLanguage)
{
    for (AppLanguage language : appLanguage::allCases()) {
        SCOPED_TRACE(languageName(language));
        const AppStrings &s = AppStrings::forLanguage(language);
        EXPECT_EQ(s.floatingEndSession, s.endSession);
        EXPECT_EQ(s.phoneCancelPairing, s.cancel);
        EXPECT_EQ(s.timesReturnedToWork, s.timesReturned);
        EXPECT_EQ(s.appName, u"Quenlow"_s);
        // The error text must quote the same example address that the code offers, whatever the
        // language of the sentence around it.
        EXPECT_TRUE(s.badDomain.contains(AppStrings::exampleDomain()));
        for (const QString &t : {s.phoneScanHint, s.phoneNeedsSetup, s.menuOpen, s.menuQuitApp})
            EXPECT_TRUE(t.contains(u"Quenlow"_s)) << t.toStdString();
        // The backdrop names the hot key as the menu does.
        EXPECT_TRUE(s.menuWriteThought.contains(s.thoughtKeyHint)) << s.thoughtKeyHint.toStdString();
        // The window points to the README for setting up a relay and names no environment
        // variable: that stays in the README.
        EXPECT_TRUE(s.phoneNoRelay.contains(u"README"_s));
        for (const auto &[name, field] : kTextFields)
            EXPECT_FALSE((s.*field).contains(u"SORVANEL_"_s)) << name;
    }
    // The loop only shows that the hint and the menu agree with each other; both could name a
    // wrong key. These lines fix the key itself, which German writes with "Strg".
    EXPECT_TRUE(AppStrings::persian().menuWriteThought.contains(u"Ctrl+Alt+T"_s));
    EXPECT_TRUE(AppStrings::english().menuWriteThought.contains(u"Ctrl+Alt+T"_s));
    EXPECT_TRUE(AppStrings::german().menuWriteThought.contains(u"Strg+Alt+T"_s));
    // Persian tells one session from the list of sessions.
    EXPECT_NE(AppStrings::persian().sessionsWord, AppStrings::persian().sessionsHeading);
    EXPECT_EQ(AppStrings::english().badDomain,
              u"That address isn't valid. Write it like "_s + AppStrings::exampleDomain() + u"."_s);
    // Persian separates with its own comma, U+060C, and German with the ASCII one. Both include
    // the space after it, so code that joins a list need not add one.
    EXPECT_EQ(AppStrings::persian().listSeparator, u"، "_s);
    EXPECT_EQ(AppStrings::german().listSeparator, u", "_s);
}

// Switches the shared Appearance through the three languages and checks that current() follows at
// once, with no further step after apply().
TEST(AppStrings, CurrentFollowsTheAppearanceLanguage)
{
    Appearance &appearance = Appearance::shared();
    // Read before the first apply(), since the object is shared by the whole process and the old
    // language could not be found out afterwards.
    const AppLanguage before = appearance.language();
    AppSettings settings;

    settings.language = AppLanguage::english;
    appearance.apply(settings);
    // Compares addresses, not contents: current() must hand out the language's one table by
    // reference. A copy would fail here even with equal texts.
    EXPECT_EQ(&AppStrings::current(), &AppStrings::english());
    // The address alone would not notice two tables swapped at their source, so a known text of
    // the language is checked too.
    EXPECT_EQ(AppStrings::current().startSession, u"Start session"_s);

    settings.language = AppLanguage::german;
    appearance.apply(settings);
    EXPECT_EQ(&AppStrings::current(), &AppStrings::german());
    EXPECT_EQ(AppStrings::current().startSession, u"Sitzung starten"_s);

    settings.language = AppLanguage::persian;
    appearance.apply(settings);
    EXPECT_EQ(&AppStrings::current(), &AppStrings::persian());
    // Goes through a function instead of a field, which shows that number formatting also follows
    // the chosen table: 3 becomes ۳.
    EXPECT_EQ(AppStrings::current().appCount(3), u"۳ اپ"_s);

    // The expectations above do not leave the test when they fail, so this is reached after a
    // mismatch too and later tests in the process get the earlier language back.
    settings.language = before;
    appearance.apply(settings);
}
