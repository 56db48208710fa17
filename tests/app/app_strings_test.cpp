#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/notice_path.h"
#include "core/app_settings.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr AppLanguage fa = AppLanguage::persian;
constexpr AppLanguage en = AppLanguage::english;
constexpr AppLanguage de = AppLanguage::german;

const char *languageName(AppLanguage language)
{
    return language == fa ? "fa" : language == en ? "en" : "de";
}

// Every plain text field, by name, so data checks can walk the whole table.
const std::pair<const char *, QString AppStrings::*> kTextFields[] = {
    {"appName", &AppStrings::appName},
    {"startSubtitle", &AppStrings::startSubtitle},
    {"profilesSubtitle", &AppStrings::profilesSubtitle},
    {"thoughtsSubtitle", &AppStrings::thoughtsSubtitle},
    {"statsSubtitle", &AppStrings::statsSubtitle},
    {"settingsSubtitle", &AppStrings::settingsSubtitle},
    {"modePomodoroDetail", &AppStrings::modePomodoroDetail},
    {"modeDeepDetail", &AppStrings::modeDeepDetail},
    {"tabStart", &AppStrings::tabStart},
    {"tabProfiles", &AppStrings::tabProfiles},
    {"tabThoughts", &AppStrings::tabThoughts},
    {"tabStats", &AppStrings::tabStats},
    {"tabSettings", &AppStrings::tabSettings},
    {"createProfileFirst", &AppStrings::createProfileFirst},
    {"startSession", &AppStrings::startSession},
    {"appsStayOpen", &AppStrings::appsStayOpen},
    {"shellExtensionLoginLine", &AppStrings::shellExtensionLoginLine},
    {"shellExtensionOffLine", &AppStrings::shellExtensionOffLine},
    {"shellExtensionBrokenLine", &AppStrings::shellExtensionBrokenLine},
    {"shellExtensionOutdatedLine", &AppStrings::shellExtensionOutdatedLine},
    {"shellExtensionsDisabledLine", &AppStrings::shellExtensionsDisabledLine},
    {"goalHeading", &AppStrings::goalHeading},
    {"goalPlaceholder", &AppStrings::goalPlaceholder},
    {"profileHeading", &AppStrings::profileHeading},
    {"allowedInSession", &AppStrings::allowedInSession},
    {"modeHeading", &AppStrings::modeHeading},
    {"modePomodoro", &AppStrings::modePomodoro},
    {"modeDeep", &AppStrings::modeDeep},
    {"resetTimings", &AppStrings::resetTimings},
    {"resetTimingsHelp", &AppStrings::resetTimingsHelp},
    {"focusLength", &AppStrings::focusLength},
    {"shortBreak", &AppStrings::shortBreak},
    {"longBreak", &AppStrings::longBreak},
    {"cycleCount", &AppStrings::cycleCount},
    {"totalLength", &AppStrings::totalLength},
    {"breakAfterEvery", &AppStrings::breakAfterEvery},
    {"breakLength", &AppStrings::breakLength},
    {"sessionTotal", &AppStrings::sessionTotal},
    {"noApps", &AppStrings::noApps},
    {"stepLess", &AppStrings::stepLess},
    {"stepMore", &AppStrings::stepMore},
    {"thisSessionWork", &AppStrings::thisSessionWork},
    {"restWord", &AppStrings::restWord},
    {"endSession", &AppStrings::endSession},
    {"newThoughtPlaceholder", &AppStrings::newThoughtPlaceholder},
    {"save", &AppStrings::save},
    {"thoughtsHint", &AppStrings::thoughtsHint},
    {"thoughtsEmpty", &AppStrings::thoughtsEmpty},
    {"delete", &AppStrings::delete_},
    {"appearanceHeading", &AppStrings::appearanceHeading},
    {"languageLabel", &AppStrings::languageLabel},
    {"colorThemeLabel", &AppStrings::colorThemeLabel},
    {"themeDusk", &AppStrings::themeDusk},
    {"themeDawn", &AppStrings::themeDawn},
    {"themeAurora", &AppStrings::themeAurora},
    {"displayHeading", &AppStrings::displayHeading},
    {"showBackdrop", &AppStrings::showBackdrop},
    {"showFloatingTimer", &AppStrings::showFloatingTimer},
    {"doNotDisturbHeading", &AppStrings::doNotDisturbHeading},
    {"runShortcuts", &AppStrings::runShortcuts},
    {"shortcutStart", &AppStrings::shortcutStart},
    {"shortcutEnd", &AppStrings::shortcutEnd},
    {"shortcutHelp", &AppStrings::shortcutHelp},
    {"phoneHeading", &AppStrings::phoneHeading},
    {"phoneConnect", &AppStrings::phoneConnect},
    {"phoneScanHint", &AppStrings::phoneScanHint},
    {"phoneWaiting", &AppStrings::phoneWaiting},
    {"phoneCancelPairing", &AppStrings::phoneCancelPairing},
    {"phoneConnected", &AppStrings::phoneConnected},
    {"phonePairedNoRelay", &AppStrings::phonePairedNoRelay},
    {"phoneLockToo", &AppStrings::phoneLockToo},
    {"phoneOneWayNote", &AppStrings::phoneOneWayNote},
    {"phoneDisconnect", &AppStrings::phoneDisconnect},
    {"phoneLocking", &AppStrings::phoneLocking},
    {"phoneLockedNow", &AppStrings::phoneLockedNow},
    {"phoneNoAnswer", &AppStrings::phoneNoAnswer},
    {"phoneReleased", &AppStrings::phoneReleased},
    {"phoneNeedsSetup", &AppStrings::phoneNeedsSetup},
    {"phoneNoAnswerDetail", &AppStrings::phoneNoAnswerDetail},
    {"phoneNoRelay", &AppStrings::phoneNoRelay},
    {"periodToday", &AppStrings::periodToday},
    {"periodWeek", &AppStrings::periodWeek},
    {"periodMonth", &AppStrings::periodMonth},
    {"periodAll", &AppStrings::periodAll},
    {"clearStats", &AppStrings::clearStats},
    {"focusTime", &AppStrings::focusTime},
    {"sessionsWord", &AppStrings::sessionsWord},
    {"completedRoundsLabel", &AppStrings::completedRoundsLabel},
    {"timesReturned", &AppStrings::timesReturned},
    {"noSessionsYet", &AppStrings::noSessionsYet},
    {"noSessionsInRange", &AppStrings::noSessionsInRange},
    {"focusByProject", &AppStrings::focusByProject},
    {"dayByDay", &AppStrings::dayByDay},
    {"clearStatsQuestion", &AppStrings::clearStatsQuestion},
    {"clearStatsDetail", &AppStrings::clearStatsDetail},
    {"clearStatsConfirm", &AppStrings::clearStatsConfirm},
    {"cancel", &AppStrings::cancel},
    {"statsWereCleared", &AppStrings::statsWereCleared},
    {"restoreStats", &AppStrings::restoreStats},
    {"listSeparator", &AppStrings::listSeparator},
    {"sessionsHeading", &AppStrings::sessionsHeading},
    {"chartDay", &AppStrings::chartDay},
    {"chartFrom", &AppStrings::chartFrom},
    {"chartTo", &AppStrings::chartTo},
    {"chartProject", &AppStrings::chartProject},
    {"noSessionThisDay", &AppStrings::noSessionThisDay},
    {"otherProjects", &AppStrings::otherProjects},
    {"noSessionsYetNext", &AppStrings::noSessionsYetNext},
    {"noSessionsInRangeNext", &AppStrings::noSessionsInRangeNext},
    {"newProfile", &AppStrings::newProfile},
    {"deleteProfile", &AppStrings::deleteProfile},
    {"nameLabel", &AppStrings::nameLabel},
    {"profileNamePlaceholder", &AppStrings::profileNamePlaceholder},
    {"noAppsChosen", &AppStrings::noAppsChosen},
    {"chooseApps", &AppStrings::chooseApps},
    {"allowedApps", &AppStrings::allowedApps},
    {"add", &AppStrings::add},
    {"badDomain", &AppStrings::badDomain},
    {"domainsNote", &AppStrings::domainsNote},
    {"browserWithoutSites", &AppStrings::browserWithoutSites},
    {"allowedSites", &AppStrings::allowedSites},
    {"browserPermissionNote", &AppStrings::browserPermissionNote},
    {"browserPermission", &AppStrings::browserPermission},
    {"permissionChecking", &AppStrings::permissionChecking},
    {"permissionGranted", &AppStrings::permissionGranted},
    {"permissionDenied", &AppStrings::permissionDenied},
    {"permissionNoAnswer", &AppStrings::permissionNoAnswer},
    {"searchApps", &AppStrings::searchApps},
    {"done", &AppStrings::done},
    {"thoughtsHintKeyTaken", &AppStrings::thoughtsHintKeyTaken},
    {"thoughtBoxPrompt", &AppStrings::thoughtBoxPrompt},
    {"thoughtKeyHint", &AppStrings::thoughtKeyHint},
    {"keyTakenByDesktop", &AppStrings::keyTakenByDesktop},
    {"clockLabel", &AppStrings::clockLabel},
    {"remainingInSession", &AppStrings::remainingInSession},
    {"writeThought", &AppStrings::writeThought},
    {"writeThoughtHelp", &AppStrings::writeThoughtHelp},
    {"writeThoughtHelpNoKey", &AppStrings::writeThoughtHelpNoKey},
    {"floatingEndSession", &AppStrings::floatingEndSession},
    {"quickThoughtPlaceholder", &AppStrings::quickThoughtPlaceholder},
    {"thoughtFieldPrompt", &AppStrings::thoughtFieldPrompt},
    {"thoughtFieldExample", &AppStrings::thoughtFieldExample},
    {"saved", &AppStrings::saved},
    {"breathing", &AppStrings::breathing},
    {"backToWork", &AppStrings::backToWork},
    {"endQuestion", &AppStrings::endQuestion},
    {"whyEnd", &AppStrings::whyEnd},
    {"reasonPlaceholder", &AppStrings::reasonPlaceholder},
    {"stayAndContinue", &AppStrings::stayAndContinue},
    {"reasonTooShort", &AppStrings::reasonTooShort},
    {"breakTime", &AppStrings::breakTime},
    {"keptThoughts", &AppStrings::keptThoughts},
    {"backEarly", &AppStrings::backEarly},
    {"thisRoundWork", &AppStrings::thisRoundWork},
    {"startNow", &AppStrings::startNow},
    {"timesReturnedToWork", &AppStrings::timesReturnedToWork},
    {"thoughtsKept", &AppStrings::thoughtsKept},
    {"menuOpen", &AppStrings::menuOpen},
    {"menuWriteThought", &AppStrings::menuWriteThought},
    {"menuWriteThoughtNoKey", &AppStrings::menuWriteThoughtNoKey},
    {"menuHideTimer", &AppStrings::menuHideTimer},
    {"menuShowTimer", &AppStrings::menuShowTimer},
    {"menuEndSession", &AppStrings::menuEndSession},
    {"menuQuit", &AppStrings::menuQuit},
    {"menuQuitApp", &AppStrings::menuQuitApp},
    {"menuEdit", &AppStrings::menuEdit},
    {"menuUndo", &AppStrings::menuUndo},
    {"menuCut", &AppStrings::menuCut},
    {"menuCopy", &AppStrings::menuCopy},
    {"menuPaste", &AppStrings::menuPaste},
    {"menuSelectAll", &AppStrings::menuSelectAll},
    {"menuWindow", &AppStrings::menuWindow},
    {"menuClose", &AppStrings::menuClose},
    {"thisApp", &AppStrings::thisApp},
    {"waylandNotice", &AppStrings::waylandNotice},
    {"shellExtensionLoginNotice", &AppStrings::shellExtensionLoginNotice},
    {"shellExtensionOffNotice", &AppStrings::shellExtensionOffNotice},
    {"shellExtensionBrokenNotice", &AppStrings::shellExtensionBrokenNotice},
    {"shellExtensionOutdatedNotice", &AppStrings::shellExtensionOutdatedNotice},
    {"shellExtensionsDisabledNotice", &AppStrings::shellExtensionsDisabledNotice},
    {"keepRunning", &AppStrings::keepRunning},
    {"quitAnyway", &AppStrings::quitAnyway},
    {"reasonNotKept", &AppStrings::reasonNotKept},
    {"reasonPartlyKept", &AppStrings::reasonPartlyKept},
};

