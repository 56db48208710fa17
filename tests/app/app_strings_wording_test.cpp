// The words the texts use: one word for each thing, the forms each language writes, and
// notices that say what they mean.

#include "app/ui/app_strings.h"
#include "app/ui/notice_path.h"
#include "core/app_settings.h"
#include "tests/app/app_string_samples.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;
using namespace stringSamples;

namespace {

// A German verb's stem: the infinitive without its -en, or its -n after -er and -el.
QString germanStem(const QString &infinitive)
{
    const bool endsInN = infinitive.endsWith(u"ern"_s) || infinitive.endsWith(u"eln"_s);
    return infinitive.chopped(endsInN ? 1 : 2);
}

// The German short imperative of a regular verb: the stem without the ending's e ("legen":
// "leg", "notieren": "notier"), except where written German keeps it: in a verb in -ern
// ("kümmern": "kümmere"), in -eln, whose stem's e goes instead ("sammeln": "sammle"), in -d or -t
// ("warten": "warte") and in m or n after another consonant ("öffnen": "öffne", "rechnen":
// "rechne"; not after l, r, m, n or a lengthening h: "lernen": "lern", "lehnen": "lehn").
QString germanImperative(const QString &infinitive)
{
    const QString stem = germanStem(infinitive);
    if (infinitive.endsWith(u"ern"_s))
        return stem + u'e';
    if (infinitive.endsWith(u"eln"_s))
        return stem.chopped(2) + u"le"_s;
    const auto isVowel = [](QChar c) { return QStringView(u"aeiouäöü").contains(c); };
    const qsizetype n = stem.size();
    const QChar last = stem.back();
    const QChar before = n > 1 ? stem.at(n - 2) : QChar();
    const bool lengthening = before == u'h' && n > 2 && isVowel(stem.at(n - 3));
    const bool afterConsonant =
        before.isLetter() && !isVowel(before) && !QStringView(u"lrmn").contains(before) && !lengthening;
    const bool needsE = last == u'd' || last == u't' || ((last == u'm' || last == u'n') && afterConsonant);
    return needsE ? stem + u'e' : stem;
}

} // namespace

