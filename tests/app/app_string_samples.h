/*
 * Gives the tests two ways to reach the texts of an AppStrings table: a list of pointers to its
 * plain fields, and a function that calls its sentence-building members with fixed arguments. A
 * pointer in kTextFields is bound to no table, so the same row reads that field from whichever
 * AppStrings it is applied to, and the name beside it lets a failing check say which field it was.
 * functionSamples works on one table at a time and hands back finished sentences without names.
 * Both lists are kept by hand: a new plain text needs its own row, and a new sentence function its
 * own call.
 */
#pragma once

// The string tables' fields and sample sentences, for the checks that walk every text.

#include "app/ui/app_strings.h"
#include "core/app_language.h"

#include <QString>
#include <QStringList>
#include <utility>

namespace stringSamples {

using namespace Qt::StringLiterals;

// The short names let a test's table of expected texts stay narrow. Being inline constexpr, they
// can be used in constant expressions, and the header can be included in several test sources
// without clashing definitions.
inline constexpr AppLanguage fa = AppLanguage::persian;
// Languages are compared by these values in languageName, so a name here and the label returned
// there have to stay in step.
inline constexpr AppLanguage en = AppLanguage::english;
// This is the one language languageName does not test for; it gets its label by being what remains
// after the other two.
inline constexpr AppLanguage de = AppLanguage::german;

// Turns a language into a short label for messages. The result points to a string literal, which
// lives as long as the program, so a caller may keep the pointer and never frees it.
inline const char *languageName(AppLanguage language)
{
    // The conditionals are tried from left to right: fa matches at once, en fails the first test
    // and matches the second, and de fails both and takes the last branch. That last branch takes
    // every other value too, so a language added to AppLanguage would be labelled "de" until it
    // gets a test of its own here.
    return language == fa ? "fa" : language == en ? "en" : "de";
}

// Every plain text field, by name, so data checks can walk the whole table.
inline const std::pair<const char *, QString AppStrings::*> kTextFields[] = {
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

// Sample outputs of every function field, for the checks that apply to whole sentences.
inline QStringList functionSamples(const AppStrings &s, const QString &durationText)
{
    // Collects the sentences in call order: first those built from a count, one group for each
    // number, then those built from names, paths and durations. The caller supplies durationText,
    // so it can pass a duration already worded for the language of the table s.
    QStringList out;
    // The counts cover the places where wording or number formatting tends to change: nothing,
    // one, two, a larger single digit, two digits, a number long enough for a thousands separator,
    // and one below zero. Every element is written as qint64 because the loop deduces one element
    // type from the braces; a bare 7 among them would be an int and would not compile.
    for (qint64 n : {qint64(0), qint64(1), qint64(2), qint64(7), qint64(12), qint64(1234), qint64(-3)}) {
        // Six calls for each of the seven counts make 42. appAndSiteCount gets n and n + 1, so its
        // two numbers always differ and mixed forms turn up: n = 0 asks for 0 and 1, n = 1 for 1
        // and 2, and n = -3 for -3 and -2. With equal numbers, a sentence that showed one of them
        // twice would look right.
        out << s.appCount(n) << s.appAndSiteCount(n, n + 1) << s.returnedSoFar(n) << s.roundsAmount(n)
            << s.returnsAmount(n) << s.projectHelp(u"P"_s, durationText, n);
    }
    // These take no count, so one call is enough unless the arguments can change the shape of the
    // sentence. unsavedAtQuit is called with one item and then with two, so that both a single
    // name and a joined list are seen. namedSession is called with both parts, then without the
    // first, then with neither, since an empty part may need other words. Where a sentence takes a
    // name and a path, "x" and "/x" differ by the slash, so the two can be told apart in the
    // result.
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
    // The list is returned by value and owns its strings, so it stays valid after the table and
    // durationText are gone. Its entries carry no function name, and a position shifts whenever a
    // count or a call is added before it, so checks should apply to every sentence alike and quote
    // the text itself when one fails, not rely on an index.
    return out;
}

} // namespace stringSamples
