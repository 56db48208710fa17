#pragma once

#include "core/app_language.h"

#include <QString>
#include <functional>

// Every fixed text the user sees, in Persian, English and German. A view takes the table of
// the current language each time it draws (AppStrings::current()) and never keeps a text
// across a change of language.
//
// The fields keep one fixed order in all three tables. Sentences built around a number, a
// name or a duration are function fields; numbers are written with the language's digits.
// Text arguments are inserted as they come: a caller that places user text inside a sentence
// wraps it in isolates itself.
struct AppStrings {
    using Count = std::function<QString(qint64)>;
    using TwoCounts = std::function<QString(qint64, qint64)>;
    using OneText = std::function<QString(const QString &)>;
    using TwoTexts = std::function<QString(const QString &, const QString &)>;
    using ProjectLine = std::function<QString(const QString &name, const QString &duration, qint64 sessions)>;

    // The table of Appearance::shared().language(), taken afresh at every use.
    static const AppStrings &current();
    static const AppStrings &forLanguage(AppLanguage language);
    static const AppStrings &persian();
    static const AppStrings &english();
    static const AppStrings &german();

    // The bare domain that badDomain quotes; the site entry field shows it as placeholder.
    static QString exampleDomain();

    QString appName;
    QString startSubtitle;
    QString profilesSubtitle;
    QString thoughtsSubtitle;
    QString statsSubtitle;
    QString settingsSubtitle;
    QString modePomodoroDetail;
    QString modeDeepDetail;
    QString tabStart;
    QString tabProfiles;
    QString tabThoughts;
    QString tabStats;
    QString tabSettings;
    QString createProfileFirst;
    QString startSession;
    QString appsStayOpen;
    // The start page's line while the program's GNOME Shell extension cannot act: waiting for
    // the next login, turned off, failed, an older one running, user extensions off.
    QString shellExtensionLoginLine;
    QString shellExtensionOffLine;
    QString shellExtensionBrokenLine;
    QString shellExtensionOutdatedLine;
    QString shellExtensionsDisabledLine;
    // The start page's line where the program's own windows are native Wayland ones (no
    // XWayland): what sessions lack there.
    QString nativeWaylandLine;
    QString goalHeading;
    QString goalPlaceholder;
    QString profileHeading;
    QString allowedInSession;
    QString modeHeading;
    QString modePomodoro;
    QString modeDeep;
    QString resetTimings;
    QString resetTimingsHelp;
    QString focusLength;
    QString shortBreak;
    QString longBreak;
    QString cycleCount;
    QString totalLength;
    QString breakAfterEvery;
    QString breakLength;
    QString sessionTotal;
    QString noApps;
    Count appCount;
    TwoCounts appAndSiteCount;
    QString stepLess;
    QString stepMore;
    QString thisSessionWork;
    QString restWord;
    TwoTexts segmentAndTotal;
    Count returnedSoFar;
    QString endSession;
    QString newThoughtPlaceholder;
    QString save;
    QString thoughtsHint;
    // The same hint where the desktop holds the hot key.
    QString thoughtsHintKeyTaken;
    QString thoughtsEmpty;
    QString delete_; // "delete" is a keyword
    QString appearanceHeading;
    QString languageLabel;
    QString colorThemeLabel;
    QString themeDusk;
    QString themeDawn;
    QString themeAurora;
    QString displayHeading;
    QString showBackdrop;
    QString showFloatingTimer;
    QString doNotDisturbHeading;
    QString runShortcuts;
    QString shortcutStart;
    QString shortcutEnd;
    QString shortcutHelp;
    QString phoneHeading;
    QString phoneConnect;
    QString phoneScanHint;
    QString phoneWaiting;
    QString phoneCancelPairing;
    QString phoneConnected;
    // A pairing kept from before, with no relay to reach the phone through.
    QString phonePairedNoRelay;
    QString phoneLockToo;
    QString phoneOneWayNote;
    QString phoneDisconnect;
    QString phoneLocking;
    QString phoneLockedNow;
    QString phoneNoAnswer;
    QString phoneReleased;
    QString phoneNeedsSetup;
    QString phoneNoAnswerDetail;
    // Shown in place of the pairing code, and as the paired phone's detail, when no usable
    // relay address is set.
    QString phoneNoRelay;
    QString periodToday;
    QString periodWeek;
    QString periodMonth;
    QString periodAll;
    QString clearStats;
    QString focusTime;
    QString sessionsWord;
    QString completedRoundsLabel;
    Count roundsAmount;
    QString timesReturned;
    QString noSessionsYet;
    QString noSessionsInRange;
    QString focusByProject;
    QString dayByDay;
    QString clearStatsQuestion;
    QString clearStatsDetail;
    QString clearStatsConfirm;
    QString cancel;
    QString statsWereCleared;
    QString restoreStats;
    QString statsClearFailed;
    QString statsRestoreFailed;
    OneText focusedAmount;
    Count returnsAmount;
    QString listSeparator;
    QString sessionsHeading;
    OneText endedEarly;
    ProjectLine projectHelp;
    QString chartDay;
    QString chartFrom;
    QString chartTo;
    QString chartProject;
    QString noSessionThisDay;
    OneText dayTotal;
    QString otherProjects;
    // The empty statistics page's next step: before the first session, and for a period
    // without one.
    QString noSessionsYetNext;
    QString noSessionsInRangeNext;
    QString newProfile;
    QString deleteProfile;
    QString nameLabel;
    QString profileNamePlaceholder;
    QString noAppsChosen;
    OneText removeItem;
    QString chooseApps;
    QString allowedApps;
    QString add;
    QString badDomain;
    QString domainsNote;
    QString browserWithoutSites;
    QString allowedSites;
    QString browserPermissionNote;
    OneText checkPermission;
    QString browserPermission;
    OneText escapeHatchWarning;
    OneText unsupportedBrowserWarning;
    QString permissionChecking;
    QString permissionGranted;
    QString permissionDenied;
    QString permissionNoAnswer;
    // The one step left to the user after a browser check, each naming the browser.
    OneText extensionRestartStep;
    // The browser, then the extension file to open in it.
    TwoTexts extensionFirefoxStep;
    QString extensionUnavailable;
    QString searchApps;
    QString done;
    // The app picker's window title.
    QString appPickerTitle;
    QString thoughtBoxPrompt;
    // The thought hot key as the backdrop's box names it.
    QString thoughtKeyHint;
    // Where the backdrop names the key, when the desktop holds it.
    QString keyTakenByDesktop;
    QString clockLabel;
    QString remainingInSession;
    QString writeThought;
    QString writeThoughtHelp;
    QString writeThoughtHelpNoKey;
    QString floatingEndSession;
    OneText clockAt;
    OneText timeLeft;
    OneText breakLeft;
    QString quickThoughtPlaceholder;
    QString thoughtFieldPrompt;
    QString thoughtFieldExample;
    QString saved;
    QString breathing;
    QString backToWork;
    OneText canWait;
    QString endQuestion;
    QString whyEnd;
    QString reasonPlaceholder;
    QString stayAndContinue;
    OneText endAvailableIn;
    QString reasonTooShort;
    QString breakTime;
    OneText restLeft;
    QString keptThoughts;
    QString backEarly;
    QString thisRoundWork;
    QString startNow;
    QString timesReturnedToWork;
    QString thoughtsKept;
    QString menuOpen;
    QString menuWriteThought;
    QString menuWriteThoughtNoKey;
    QString menuHideTimer;
    QString menuShowTimer;
    QString menuEndSession;
    QString menuQuit;
    QString menuQuitApp;
    QString menuEdit;
    QString menuUndo;
    QString menuCut;
    QString menuCopy;
    QString menuPaste;
    QString menuSelectAll;
    QString menuWindow;
    QString menuClose;
    QString thisApp;
    OneText noAutomation;
    QString waylandNotice;
    // The guard's desktop notification when the program keeps ending right after its start
    // and is started again less often.
    QString keepsEndingAtStartNotice;
    // What the program's GNOME Shell extension lacks, told once each: installed and waiting
    // for the next login, turned off, failed, an older one running, user extensions off.
    QString shellExtensionLoginNotice;
    QString shellExtensionOffNotice;
    QString shellExtensionBrokenNotice;
    QString shellExtensionOutdatedNotice;
    QString shellExtensionsDisabledNotice;
    OneText dataFolderUnusable;
    // A data file that could not be saved (its name, the data folder), one whose
    // unreadable records were left out (its name, the copy of the whole file), and one that
    // could not be read at all (its name, its copy).
    TwoTexts fileNotSaved;
    TwoTexts recordsUnreadable;
    // A parked thought too long for the paired phone.
    QString thoughtStaysHere;
    // The saved session could not be read (the copy of its file).
    OneText sessionUnreadable;
    // Asked at quit when files still cannot be saved (their names, the data folder).
    std::function<QString(const QStringList &files, const QString &folder)> unsavedAtQuit;
    QString keepRunning;
    QString quitAnyway;
    TwoTexts fileUnreadable;
    // How the notices below name their session (its goal, its day), each given as shown, or
    // empty where not known: "the session “Draft” from 3 Mar", else a session.
    std::function<QString(const QString &goal, const QString &date)> namedSession;
    // A session (`namedSession`) ended but its end could not be saved whole, so it is not
    // resumed and may be missing from the stats (what was left of it).
    TwoTexts sessionNotRecorded;
    // A session that ended early is recorded, but none of the reason typed for its end could
    // be kept until then, or only its start.
    QString reasonNotKept;
    QString reasonPartlyKept;
    // A session ended while the data folder could not take its end: it was noted outside it
    // (the note's file), where it lasts, or only until the computer restarts. Or it could be
    // noted nowhere (the data folder), and runs again if the program ends before it can save.
    // Each is given the session (`namedSession`) first.
    TwoTexts sessionEndKeptOutside;
    TwoTexts sessionEndKeptUntilRestart;
    TwoTexts sessionEndNotKept;
};