// Each thing has one name in a language, the words a reader of that language uses, and the
// texts that name the hot key have a form for a desktop that holds it.
TEST(AppStrings, OneWordForEachThingAndNoStrayWords)
{
    struct Rule {
        AppLanguage language;
        const char16_t *pattern;
        const char *why;
    };
    const Rule rules[] = {
        {fa, u"ریست", "«بازنشانی»"},
        {fa, u"استراحت بلند", "«استراحت طولانی»"},
        {fa, u"[A-Za-z]*(Accessibility|Do Not Disturb|Shortcut)", "Persian words for these"},
        {fa, u"\u0654", "«پوشه\u200cی», «اجازه\u200cی» as every other text writes them"},
        {de, u"Erlaubnis", "„Berechtigung“"},
        {de, u"Sperrzeit", "the deep mode is „Volle Sperre“"},
        {de, u"(^|\\D)[01]-mal", "„keinmal“, „einmal“"},
        {de, u"kann jetzt warten", "„kann erst mal warten“"},
        {de, u"Kurzbefehl", "the fields hold commands"},
        {en, u"\\b(colour|practis|favour|realis|centre|behaviour)", "American spelling"},
        {en, u"Shortcut", "the fields hold commands"},
    };
    for (const Rule &rule : rules) {
        const QRegularExpression pattern(QString::fromUtf16(rule.pattern));
        ASSERT_TRUE(pattern.isValid()) << rule.why;
        const AppStrings &s = AppStrings::forLanguage(rule.language);
        QStringList texts = functionSamples(s, u"d"_s);
        for (const auto &[name, field] : kTextFields)
            texts << s.*field;
        texts << s.dataFolderUnusable(u"/x"_s);
        for (const QString &text : texts)
            EXPECT_FALSE(pattern.match(text).hasMatch())
                << languageName(rule.language) << ": " << text.toStdString() << " (" << rule.why << ")";
    }
    // The Wayland notice says what is enforced, in every language.
    EXPECT_TRUE(
        AppStrings::persian().waylandNotice.contains(u"جلسه\u200cها فقط روی پنجره\u200cهای X11 اعمال می\u200cشوند"_s));
    EXPECT_EQ(AppStrings::german().noApps, u"keine Apps"_s); // it follows a colon
    EXPECT_EQ(AppStrings::persian().doNotDisturbHeading, u"مزاحم نشوید"_s);
    // The program's own menus write one capitalisation: the first word only. The Edit
    // menu's items are named as the text fields' own context menu names them.
    EXPECT_EQ(AppStrings::english().menuSelectAll, u"Select All"_s);
    for (const QString &menu : {AppStrings::english().menuHideTimer, AppStrings::english().menuEndSession})
        EXPECT_TRUE(menu.mid(1) == menu.mid(1).toLower() || menu.contains(u"Quenlow"_s)) << menu.toStdString();
    for (AppLanguage language : appLanguage::allCases()) {
        SCOPED_TRACE(languageName(language));
        const AppStrings &s = AppStrings::forLanguage(language);
        const QString key = language == de ? u"Strg+Alt+T"_s : u"Ctrl+Alt+T"_s;
        EXPECT_FALSE(s.menuWriteThoughtNoKey.contains(key));
        EXPECT_FALSE(s.writeThoughtHelpNoKey.contains(key));
        EXPECT_TRUE(s.menuWriteThought.startsWith(s.menuWriteThoughtNoKey));
        // Where the desktop holds the key, the hints still name it and say who has it.
        EXPECT_TRUE(s.thoughtsHintKeyTaken.contains(key));
        EXPECT_TRUE(s.keyTakenByDesktop.contains(key));
        // The help gives the two commands that work on GNOME as they are typed, each on a
        // line of its own, so neither is broken into a sentence of the other direction.
        const QStringList helpLines = s.shortcutHelp.split(u'\n');
        EXPECT_TRUE(helpLines.contains(AppSettings().focusOnShortcut)) << s.shortcutHelp.toStdString();
        EXPECT_TRUE(helpLines.contains(AppSettings().focusOffShortcut)) << s.shortcutHelp.toStdString();
    }
}