// The window system's name is written as it is, also in Persian.
bool hasAsciiDigit(QString s)
{
    s.remove(u"X11"_s);
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            return true;
    return false;
}

bool isArabicLetter(QChar c)
{
    return c.unicode() >= 0x0620 && c.unicode() <= 0x06D3 && c.isLetter();
}

// Letters after which a non-joiner changes nothing: they never join the next letter.
bool isRightJoiningOnly(QChar c)
{
    return QStringView(u"اآأإدذرزژوؤ").contains(c);
}

bool hasDirectionControl(const QString &s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

// Sample outputs of every function field, for the checks that apply to whole sentences.
QStringList functionSamples(const AppStrings &s, const QString &durationText)
{
    QStringList out;
    for (qint64 n : {qint64(0), qint64(1), qint64(2), qint64(7), qint64(12), qint64(1234), qint64(-3)}) {
        out << s.appCount(n) << s.appAndSiteCount(n, n + 1) << s.returnedSoFar(n) << s.roundsAmount(n)
            << s.returnsAmount(n) << s.projectHelp(u"P"_s, durationText, n);
    }
    out << s.segmentAndTotal(durationText, durationText) << s.focusedAmount(durationText) << s.endedEarly(u"x"_s)
        << s.dayTotal(durationText) << s.removeItem(u"x"_s) << s.checkPermission(u"x"_s) << s.escapeHatchWarning(u"x"_s)
        << s.unsupportedBrowserWarning(u"x"_s) << s.clockAt(durationText) << s.timeLeft(durationText)
        << s.breakLeft(durationText) << s.canWait(u"x"_s) << s.endAvailableIn(durationText) << s.restLeft(durationText)
        << s.noAutomation(u"x"_s) << s.dataFolderUnusable(u"/x"_s) << s.fileNotSaved(u"x"_s, u"/x"_s)
        << s.recordsUnreadable(u"x"_s, u"/x"_s) << s.unsavedAtQuit({u"x"_s}, u"/x"_s)
        << s.unsavedAtQuit({u"x"_s, u"y"_s}, u"/x"_s) << s.sessionUnreadable(u"/x"_s)
        << s.fileUnreadable(u"x"_s, u"/x"_s) << s.namedSession(u"x"_s, u"y"_s) << s.namedSession(QString(), u"y"_s)
        << s.namedSession(QString(), QString()) << s.sessionNotRecorded(u"x"_s, u"/x"_s)
        << s.sessionEndKeptOutside(u"x"_s, u"/x"_s) << s.sessionEndKeptUntilRestart(u"x"_s, u"/x"_s)
        << s.sessionEndNotKept(u"x"_s, u"/x"_s);
    return out;
}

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

TEST(AppStrings, FormattingFunctionsInAllLanguages)
{
    using Call = std::function<QString(const AppStrings &)>;
    struct Case {
        AppLanguage language;
        Call call;
        const char16_t *expected;
    };
    const QString tired = u"\u2068tired\u2069"_s;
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
         u"Dieser Teil: 12 Min., ganze Sitzung: 1 Std."},
        {fa, [](auto &s) { return s.segmentAndTotal(u"۱۲ دقیقه"_s, u"۱ ساعت"_s); },
         u"این بخش: ۱۲ دقیقه، کل جلسه: ۱ ساعت"},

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
        {de, [](auto &s) { return s.restLeft(appLanguage::duration(de, 240)); }, u"4 Min. Pause"},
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
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << row++ << " (" << languageName(c.language) << ")");
        EXPECT_EQ(c.call(AppStrings::forLanguage(c.language)), QString::fromUtf16(c.expected));
    }
}