// Every German text writes the short imperative, and the e where the stem needs it: a verb in
// -er keeps it ("kümmere dich"), so a rule that bans every long form bans correct German.
TEST(AppStrings, GermanImperativesDropTheirEOnlyWhereTheStemAllowsIt)
{
    const std::pair<const char16_t *, const char16_t *> rule[] = {
        {u"legen", u"leg"},     {u"prüfen", u"prüf"},       {u"notieren", u"notier"},  {u"aktivieren", u"aktivier"},
        {u"scannen", u"scann"}, {u"lernen", u"lern"},       {u"kommen", u"komm"},      {u"kümmern", u"kümmere"},
        {u"ändern", u"ändere"}, {u"erinnern", u"erinnere"}, {u"sammeln", u"sammle"},   {u"wechseln", u"wechsle"},
        {u"warten", u"warte"},  {u"starten", u"starte"},    {u"finden", u"finde"},     {u"öffnen", u"öffne"},
        {u"atmen", u"atme"},    {u"rechnen", u"rechne"},    {u"zeichnen", u"zeichne"}, {u"lehnen", u"lehn"},
        {u"wohnen", u"wohn"},
    };
    for (const auto &[infinitive, imperative] : rule)
        EXPECT_EQ(germanImperative(QString::fromUtf16(infinitive)), QString::fromUtf16(imperative));

    // The verbs the texts give orders with. Verbs whose wrong form is a word of its own ("Start",
    // "Wechsel") are left out: the check cannot tell the two apart.
    const char16_t *verbs[] = {u"legen",   u"prüfen",  u"schreiben",  u"drücken", u"notieren",
                               u"tippen",  u"scannen", u"aktivieren", u"setzen",  u"wählen",
                               u"kümmern", u"ändern",  u"erinnern",   u"sammeln", u"öffnen"};
    const AppStrings &s = AppStrings::german();
    QStringList texts = functionSamples(s, u"d"_s);
    for (const auto &[name, field] : kTextFields)
        texts << s.*field;
    for (const char16_t *verb : verbs) {
        const QString right = germanImperative(QString::fromUtf16(verb));
        const QString wrong = right.endsWith(u'e') ? germanStem(QString::fromUtf16(verb)) : right + u'e';
        const QRegularExpression pattern(u"\\b"_s + wrong + u"\\b"_s,
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
        for (const QString &text : texts)
            EXPECT_FALSE(pattern.match(text).hasMatch())
                << text.toStdString() << " (\"" << right.toStdString() << "\")";
    }
    EXPECT_TRUE(s.thoughtFieldPrompt.contains(u"kümmere dich"_s)) << s.thoughtFieldPrompt.toStdString();
}

// Other programs on the computer are "apps" in every text, as the start page and the profiles
// call them, never "applications" or "programs" in one notice and "apps" in the next.
TEST(AppStrings, OtherProgramsAreAppsInEveryText)
{
    const struct {
        const AppStrings &strings;
        QStringList otherWords;
    } languages[] = {
        {AppStrings::persian(), {u"برنامه\u200cها"_s, u"برنامه\u200cهای"_s}},
        {AppStrings::english(), {u"application"_s, u"program"_s}},
        {AppStrings::german(), {u"Programm"_s, u"Anwendung"_s}},
    };
    for (const auto &language : languages) {
        QStringList texts = functionSamples(language.strings, u"5"_s);
        for (const auto &[name, field] : kTextFields)
            texts << language.strings.*field;
        for (const QString &text : std::as_const(texts))
            for (const QString &word : language.otherWords)
                EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << text.toStdString();
    }
}

// A notice about a file starts with a word of its language, not with the file's name: a
// Persian notice that began with «history.json» would be laid out left to right.
TEST(AppStrings, PersianNoticesAboutAFileStartWithAPersianWord)
{
    const AppStrings &s = AppStrings::persian();
    const QString file = u"history.json"_s;
    const QString folder = u"\u2068/home/u/.local/share/Sorvanel\u2069"_s;
    for (const QString &notice :
         {s.fileNotSaved(file, folder), s.recordsUnreadable(file, folder), s.dataFolderUnusable(folder),
          s.fileUnreadable(file, folder), s.unsavedAtQuit({file}, folder), s.sessionUnreadable(folder),
          s.sessionNotRecorded(s.namedSession(file, {}), folder), s.reasonNotKept, s.reasonPartlyKept,
          s.sessionEndKeptOutside(s.namedSession(file, {}), folder),
          s.sessionEndKeptUntilRestart(s.namedSession(file, {}), folder),
          s.sessionEndNotKept(s.namedSession(file, {}), folder)}) {
        SCOPED_TRACE(notice.toStdString());
        ASSERT_FALSE(notice.isEmpty());
        const QChar::Direction first = notice.front().direction();
        EXPECT_TRUE(first == QChar::DirAL || first == QChar::DirR);
    }
    // Each notice about one file names it as a file: «پرونده‌ی «history.json»».
    for (const QString &notice :
         {s.fileNotSaved(file, folder), s.recordsUnreadable(file, folder), s.fileUnreadable(file, folder)})
        EXPECT_TRUE(notice.contains(u"پرونده\u200cی «"_s + file + u'»')) << notice.toStdString();
}

// The program runs on Linux: no text may send the user to another system's keys, computer,
// settings or browsers. Chrome is not among them: it is one of the Linux browsers whose tabs
// the program's extension reads.
TEST(AppStrings, NoTextNamesAnotherPlatform)
{
    const QString foreign[] = {
        u"⌃"_s,
        u"⌥"_s,
        u"⌘"_s,
        u"⇧"_s,
        u"Mac"_s,
        u"macOS"_s,
        u"مک"_s,
        u"System Settings"_s,
        u"Systemeinstellungen"_s,
        u"Automation"_s,
        u"Safari"_s,
        u"Finder"_s,
        u"Shortcuts app"_s,
        u"„Kurzbefehle“"_s,
        u"Set Focus"_s,
        u"Command"_s,
        u"Option"_s,
    };
    // Whole words only: "Mac" must not match inside "Machen", nor "مک" inside "ممکن".
    QList<QRegularExpression> patterns;
    for (const QString &word : foreign)
        patterns << QRegularExpression(u"(^|\\W)"_s + QRegularExpression::escape(word) + u"($|\\W)"_s,
                                       QRegularExpression::UseUnicodePropertiesOption);
    for (AppLanguage language : appLanguage::allCases()) {
        const AppStrings &s = AppStrings::forLanguage(language);
        QStringList texts;
        for (const auto &[name, field] : kTextFields)
            texts << s.*field;
        texts << functionSamples(s, u"d"_s);
        for (const QString &text : texts) {
            for (const QRegularExpression &pattern : patterns) {
                EXPECT_FALSE(pattern.match(text).hasMatch()) << languageName(language) << ": " << text.toStdString()
                                                             << " names " << pattern.pattern().toStdString();
            }
        }
    }
}

// The words a native speaker's read asked for: the browsers the extension cannot reach "can"
// open any site, the sites "opened in" a browser, a session "not taken up again", the
// statistics named before the long clause.
TEST(AppStrings, TheBrowserAndSessionNoticesSayWhatTheyMean)
{
    const AppStrings &faS = AppStrings::persian();
    EXPECT_TRUE(faS.domainsNote.contains(u"مرورگرهای دیگر می\u200cتوانند هر سایتی را باز کنند"_s))
        << faS.domainsNote.toStdString();
    EXPECT_FALSE(faS.domainsNote.contains(u"هر سایتی را باز می\u200cکنند"_s)) << faS.domainsNote.toStdString();
    EXPECT_TRUE(faS.unsupportedBrowserWarning(u"X"_s).startsWith(u"سایت\u200cهایی که در «X» باز می\u200cشوند"_s));
    EXPECT_TRUE(faS.sessionNotRecorded(faS.namedSession({}, {}), u"p"_s).contains(u"از سر گرفته نمی\u200cشود"_s));

    const AppStrings &deS = AppStrings::german();
    EXPECT_TRUE(deS.sessionNotRecorded(deS.namedSession({}, {}), u"p"_s)
                    .contains(u"Die Sitzung wird daher nicht fortgesetzt"_s));
    EXPECT_TRUE(deS.reasonNotKept.contains(u"daher fehlt in der Statistik der Grund, den du"_s));
    EXPECT_TRUE(deS.reasonPartlyKept.contains(u"daher fehlt in der Statistik ein Teil des Grundes, den du"_s));
}

// A path in a notice stands on a line of its own and is never broken after a hyphen: the
// shown path holds a word joiner after each hyphen and reads as the path without them.
TEST(AppStrings, APathInANoticeStandsOnALineOfItsOwn)
{
    const QString path = u"/home/u/.local/share/Sorvanel/active-session.unreadable-20260509T061320Z"_s;
    const QString shown = noticePath(path);
    EXPECT_EQ(QString(shown).remove(QChar(0x2060)), bidi::isolated(path));
    EXPECT_EQ(shown.count(QChar(0x2060)), 2);
    EXPECT_TRUE(shown.contains(u"-\u2060session"_s));
    for (const AppLanguage language : {fa, en, de}) {
        SCOPED_TRACE(languageName(language));
        const AppStrings &s = AppStrings::forLanguage(language);
        for (const QString &notice :
             {s.dataFolderUnusable(shown), s.fileNotSaved(u"x"_s, shown), s.recordsUnreadable(u"x"_s, shown),
              s.sessionUnreadable(shown), s.unsavedAtQuit({u"x"_s}, shown), s.fileUnreadable(u"x"_s, shown),
              s.sessionNotRecorded(u"x"_s, shown), s.sessionEndKeptOutside(u"x"_s, shown),
              s.sessionEndKeptUntilRestart(u"x"_s, shown), s.sessionEndNotKept(u"x"_s, shown)})
            EXPECT_TRUE(notice.split(QLatin1Char('\n')).contains(shown)) << notice.toStdString();
    }
}