TEST(AppStrings, EveryFieldIsFilledInEveryLanguage)
{
    for (AppLanguage language : appLanguage::allCases()) {
        const AppStrings &s = AppStrings::forLanguage(language);
        for (const auto &[name, field] : kTextFields) {
            SCOPED_TRACE(testing::Message() << languageName(language) << "." << name);
            EXPECT_FALSE((s.*field).isEmpty());
        }
        for (const QString &sentence : functionSamples(s, u"d"_s)) {
            SCOPED_TRACE(testing::Message() << languageName(language) << ": " << sentence.toStdString());
            EXPECT_FALSE(sentence.trimmed().isEmpty());
        }
    }
}

TEST(AppStrings, PersianTextsWritePersianDigitsOnly)
{
    const AppStrings &s = AppStrings::persian();
    for (const auto &[name, field] : kTextFields) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(hasAsciiDigit(s.*field));
    }
    // Durations reach the sentences already in Persian digits; the sentences add none of
    // their own in ASCII, whatever the count.
    for (const QString &sentence : functionSamples(s, appLanguage::duration(fa, 5400))) {
        SCOPED_TRACE(sentence.toStdString());
        EXPECT_FALSE(hasAsciiDigit(sentence));
    }
    EXPECT_EQ(s.periodWeek, u"۷ روز"_s);
    EXPECT_EQ(s.periodMonth, u"۳۰ روز"_s);
}

TEST(AppStrings, TypographyOfTheTables)
{
    for (AppLanguage language : appLanguage::allCases()) {
        const AppStrings &s = AppStrings::forLanguage(language);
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
                EXPECT_FALSE(t.contains(u'«') || t.contains(u'\u200c'));
                continue;
            }
            // Persian letters, not their Arabic look-alikes.
            EXPECT_FALSE(t.contains(QChar(0x064A)) || t.contains(QChar(0x0643)));
            // A non-joiner sits inside a word, after a letter that would otherwise join.
            for (qsizetype k = 0; k < t.size(); ++k) {
                if (t.at(k) != QChar(0x200C))
                    continue;
                ASSERT_GT(k, 0);
                ASSERT_LT(k + 1, t.size());
                EXPECT_TRUE(isArabicLetter(t.at(k - 1)) && isArabicLetter(t.at(k + 1)));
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

TEST(AppStrings, FieldsThatShareTheirTextInEveryLanguage)
{
    for (AppLanguage language : appLanguage::allCases()) {
        SCOPED_TRACE(languageName(language));
        const AppStrings &s = AppStrings::forLanguage(language);
        EXPECT_EQ(s.floatingEndSession, s.endSession);
        EXPECT_EQ(s.phoneCancelPairing, s.cancel);
        EXPECT_EQ(s.timesReturnedToWork, s.timesReturned);
        EXPECT_EQ(s.appName, u"Quenlow"_s);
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
    EXPECT_TRUE(AppStrings::persian().menuWriteThought.contains(u"Ctrl+Alt+T"_s));
    EXPECT_TRUE(AppStrings::english().menuWriteThought.contains(u"Ctrl+Alt+T"_s));
    EXPECT_TRUE(AppStrings::german().menuWriteThought.contains(u"Strg+Alt+T"_s));
    // Persian tells one session from the list of sessions.
    EXPECT_NE(AppStrings::persian().sessionsWord, AppStrings::persian().sessionsHeading);
    EXPECT_EQ(AppStrings::english().badDomain,
              u"That address isn't valid. Write it like "_s + AppStrings::exampleDomain() + u"."_s);
    EXPECT_EQ(AppStrings::persian().listSeparator, u"، "_s);
    EXPECT_EQ(AppStrings::german().listSeparator, u", "_s);
}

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
        {de, u"Sperrzeit", "the deep mode is „Tiefe Sperre“"},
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

TEST(AppStrings, CurrentFollowsTheAppearanceLanguage)
{
    Appearance &appearance = Appearance::shared();
    const AppLanguage before = appearance.language();
    AppSettings settings;

    settings.language = AppLanguage::english;
    appearance.apply(settings);
    EXPECT_EQ(&AppStrings::current(), &AppStrings::english());
    EXPECT_EQ(AppStrings::current().startSession, u"Start session"_s);

    settings.language = AppLanguage::german;
    appearance.apply(settings);
    EXPECT_EQ(&AppStrings::current(), &AppStrings::german());
    EXPECT_EQ(AppStrings::current().startSession, u"Sitzung starten"_s);

    settings.language = AppLanguage::persian;
    appearance.apply(settings);
    EXPECT_EQ(&AppStrings::current(), &AppStrings::persian());
    EXPECT_EQ(AppStrings::current().appCount(3), u"۳ اپ"_s);

    settings.language = before;
    appearance.apply(settings);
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
