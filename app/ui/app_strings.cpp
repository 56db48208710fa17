/*
 * Builds user-visible texts as three AppStrings tables, one each for Persian, English and German,
 * and hands out the one that belongs to a language. A fixed text is a ready QString, while a text
 * that depends on a count, a name or a path is a function that joins the pieces when it is called.
 * A table is made on the first request for its language and is shared by const reference from then
 * on. current() asks Appearance for the language at each call, so a text read before a language
 * change stays in the old language until read again.
 */
#include "app/ui/app_strings.h"

#include "app/ui/appearance.h"
#include "core/persian.h"

using namespace Qt::StringLiterals;

namespace {

// Plain decimal digits for English and German, Persian digits for Persian; never grouped.
QString latin(qint64 n)
{
    // QString::number() does not look at the default locale, which AppLayout::install() sets to
    // that of the current language. With QLocale the result could carry a group separator: 12345
    // must stay "12345", not "12.345" in German. A negative n keeps its minus sign.
    return QString::number(n);
}
QString farsi(qint64 n)
{
    // The lambdas of the Persian table send their counts through here, so the style of digits is
    // decided in one place. Numbers that are part of a fixed text, such as the 7 and the 30 of
    // periodWeek and periodMonth, do not pass through and are therefore typed as Persian digits in
    // the table itself.
    return persian::number(n);
}

// "keinmal", "einmal", "3-mal": how German counts times.
QString timesDe(qint64 n)
{
    // The result is one word without spaces around it, because the German texts that use it bring
    // their own: returnedSoFar(0) becomes "Bisher keinmal zur Arbeit zurückgekehrt." and
    // returnsAmount(3) becomes "3-mal zurück".
    if (n == 0)
        return u"keinmal"_s;
    // One has to be caught before the general case, which would turn it into "1-mal".
    if (n == 1)
        return u"einmal"_s;
    // What is left is two and more, written with digits. A negative count would also end here and
    // keep its sign, so callers are expected to pass a real count.
    return latin(n) + u"-mal"_s;
}

// A plain zero-terminated UTF-16 array, so it is a constant that needs no constructor to run
// before it can be used. QString::fromUtf16() without a length reads up to the terminating zero.
// The badDomain text of each table and exampleDomain() take the domain from here, so the example
// in the error text and the one handed out separately cannot drift apart. It is an address, not a
// word, and stays the same in the three languages.
const char16_t kExampleDomain[] = u"wikipedia.org";

// Names in quotation marks, one after the other: “a”, “b” and “c”.
QString quotedList(const QStringList &names, QStringView open, QStringView close, QStringView comma, QStringView last)
{
    // An empty list leaves this empty and a single name comes back with just its quotes. The marks
    // and separators are parameters because they differ by language; they are views that are read
    // during the call and not kept, so plain literals can be passed.
    QString out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A separator goes in front of a name, so the first name gets none and nothing has to be
        // cut off at the end. With three names, i = 1 takes `comma` because 2 is not 3, and i = 2
        // takes `last` because 3 equals 3. With two names i = 1 already takes `last`, so no comma
        // appears: “a” and “b”. There is also no comma in front of `last` in a longer list.
        if (i > 0)
            out += i + 1 == names.size() ? last : comma;
        // The quotes enclose each name by itself and the separators stay outside them. Nothing
        // here adds a space, so `comma` and `last` must contain the spaces they need, as in ", "
        // and " and ".
        out += open;
        // The name goes in exactly as given: it is not shortened, and a quotation mark inside it
        // is neither doubled nor replaced.
        out += names[i];
        out += close;
    }
    return out;
}

// The tables keep one text a line, however long.
// clang-format off
// Persian: informal singular, « » around quoted names, the Arabic comma and question mark,
// and the zero-width non-joiner (\u200c) where a prefix or suffix stays apart from its word
// (می‌شود, اپ‌ها). Every number is written in Persian digits.
AppStrings makePersian()
{
    // The initialisers name their fields, and C++ wants them in the order in which AppStrings
    // declares them, so a new text goes to the matching place in each table. Leaving a field out
    // is no error to the language: it just takes its default, and the text would be missing in one
    // language only. The count functions here have no branch for 1, unlike the English and German
    // ones, because a Persian noun stays singular after a number: appCount(1) and appCount(5) end
    // in the same word.
    return AppStrings{
        .appName = u"Quenlow"_s,
        .startSubtitle = u"امروز روی چه چیزی تمرکز می\u200cکنی؟"_s,
        .profilesSubtitle = u"برای هر نوع کار مشخص کن کدام اپ\u200cها و سایت\u200cها مجازند."_s,
        .thoughtsSubtitle = u"فکرهایی که وسط کار به سرت می\u200cزنند، اینجا در امان می\u200cمانند تا وقتش برسد."_s,
        .statsSubtitle = u"زمانی که به خودت داده\u200cای."_s,
        .settingsSubtitle = u"ظاهر اپ و اتصال به گوشی\u200cات."_s,
        .modePomodoroDetail = u"دورهای کوتاه با استراحت"_s,
        .modeDeepDetail = u"جلسه\u200cی طولانی با قفل کامل"_s,
        .tabStart = u"شروع"_s,
        .tabProfiles = u"پروفایل\u200cها"_s,
        .tabThoughts = u"فکرها"_s,
        .tabStats = u"آمار"_s,
        .tabSettings = u"تنظیمات"_s,
        .createProfileFirst = u"اول یک پروفایل بساز."_s,
        .startSession = u"شروع جلسه"_s,
        .appsStayOpen = u"اپ\u200cهای باز بسته نمی\u200cشوند، فقط پنهان می\u200cشوند؛ پس کار ذخیره\u200cنشده\u200cات از دست نمی\u200cرود."_s,
        .shellExtensionLoginLine = u"جلسه\u200cها هنوز نمی\u200cتوانند پنجره\u200cهای اپ\u200cهای دیگر را پنهان کنند: GNOME افزونه\u200cی Quenlow را در ورود بعدی بار می\u200cکند. یک بار از حساب خارج شو و دوباره وارد شو."_s,
        .shellExtensionOffLine = u"جلسه\u200cها نمی\u200cتوانند پنجره\u200cهای اپ\u200cهای دیگر را پنهان کنند: افزونه\u200cی GNOME Shell برنامه\u200cی Quenlow خاموش است. آن را در اپ «Extensions» روشن کن."_s,
        .shellExtensionBrokenLine = u"جلسه\u200cها نمی\u200cتوانند پنجره\u200cهای اپ\u200cهای دیگر را پنهان کنند: افزونه\u200cی GNOME Shell برنامه\u200cی Quenlow اجرا نشد. از حساب خارج شو و دوباره وارد شو."_s,
        .shellExtensionOutdatedLine = u"نسخه\u200cی قدیمی\u200cتری از افزونه\u200cی GNOME Shell برنامه\u200cی Quenlow در حال اجراست، پس شاید جلسه\u200cها درست اعمال نشوند. از حساب خارج شو و دوباره وارد شو تا نسخه\u200cی تازه بار شود."_s,
        .shellExtensionsDisabledLine = u"جلسه\u200cها نمی\u200cتوانند پنجره\u200cهای اپ\u200cهای دیگر را پنهان کنند: افزونه\u200cهای کاربر در GNOME خاموش\u200cاند. آن\u200cها را در اپ «Extensions» روشن کن."_s,
        .nativeWaylandLine = u"بدون XWayland جلسه\u200cها کامل اعمال نمی\u200cشوند: پرده\u200cها شاید بالای پنجره\u200cهای دیگر نمانند یا صفحه\u200cکلید را نگه ندارند، و پنل\u200cهای Quenlow نه جای خود را انتخاب می\u200cکنند و نه بالای پنجره\u200cهای دیگر می\u200cمانند. XWayland را نصب کن و Quenlow را دوباره باز کن."_s,
        .goalHeading = u"هدف این جلسه (اختیاری)"_s,
        .goalPlaceholder = u"دقیقاً می\u200cخواهی چه چیزی را تمام کنی؟"_s,
        .profileHeading = u"پروفایل"_s,
        .allowedInSession = u"مجاز در این جلسه"_s,
        .modeHeading = u"حالت"_s,
        .modePomodoro = u"پومودورو"_s,
        .modeDeep = u"قفل عمیق"_s,
        .resetTimings = u"بازنشانی زمان\u200cها"_s,
        .resetTimingsHelp = u"زمان\u200cهای پومودورو و قفل عمیق همین پروفایل به مقدار اولیه برمی\u200cگردند. اپ\u200cها، سایت\u200cها و بقیه\u200cی تنظیمات تغییری نمی\u200cکنند."_s,
        .focusLength = u"تمرکز"_s,
        .shortBreak = u"استراحت کوتاه"_s,
        .longBreak = u"استراحت طولانی"_s,
        .cycleCount = u"تعداد دور"_s,
        .totalLength = u"مدت کل"_s,
        .breakAfterEvery = u"استراحت بعد از هر"_s,
        .breakLength = u"طول استراحت"_s,
        .sessionTotal = u"کل جلسه"_s,
        .noApps = u"هیچ اپی"_s,
        .appCount = [](qint64 n) { return farsi(n) + u" اپ"_s; },
        .appAndSiteCount = [](qint64 apps, qint64 sites) { return farsi(apps) + u" اپ و "_s + farsi(sites) + u" سایت"_s; },
        .stepLess = u"کمتر"_s,
        .stepMore = u"بیشتر"_s,
        .thisSessionWork = u"هدف این جلسه"_s,
        .restWord = u"استراحت"_s,
        .segmentAndTotal = [](const QString &a, const QString &b) { return u"این دور: "_s + a + u" مانده · کل جلسه: "_s + b + u" مانده"_s; },
        .returnedSoFar = [](qint64 n) { return u"تا اینجا "_s + farsi(n) + u" بار برگشتی سر کار."_s; },
        .endSession = u"پایان جلسه"_s,
        .newThoughtPlaceholder = u"فکر تازه\u200cای داری؟"_s,
        .save = u"ذخیره"_s,
        .thoughtsHint = u"در جلسه، فکرهایت را با دکمه\u200cی «نوشتن فکر» روی تایمر شناور یا از هر جای کامپیوتر با کلیدهای Ctrl+Alt+T بنویس."_s,
        .thoughtsHintKeyTaken = u"در جلسه، فکرهایت را با دکمه\u200cی «نوشتن فکر» روی تایمر شناور بنویس. کلیدهای Ctrl+Alt+T را خود دسکتاپ به کار می\u200cبرد."_s,
        .thoughtsEmpty = u"هنوز چیزی اینجا نیست. فکرهایی که وسط کار می\u200cآیند، اینجا جمع می\u200cشوند."_s,
        .delete_ = u"حذف"_s,
        .appearanceHeading = u"زبان و رنگ"_s,
        .languageLabel = u"زبان"_s,
        .colorThemeLabel = u"تم رنگی"_s,
        .themeDusk = u"غروب"_s,
        .themeDawn = u"سپیده\u200cدم"_s,
        .themeAurora = u"شفق قطبی"_s,
        .displayHeading = u"نمایش"_s,
        .showBackdrop = u"در طول کار، به\u200cجای دسکتاپ جمله\u200cها را نشان بده"_s,
        .showFloatingTimer = u"تایمر شناور را در طول جلسه نشان بده"_s,
        .doNotDisturbHeading = u"مزاحم نشوید"_s,
        .runShortcuts = u"در شروع و پایان جلسه، یک فرمان اجرا کن"_s,
        .shortcutStart = u"فرمان شروع"_s,
        .shortcutEnd = u"فرمان پایان"_s,
        .shortcutHelp = u"هر فرمان مستقیم و بدون شل اجرا می\u200cشود. در GNOME، این فرمان حالت «مزاحم نشوید» را روشن می\u200cکند:\ngsettings set org.gnome.desktop.notifications show-banners false\nو همین فرمان با true آن را خاموش می\u200cکند:\ngsettings set org.gnome.desktop.notifications show-banners true\nدسکتاپ\u200cهای دیگر فرمان\u200cهای خودشان را دارند."_s,
        .phoneHeading = u"گوشی"_s,
        .phoneConnect = u"وصل کردن گوشی"_s,
        .phoneScanHint = u"در اپ Quenlow روی گوشی، از تنظیمات «وصل شدن به کامپیوتر» را بزن و این کد را اسکن کن."_s,
        .phoneWaiting = u"منتظر گوشی…"_s,
        .phoneCancelPairing = u"لغو"_s,
        .phoneConnected = u"گوشی وصل است ✓"_s,
        .phonePairedNoRelay = u"گوشی جفت شده، ولی در دسترس نیست"_s,
        .phoneLockToo = u"وقتی جلسه\u200cای روی این کامپیوتر شروع می\u200cشود، گوشی هم قفل شود"_s,
        .phoneOneWayNote = u"این اتصال یک\u200cطرفه است: جلسه\u200cای که روی گوشی شروع کنی، کامپیوتر را قفل نمی\u200cکند."_s,
        .phoneDisconnect = u"قطع اتصال گوشی"_s,
        .phoneLocking = u"گوشی: در حال قفل شدن…"_s,
        .phoneLockedNow = u"گوشی: قفل شد ✓"_s,
        .phoneNoAnswer = u"گوشی: جوابی نیامد"_s,
        .phoneReleased = u"گوشی: زودتر آزاد شد"_s,
        .phoneNeedsSetup = u"گوشی قفل نشد: در اپ Quenlow روی گوشی، از تنظیمات مجوز دسترس\u200cپذیری را روشن کن."_s,
        .phoneNoAnswerDetail = u"گوشی جواب نداد و شاید قفل نشده باشد. اتصال اینترنتش را بررسی کن."_s,
        .phoneNoRelay = u"روی این کامپیوتر هیچ رله\u200cای راه\u200cاندازی نشده، برای همین هنوز هیچ گوشی\u200cای نمی\u200cتواند وصل شود. راه راه\u200cاندازی\u200cاش در فایل README همراه Quenlow آمده است."_s,
        .periodToday = u"امروز"_s,
        .periodWeek = u"۷ روز"_s,
        .periodMonth = u"۳۰ روز"_s,
        .periodAll = u"همه"_s,
        .clearStats = u"پاک کردن آمار"_s,
        .focusTime = u"زمان تمرکز"_s,
        .sessionsWord = u"جلسه"_s,
        .completedRoundsLabel = u"دورهای کامل"_s,
        .roundsAmount = [](qint64 n) { return farsi(n) + u" دور کامل"_s; },
        .timesReturned = u"دفعه\u200cهای برگشت به کار"_s,
        .noSessionsYet = u"هنوز هیچ جلسه\u200cای ثبت نشده."_s,
        .noSessionsInRange = u"در این بازه جلسه\u200cای نیست."_s,
        .focusByProject = u"زمان تمرکز به تفکیک پروفایل"_s,
        .dayByDay = u"روزانه"_s,
        .clearStatsQuestion = u"همه\u200cی آمار پاک شود؟"_s,
        .clearStatsDetail = u"همه\u200cی جلسه\u200cهای ثبت\u200cشده حذف می\u200cشوند. فکرها و پروفایل\u200cهایت می\u200cمانند و تا دفعه\u200cی بعد که آمار را پاک کنی، می\u200cتوانی آن را برگردانی."_s,
        .clearStatsConfirm = u"بله، پاک کن"_s,
        .cancel = u"لغو"_s,
        .statsWereCleared = u"آمار قبلی\u200cات پاک شد."_s,
        .restoreStats = u"برگرداندن آمار"_s,
        .statsClearFailed = u"آمار پاک نشد: ذخیره\u200cی پرونده\u200cها ممکن نبود."_s,
        .statsRestoreFailed = u"آمار قبلی برنگشت: ذخیره\u200cی پرونده\u200cها ممکن نبود."_s,
        .focusedAmount = [](const QString &a) { return a + u" تمرکز"_s; },
        .returnsAmount = [](qint64 n) { return farsi(n) + u" برگشت"_s; },
        .listSeparator = u"، "_s,
        .sessionsHeading = u"جلسه\u200cها"_s,
        .endedEarly = [](const QString &a) { return u"زودتر تمام شد: "_s + a; },
        .projectHelp = [](const QString &a, const QString &b, qint64 n) { return a + u": "_s + b + u"، "_s + farsi(n) + u" جلسه"_s; },
        .chartDay = u"روز"_s,
        .chartFrom = u"از"_s,
        .chartTo = u"تا"_s,
        .chartProject = u"پروژه"_s,
        .noSessionThisDay = u"جلسه\u200cای نبود"_s,
        .dayTotal = [](const QString &a) { return u"جمع: "_s + a; },
        .otherProjects = u"بقیه"_s,
        .noSessionsYetNext = u"از زبانه\u200cی «شروع» یک جلسه شروع کن؛ زمان تمرکزت اینجا نشان داده می\u200cشود."_s,
        .noSessionsInRangeNext = u"برای دیدن جلسه\u200cهای قبلی، بازه\u200cی بلندتری را از بالا انتخاب کن."_s,
        .newProfile = u"پروفایل تازه"_s,
        .deleteProfile = u"حذف این پروفایل"_s,
        .nameLabel = u"نام"_s,
        .profileNamePlaceholder = u"نام پروفایل"_s,
        .noAppsChosen = u"هیچ اپی انتخاب نشده. این برای درس خواندن با کتاب یا کاغذ مناسب است."_s,
        .removeItem = [](const QString &a) { return u"حذف "_s + a; },
        .chooseApps = u"انتخاب اپ\u200cها…"_s,
        .allowedApps = u"اپ\u200cهای مجاز"_s,
        .add = u"افزودن"_s,
        .badDomain = u"این آدرس درست نیست. مثل "_s + QString::fromUtf16(kExampleDomain) + u" بنویس."_s,
        .domainsNote = u"زیردامنه\u200cها هم مجازند. در Chromium، Chrome، Brave، Vivaldi، Edge و Firefox افزونه\u200cی Quenlow هر سایت دیگری را خالی می\u200cکند؛ مرورگرهای دیگر می\u200cتوانند هر سایتی را باز کنند."_s,
        .browserWithoutSites = u"یک مرورگر مجاز است ولی هیچ سایتی مجاز نیست، پس هر سایتی که باز کند خالی می\u200cشود."_s,
        .allowedSites = u"سایت\u200cهای مجاز"_s,
        .browserPermissionNote = u"Quenlow زبانه\u200cها را با افزونه\u200cی مرورگر خودش می\u200cخواند و خالی می\u200cکند. بررسی، افزونه را هر جا بتواند راه می\u200cاندازد و تنها کاری را که با توست می\u200cگوید. پنجره\u200cهای خصوصی فقط وقتی دیده می\u200cشوند که افزونه را در آن\u200cها مجاز کنی."_s,
        .checkPermission = [](const QString &a) { return u"بررسی مجوز "_s + a; },
        .browserPermission = u"مجوز مرورگر"_s,
        .escapeHatchWarning = [](const QString &a) { return u"با «"_s + a + u"» می\u200cشود قفل را دور زد."_s; },
        .unsupportedBrowserWarning = [](const QString &a) {
            // This is the opposite case to browserWithoutSites. That text warns that every site
            // the browser opens will be blanked; this one warns that sites in `a` are not
            // controlled, because the extension does not reach that browser. Using one in place of
            // the other would tell the user about a lock that is not there, or hide one that is.
            return u"سایت\u200cهایی که در «"_s + a + u"» باز می\u200cشوند کنترل نمی\u200cشوند، چون افزونه\u200cی Quenlow به این مرورگر نمی\u200cرسد."_s;
        },
        .permissionChecking = u"در حال بررسی… چند لحظه صبر کن."_s,
        .permissionGranted = u"افزونه وصل است ✓"_s,
        .permissionDenied = u"افزونه در این مرورگر حذف یا خاموش شده. دوباره اضافه\u200cاش کن؛ تا آن وقت این مرورگر در جلسه\u200cها بسته است."_s,
        .permissionNoAnswer = u"افزونه جواب نداد."_s,
        .extensionRestartStep = [](const QString &a) {
            // `a` goes in twice, first as the program that was given the extension and then as the
            // one to close and open again. The sentence follows the order of the steps, with the
            // new check last, since the text expects the extension to work only after the restart.
            return u"Quenlow افزونه\u200cاش را به «"_s + a + u"» اضافه کرد. «"_s + a + u"» را ببند و دوباره باز کن، بعد یک بار دیگر بررسی کن."_s;
        },
        .extensionFirefoxStep = [](const QString &a, const QString &b) {
            // The pieces come in the order `a`, `b`, `a`: `a` is the browser and `b` is what has
            // to be opened in it. Both are strings, so exchanging them still compiles and gives a
            // wrong instruction. `b` stands without quotation marks, unlike `a`. about:config and
            // the name of the setting are typed by the user letter for letter, so they stay
            // untranslated and unchanged.
            return u"«"_s + a + u"» افزونه\u200cی Quenlow را فقط وقتی می\u200cپذیرد که افزونه\u200cهای امضانشده را مجاز کنی: در about:config مقدار xpinstall.signatures.required را false کن، بعد "_s + b + u" را در «"_s + a + u"» باز کن و افزونه را اضافه کن. سپس دوباره بررسی کن."_s;
        },
        .extensionUnavailable = u"افزونه\u200cی مرورگر Quenlow در این نصب نیست."_s,
        .searchApps = u"جست\u200cوجوی اپ\u200cها"_s,
        .done = u"تأیید"_s,
        .appPickerTitle = u"انتخاب اپ\u200cها"_s,
        .thoughtBoxPrompt = u"فکری داری؟ اینجا بنویسش"_s,
        .thoughtKeyHint = u"Ctrl+Alt+T"_s,
        .keyTakenByDesktop = u"Ctrl+Alt+T در اختیار دسکتاپ است"_s,
        .clockLabel = u"ساعت"_s,
        .remainingInSession = u"باقی\u200cمانده\u200cی جلسه"_s,
        .writeThought = u"نوشتن فکر"_s,
        .writeThoughtHelp = u"هر فکری آمد اینجا بنویس. از هر جای کامپیوتر هم با Ctrl+Alt+T باز می\u200cشود."_s,
        .writeThoughtHelpNoKey = u"هر فکری آمد اینجا بنویس."_s,
        .floatingEndSession = u"پایان جلسه"_s,
        .clockAt = [](const QString &a) { return u"ساعت "_s + a; },
        .timeLeft = [](const QString &a) { return a + u" مانده"_s; },
        .breakLeft = [](const QString &a) { return u"استراحت: "_s + a; },
        .quickThoughtPlaceholder = u"چه فکری؟ بنویس و Enter را بزن"_s,
        .thoughtFieldPrompt = u"فکری داری؟ اینجا بگذارش و در استراحت سراغش برو."_s,
        .thoughtFieldExample = u"مثلاً: پیام دادن به یک دوست"_s,
        .saved = u"ذخیره شد"_s,
        .breathing = u"یک نفس آرام…"_s,
        .backToWork = u"برمی\u200cگردم سر کار"_s,
        .canWait = [](const QString &a) { return u"فعلاً «"_s + a + u"» می\u200cتواند صبر کند."_s; },
        .endQuestion = u"می\u200cخواهی جلسه را تمام کنی؟"_s,
        .whyEnd = u"چرا باید همین حالا تمام شود؟"_s,
        .reasonPlaceholder = u"چند کلمه برای خودت بنویس"_s,
        .stayAndContinue = u"می\u200cمانم و ادامه می\u200cدهم"_s,
        .endAvailableIn = [](const QString &a) { return u"پایان جلسه تا "_s + a + u" دیگر فعال می\u200cشود"_s; },
        .reasonTooShort = u"برای تمام کردن جلسه، دلیلت را کمی کامل\u200cتر بنویس"_s,
        .breakTime = u"وقت استراحت"_s,
        .restLeft = [](const QString &a) { return a + u" استراحت داری"_s; },
        .keptThoughts = u"فکرهایی که نگه داشتی"_s,
        .backEarly = u"زودتر برمی\u200cگردم سر کار"_s,
        .thisRoundWork = u"کار این دور"_s,
        .startNow = u"شروع کنیم"_s,
        .timesReturnedToWork = u"دفعه\u200cهای برگشت به کار"_s,
        .thoughtsKept = u"فکرهای یادداشت\u200cشده"_s,
        .menuOpen = u"باز کردن Quenlow"_s,
        .menuWriteThought = u"نوشتن فکر (Ctrl+Alt+T)"_s,
        .menuWriteThoughtNoKey = u"نوشتن فکر"_s,
        .menuHideTimer = u"پنهان کردن تایمر شناور"_s,
        .menuShowTimer = u"نمایش تایمر شناور"_s,
        .menuEndSession = u"پایان جلسه…"_s,
        .menuQuit = u"خروج"_s,
        .menuQuitApp = u"خروج از Quenlow"_s,
        .menuEdit = u"ویرایش"_s,
        .menuUndo = u"بازگردانی"_s,
        .menuCut = u"برش"_s,
        .menuCopy = u"کپی"_s,
        .menuPaste = u"چسباندن"_s,
        .menuSelectAll = u"انتخاب همه"_s,
        .menuWindow = u"پنجره"_s,
        .menuClose = u"بستن"_s,
        .thisApp = u"این اپ"_s,
        .noAutomation = [](const QString &a) { return a + u" (افزونه نیست)"_s; },
        .waylandNotice = u"این دسکتاپ Wayland است. Quenlow از راه XWayland اجرا می\u200cشود و پنجره\u200cهای Wayland اپ\u200cهای دیگر را نه می\u200cتواند ببیند و نه کنترل کند؛ جلسه\u200cها فقط روی پنجره\u200cهای X11 اعمال می\u200cشوند."_s,
        .keepsEndingAtStartNotice = u"Quenlow چند بار پشت سر هم درست پس از شروع بسته شد. از این به بعد با فاصله\u200cی بیشتری دوباره باز می\u200cشود. اگر جلسه\u200cای در جریان است، Quenlow را خودت باز کن؛ جزئیات در events.log است."_s,
        .shellExtensionLoginNotice = u"Quenlow افزونه\u200cی GNOME Shell خود را نصب کرد؛ با آن جلسه\u200cها پنجره\u200cهای اپ\u200cهای دیگر را پنهان می\u200cکنند و پرده\u200cها را بالای همه نگه می\u200cدارند. GNOME آن را در ورود بعدی بار می\u200cکند: یک بار از حساب خارج شو و دوباره وارد شو. تا آن زمان جلسه\u200cها نمی\u200cتوانند پنجره\u200cهای اپ\u200cهای دیگر را پنهان کنند."_s,
        .shellExtensionOffNotice = u"افزونه\u200cی GNOME Shell برنامه\u200cی Quenlow خاموش است، پس جلسه\u200cها نمی\u200cتوانند پنجره\u200cهای اپ\u200cهای دیگر را پنهان کنند. آن را در اپ «Extensions» روشن کن."_s,
        .shellExtensionBrokenNotice = u"افزونه\u200cی GNOME Shell برنامه\u200cی Quenlow اجرا نشد، پس جلسه\u200cها نمی\u200cتوانند پنجره\u200cهای اپ\u200cهای دیگر را پنهان کنند. از حساب خارج شو و دوباره وارد شو؛ اگر درست نشد، Quenlow را دوباره نصب کن."_s,
        .shellExtensionOutdatedNotice = u"نسخه\u200cی قدیمی\u200cتری از افزونه\u200cی GNOME Shell برنامه\u200cی Quenlow در حال اجراست. نسخه\u200cی تازه نصب شده و در ورود بعدی بار می\u200cشود: از حساب خارج شو و دوباره وارد شو."_s,
        .shellExtensionsDisabledNotice = u"افزونه\u200cهای کاربر در GNOME خاموش\u200cاند، پس افزونه\u200cی Quenlow اجرا نمی\u200cشود و جلسه\u200cها نمی\u200cتوانند پنجره\u200cهای اپ\u200cهای دیگر را پنهان کنند. افزونه\u200cها را در اپ «Extensions» روشن کن."_s,
        .dataFolderUnusable =
            [](const QString &path) {
                // The line feeds on both sides give the path a line of its own, apart from the
                // right-to-left words. This is the widest of the storage texts: it says that
                // nothing can be saved, where fileNotSaved speaks of a single file in a folder.
                return u"هیچ چیز ذخیره نمی\u200cشود، چون این پوشه\u200cی داده\u200cها قابل استفاده نیست:\n"_s + path
                    + u"\nبررسی کن که پوشه باشد و اجازه\u200cی نوشتن در آن را داشته باشی."_s;
            },
        .fileNotSaved =
            [](const QString &file, const QString &folder) {
                // The text makes two promises, that changes are kept as long as the program is
                // open and that they are saved as soon as that is possible. It fits a failure
                // after which the data stays in memory and saving is tried again; for data that
                // has been given up it would be wrong.
                return u"پرونده\u200cی «"_s + file + u"» در این پوشه\u200cی داده\u200cها ذخیره نشد:\n"_s + folder
                    + u"\nشاید دیسک پر باشد یا نوشتن در پوشه ممکن نباشد. تغییرهایت تا وقتی Quenlow باز است نگه داشته می\u200cشوند و هر وقت ممکن شد ذخیره می\u200cشوند."_s;
            },
        .recordsUnreadable =
            [](const QString &file, const QString &copy) {
                // For a file that was read in part: some records were left out and the others are
                // in use. When nothing could be read, fileUnreadable is the text to take. Both
                // finish with `copy`, the name under which the whole file was kept, so that name
                // has to be known before either text is built.
                return u"بعضی از بخش\u200cهای پرونده\u200cی «"_s + file + u"» خوانده نشد و کنار گذاشته شد. نسخه\u200cی کامل پرونده با این نام نگه داشته شد:\n"_s
                    + copy;
            },
        .thoughtStaysHere = u"این فکر برای گوشی زیادی بلند است و فقط روی این کامپیوتر می\u200cماند."_s,
        .sessionUnreadable =
            [](const QString &copy) {
                // Names neither a goal nor a date, unlike sessionNotRecorded and the texts about a
                // session's end, which are given a phrase for the session. The only argument is
                // the name under which the session's file was kept.
                return u"جلسه\u200cای که در جریان بود خوانده نشد، پس ادامه پیدا نکرد و در آمار هم ثبت نشد. اپ\u200cهایی که پنهان کرده بود دوباره نشان داده شدند. پرونده\u200cاش با این نام نگه داشته شد:\n"_s
                    + copy;
            },
        .unsavedAtQuit =
            [](const QStringList &files, const QString &folder) {
                // The noun at the start and the verb further on must agree in number, so one flag
                // decides both and they cannot disagree. An empty list counts as "not one" and
                // would give the plural with no names in it, so the text makes sense only for at
                // least one file.
                const bool one = files.size() == 1;
                // One file gives the singular noun, the quoted name and the singular verb; two
                // give the plural noun, both names joined by the Persian "and", and the plural
                // verb. Each choice needs its parentheses, because + binds tighter than ?:.
                // Without the first pair the whole rest of the message would belong to the plural
                // branch, and a single file would produce nothing but the opening noun.
                return (one ? u"پرونده\u200cی "_s : u"پرونده\u200cهای "_s) + quotedList(files, u"«", u"»", u"، ", u" و ")
                    + (one ? u" هنوز در این پوشه\u200cی داده\u200cها ذخیره نمی\u200cشود:\n"_s : u" هنوز در این پوشه\u200cی داده\u200cها ذخیره نمی\u200cشوند:\n"_s) + folder
                    + u"\nاگر Quenlow را ببندی، تغییرهایی که ذخیره نشده\u200cاند از دست می\u200cروند. Quenlow باز بماند تا دوباره تلاش کند؟"_s;
            },
        .keepRunning = u"باز بماند"_s,
        .quitAnyway = u"با این حال ببند"_s,
        .fileUnreadable =
            [](const QString &file, const QString &copy) {
                // Says that the content is not shown, not that it is gone: the file was kept
                // whole, and the last line tells where to find it.
                return u"پرونده\u200cی «"_s + file + u"» خوانده نشد و آنچه در آن است نشان داده نمی\u200cشود. نسخه\u200cی کامل پرونده با این نام نگه داشته شد:\n"_s
                    + copy;
            },
        .namedSession =
            [](const QString &goal, const QString &date) {
                // The result is a phrase to be set into another sentence, not a message by itself.
                // With neither goal nor date there is nothing to tell the session by, so it is
                // called "a session". Both must be empty for that; one of them is enough to go on
                // and name it.
                if (goal.isEmpty() && date.isEmpty())
                    return u"یک جلسه"_s;
                // This form of the noun ends in the sound that ties it to a following word, so it
                // cannot stand alone. The check above guarantees that a goal, a date or both come
                // after it.
                QString named = u"جلسه\u200cی"_s;
                // The space in front belongs to the piece that is added, so a missing goal leaves
                // no double space behind.
                if (!goal.isEmpty())
                    named += u" «"_s + goal + u'»';
                // The link before the date depends on the goal. After a quoted goal the date is
                // joined with the Persian word for "in"; without a goal it follows the noun after
                // a single space. A goal x and a date d thus read "session «x» in d", and the date
                // alone reads "session d".
                if (!date.isEmpty())
                    named += (goal.isEmpty() ? u" "_s : u" در "_s) + date;
                // Ends without a space or a full stop. The sentences that take such a phrase start
                // their next piece with a space of their own.
                return named;
            },
        .sessionNotRecorded =
            [](const QString &session, const QString &copy) {
                // `session` is a phrase of the kind namedSession returns and follows the word for
                // "the end of". The text says that the session may be missing from the stats, not
                // that it is, so it also fits when it is unclear how much was written. If the
                // session is known to be recorded and just the reason suffered, reasonNotKept or
                // reasonPartlyKept applies.
                return u"پایان "_s + session + u" به\u200cطور کامل ذخیره نشد، پس آن جلسه از سر گرفته نمی\u200cشود و شاید در آمار نباشد. اپ\u200cهایی که پنهان کرده بود دوباره نشان داده شدند. آنچه از آن ماند با این نام نگه داشته شد:\n"_s
                    + copy;
            },
        .reasonNotKept = u"پایان یک جلسه به\u200cطور کامل ذخیره نشد، پس دلیلی که برای زودتر تمام کردنش نوشتی در آمار نیست. خود جلسه ثبت شد."_s,
        .reasonPartlyKept = u"پایان یک جلسه به\u200cطور کامل ذخیره نشد، پس بخشی از دلیلی که برای زودتر تمام کردنش نوشتی در آمار نیست. خود جلسه ثبت شد."_s,
        .sessionEndKeptOutside =
            [](const QString &session, const QString &note) {
                // Three texts tell of an end that did not reach the data folder, and they differ
                // in what they say about the next start. In this one the session does not come
                // back. In sessionEndKeptUntilRestart it comes back only if the computer restarts
                // too early, and in sessionEndNotKept it comes back if the program is closed too
                // early. Taking the wrong one misleads the user about what the next start will do.
                return u"پایان "_s + session + u" در پوشه\u200cی داده\u200cها ذخیره نشد. آن جلسه دوباره ادامه پیدا نمی\u200cکند و وقتی بشود در پوشه\u200cی داده\u200cها نوشت، در آمار ثبت می\u200cشود. پایانش به\u200cجای آن اینجا یادداشت شد:\n"_s
                    + note;
            },
        .sessionEndKeptUntilRestart =
            [](const QString &session, const QString &note) {
                // The condition belongs in the same sentence as the promise: the note named at the
                // end holds until the computer restarts. If the data folder becomes writable
                // before that, the session goes to the stats just as in sessionEndKeptOutside.
                return u"پایان "_s + session + u" در پوشه\u200cی داده\u200cها ذخیره نشد. آن جلسه دوباره ادامه پیدا نمی\u200cکند، مگر این\u200cکه کامپیوتر پیش از آن\u200cکه بشود در پوشه\u200cی داده\u200cها نوشت دوباره روشن شود. وقتی بشود در آن نوشت، جلسه در آمار ثبت می\u200cشود. پایانش به\u200cجای آن اینجا یادداشت شد:\n"_s
                    + note;
            },
        .sessionEndNotKept =
            [](const QString &session, const QString &folder) {
                // No note was written in this case, so the second argument is the data folder and
                // not the place of a note as in the two texts above. All of these are strings, so
                // the compiler does not notice when one is passed for the other.
                return u"پایان "_s + session + u" هیچ\u200cجا ذخیره نشد، چون در پوشه\u200cی داده\u200cها نمی\u200cشود نوشت. Quenlow را باز نگه دار تا بشود؛ اگر پیش از آن بسته شود، آن جلسه در شروع بعدی دوباره ادامه پیدا می\u200cکند. پوشه\u200cی داده\u200cها:\n"_s
                    + folder;
            },
    };
}

// English: addresses the user as "you", “ ” around quoted names; singular only for exactly 1.
AppStrings makeEnglish()
{
    // The count functions compare with exactly 1, so zero takes the plural: appCount(0) gives "0
    // apps", appCount(1) "1 app" and appCount(5) "5 apps". appCount does not switch to noApps by
    // itself; whoever wants "No apps" for zero has to choose it. The shortcut Ctrl+Alt+T is typed
    // out in several fields, among them thoughtsHint, writeThoughtHelp, thoughtKeyHint and
    // menuWriteThought, and some of these have a partner for when the key is not available. A
    // different key means changing the text in each of these fields and in each table.
    return AppStrings{
        .appName = u"Quenlow"_s,
        .startSubtitle = u"What will you focus on today?"_s,
        .profilesSubtitle = u"For each kind of work, set which apps and sites are allowed."_s,
        .thoughtsSubtitle = u"Thoughts from the middle of your work stay safe here until it's time."_s,
        .statsSubtitle = u"The time you've given yourself."_s,
        .settingsSubtitle = u"How the app looks, and the link to your phone."_s,
        .modePomodoroDetail = u"Short rounds with breaks"_s,
        .modeDeepDetail = u"A long session, fully locked"_s,
        .tabStart = u"Start"_s,
        .tabProfiles = u"Profiles"_s,
        .tabThoughts = u"Thoughts"_s,
        .tabStats = u"Stats"_s,
        .tabSettings = u"Settings"_s,
        .createProfileFirst = u"Create a profile first."_s,
        .startSession = u"Start session"_s,
        .appsStayOpen = u"Open apps aren't closed, only hidden, so you won't lose unsaved work."_s,
        .shellExtensionLoginLine = u"Sessions can't hide other apps' windows yet: GNOME loads Quenlow's extension at your next login. Log out and back in."_s,
        .shellExtensionOffLine = u"Sessions can't hide other apps' windows: Quenlow's GNOME Shell extension is turned off. Turn it on in the Extensions app."_s,
        .shellExtensionBrokenLine = u"Sessions can't hide other apps' windows: Quenlow's GNOME Shell extension did not start. Log out and back in."_s,
        .shellExtensionOutdatedLine = u"An older version of Quenlow's GNOME Shell extension is running, so sessions may not hold. Log out and back in to load the new one."_s,
        .shellExtensionsDisabledLine = u"Sessions can't hide other apps' windows: GNOME has user extensions turned off. Turn them on in the Extensions app."_s,
        .nativeWaylandLine = u"Without XWayland, sessions hold less: shields may not stay above other windows or keep the keyboard, and Quenlow's panels can't choose their place or stay on top. Install XWayland and open Quenlow again."_s,
        .goalHeading = u"Goal for this session (optional)"_s,
        .goalPlaceholder = u"What exactly do you want to finish?"_s,
        .profileHeading = u"Profile"_s,
        .allowedInSession = u"Allowed in this session"_s,
        .modeHeading = u"Mode"_s,
        .modePomodoro = u"Pomodoro"_s,
        .modeDeep = u"Deep lock"_s,
        .resetTimings = u"Reset times"_s,
        .resetTimingsHelp = u"Sets this profile's Pomodoro and deep lock times back to their defaults. Apps, sites and all other settings stay as they are."_s,
        .focusLength = u"Focus"_s,
        .shortBreak = u"Short break"_s,
        .longBreak = u"Long break"_s,
        .cycleCount = u"Rounds"_s,
        .totalLength = u"Total length"_s,
        .breakAfterEvery = u"Break after every"_s,
        .breakLength = u"Break length"_s,
        .sessionTotal = u"Whole session"_s,
        .noApps = u"No apps"_s,
        .appCount = [](qint64 n) { return n == 1 ? u"1 app"_s : latin(n) + u" apps"_s; },
        .appAndSiteCount = [](qint64 apps, qint64 sites) {
            // The counts are independent, so each noun has its own choice: (1, 2) gives "1 app and
            // 2 sites", (3, 1) gives "3 apps and 1 site". The parentheses around the first choice
            // matter because + binds tighter than ?:. Without them " and " and the sites would
            // become part of the plural branch, and a single app would give just "1 app".
            return (apps == 1 ? u"1 app"_s : latin(apps) + u" apps"_s) + u" and "_s
                + (sites == 1 ? u"1 site"_s : latin(sites) + u" sites"_s);
        },
        .stepLess = u"less"_s,
        .stepMore = u"more"_s,
        .thisSessionWork = u"This session's work"_s,
        .restWord = u"Break"_s,
        .segmentAndTotal = [](const QString &a, const QString &b) { return u"This part: "_s + a + u", whole session: "_s + b; },
        .returnedSoFar = [](qint64 n) {
            // "once" replaces the number together with the noun, so the choice covers both: 1
            // gives "You've come back to work once so far.", 3 gives "3 times" in the same place,
            // and 0 gives "0 times". The parentheses keep the comparison apart from the text in
            // front of it.
            return u"You've come back to work "_s + (n == 1 ? u"once"_s : latin(n) + u" times"_s) + u" so far."_s;
        },
        .endSession = u"End session"_s,
        .newThoughtPlaceholder = u"Got a new thought?"_s,
        .save = u"Save"_s,
        .thoughtsHint = u"During a session, use “Write a thought” on the floating timer, or press Ctrl+Alt+T anywhere on your computer."_s,
        .thoughtsHintKeyTaken = u"During a session, use “Write a thought” on the floating timer. Your desktop already uses Ctrl+Alt+T."_s,
        .thoughtsEmpty = u"Nothing here yet. Thoughts from the middle of your work collect here."_s,
        .delete_ = u"Delete"_s,
        .appearanceHeading = u"Language and color"_s,
        .languageLabel = u"Language"_s,
        .colorThemeLabel = u"Color theme"_s,
        .themeDusk = u"Dusk"_s,
        .themeDawn = u"Dawn"_s,
        .themeAurora = u"Aurora"_s,
        .displayHeading = u"Display"_s,
        .showBackdrop = u"Show quotes instead of the desktop while working"_s,
        .showFloatingTimer = u"Show the floating timer during a session"_s,
        .doNotDisturbHeading = u"Do Not Disturb"_s,
        .runShortcuts = u"Run a command when a session starts and ends"_s,
        .shortcutStart = u"Start command"_s,
        .shortcutEnd = u"End command"_s,
        .shortcutHelp = u"Each command runs directly, without a shell. On GNOME, this command turns Do Not Disturb on:\ngsettings set org.gnome.desktop.notifications show-banners false\nand the same command with true turns it off:\ngsettings set org.gnome.desktop.notifications show-banners true\nOther desktops have their own commands."_s,
        .phoneHeading = u"Phone"_s,
        .phoneConnect = u"Connect a phone"_s,
        .phoneScanHint = u"In the Quenlow app on your phone, open Settings, tap “Connect to computer”, and scan this code."_s,
        .phoneWaiting = u"Waiting for the phone…"_s,
        .phoneCancelPairing = u"Cancel"_s,
        .phoneConnected = u"Phone connected ✓"_s,
        .phonePairedNoRelay = u"Phone paired, but out of reach"_s,
        .phoneLockToo = u"Also lock the phone when a session starts on this computer"_s,
        .phoneOneWayNote = u"This link is one-way: a session you start on the phone doesn't lock the computer."_s,
        .phoneDisconnect = u"Disconnect phone"_s,
        .phoneLocking = u"Phone: locking…"_s,
        .phoneLockedNow = u"Phone: locked ✓"_s,
        .phoneNoAnswer = u"Phone: no answer"_s,
        .phoneReleased = u"Phone: freed early"_s,
        .phoneNeedsSetup = u"The phone didn't lock: in its Quenlow app, turn on Accessibility under Settings."_s,
        .phoneNoAnswerDetail = u"The phone didn't answer and may not be locked. Check its internet connection."_s,
        .phoneNoRelay = u"No relay is set up on this computer, so no phone can connect yet. The README that comes with Quenlow tells how to set one up."_s,
        .periodToday = u"Today"_s,
        .periodWeek = u"7 days"_s,
        .periodMonth = u"30 days"_s,
        .periodAll = u"All"_s,
        .clearStats = u"Clear stats"_s,
        .focusTime = u"Focus time"_s,
        .sessionsWord = u"Sessions"_s,
        .completedRoundsLabel = u"Full rounds"_s,
        .roundsAmount = [](qint64 n) { return n == 1 ? u"1 full round"_s : latin(n) + u" full rounds"_s; },
        .timesReturned = u"Times back to work"_s,
        .noSessionsYet = u"No sessions recorded yet."_s,
        .noSessionsInRange = u"No sessions in this period."_s,
        .focusByProject = u"Focus time by project"_s,
        .dayByDay = u"Day by day"_s,
        .clearStatsQuestion = u"Clear all stats?"_s,
        .clearStatsDetail = u"All recorded sessions will be removed. Your thoughts and profiles stay, and you can restore the stats until the next time you clear them."_s,
        .clearStatsConfirm = u"Yes, clear"_s,
        .cancel = u"Cancel"_s,
        .statsWereCleared = u"Your earlier stats were cleared."_s,
        .restoreStats = u"Restore stats"_s,
        .statsClearFailed = u"The stats could not be cleared: the files could not be saved."_s,
        .statsRestoreFailed = u"The earlier stats could not be restored: the files could not be saved."_s,
        .focusedAmount = [](const QString &a) { return a + u" of focus"_s; },
        .returnsAmount = [](qint64 n) { return n == 1 ? u"1 return"_s : latin(n) + u" returns"_s; },
        .listSeparator = u", "_s,
        .sessionsHeading = u"Sessions"_s,
        .endedEarly = [](const QString &a) { return u"Ended early: "_s + a; },
        .projectHelp = [](const QString &a, const QString &b, qint64 n) {
            // With "Essay", "2 h" and 1 this gives "Essay: 2 h, 1 session", and with 4 it ends in
            // "4 sessions". The comma is written out here and is not taken from listSeparator, so
            // a change to that field does not reach this text.
            return a + u": "_s + b + u", "_s + (n == 1 ? u"1 session"_s : latin(n) + u" sessions"_s);
        },
        .chartDay = u"Day"_s,
        .chartFrom = u"From"_s,
        .chartTo = u"To"_s,
        .chartProject = u"Project"_s,
        .noSessionThisDay = u"No sessions"_s,
        .dayTotal = [](const QString &a) { return u"Total: "_s + a; },
        .otherProjects = u"Other"_s,
        .noSessionsYetNext = u"Start a session from the Start tab, and your focus time shows up here."_s,
        .noSessionsInRangeNext = u"Choose a longer period above to see earlier sessions."_s,
        .newProfile = u"New profile"_s,
        .deleteProfile = u"Delete this profile"_s,
        .nameLabel = u"Name"_s,
        .profileNamePlaceholder = u"Profile name"_s,
        .noAppsChosen = u"No apps chosen. That suits studying with a book or paper."_s,
        .removeItem = [](const QString &a) { return u"Remove "_s + a; },
        .chooseApps = u"Choose apps…"_s,
        .allowedApps = u"Allowed apps"_s,
        .add = u"Add"_s,
        .badDomain = u"That address isn't valid. Write it like "_s + QString::fromUtf16(kExampleDomain) + u"."_s,
        .domainsNote = u"Subdomains are allowed too. In Chromium, Chrome, Brave, Vivaldi, Edge and Firefox, Quenlow's extension blanks every other site; other browsers can open any site."_s,
        .browserWithoutSites = u"A browser is allowed but no sites are, so every site it opens is blanked."_s,
        .allowedSites = u"Allowed sites"_s,
        .browserPermissionNote = u"Quenlow reads and blanks tabs through its own browser extension. Checking a browser sets the extension up where it can and tells you the one step left to you. Private windows are seen only if you allow the extension in them."_s,
        .checkPermission = [](const QString &a) { return u"Check "_s + a + u" permission"_s; },
        .browserPermission = u"Browser permission"_s,
        .escapeHatchWarning = [](const QString &a) { return u"“"_s + a + u"” can be used to get around the lock."_s; },
        .unsupportedBrowserWarning = [](const QString &a) {
            // English opens with “ and closes with ”. The German table closes with the very
            // character that opens here, so quotation marks must not be copied from one table to
            // the other along with a text.
            return u"Sites in “"_s + a + u"” aren't controlled: Quenlow's extension can't reach this browser."_s;
        },
        .permissionChecking = u"Checking… This takes a moment."_s,
        .permissionGranted = u"Extension connected ✓"_s,
        .permissionDenied = u"The extension was removed or turned off in this browser. Add it again; until then the browser is blocked in sessions."_s,
        .permissionNoAnswer = u"The extension didn't answer."_s,
        .extensionRestartStep = [](const QString &a) {
            // For a browser that already has the extension and lacks only a restart;
            // extensionFirefoxStep is for one where the user must change a setting and add the
            // extension by hand. Both end by asking for another check, because neither reports
            // success. That is left to permissionGranted.
            return u"Quenlow has added its extension to “"_s + a + u"”. Close “"_s + a + u"” and open it again, then check once more."_s;
        },
        .extensionFirefoxStep = [](const QString &a, const QString &b) {
            // With "Firefox" for `a` and some path P for `b` the middle part reads "then open P in
            // “Firefox” and add it". The setting has to be named before that step, since the text
            // says that the browser refuses the extension until unsigned add-ons are allowed.
            return u"“"_s + a + u"” takes Quenlow's extension only if you allow add-ons its maker hasn't signed: in about:config set xpinstall.signatures.required to false, then open "_s + b + u" in “"_s + a + u"” and add it. Then check once more."_s;
        },
        .extensionUnavailable = u"Quenlow's browser extension is missing from this installation."_s,
        .searchApps = u"Search apps"_s,
        .done = u"Done"_s,
        .appPickerTitle = u"Choose apps"_s,
        .thoughtBoxPrompt = u"Got a thought? Write it here"_s,
        .thoughtKeyHint = u"Ctrl+Alt+T"_s,
        .keyTakenByDesktop = u"Ctrl+Alt+T is taken"_s,
        .clockLabel = u"Time"_s,
        .remainingInSession = u"Left in session"_s,
        .writeThought = u"Write a thought"_s,
        .writeThoughtHelp = u"Write down any thought that comes up. Ctrl+Alt+T also opens this from anywhere on your computer."_s,
        .writeThoughtHelpNoKey = u"Write down any thought that comes up."_s,
        .floatingEndSession = u"End session"_s,
        .clockAt = [](const QString &a) { return a; },
        .timeLeft = [](const QString &a) { return a + u" left"_s; },
        .breakLeft = [](const QString &a) { return u"Break: "_s + a; },
        .quickThoughtPlaceholder = u"What's the thought? Write it and press Enter"_s,
        .thoughtFieldPrompt = u"Got a thought? Leave it here and come back to it on your break."_s,
        .thoughtFieldExample = u"For example: message a friend"_s,
        .saved = u"Saved"_s,
        .breathing = u"One slow breath…"_s,
        .backToWork = u"Back to work"_s,
        .canWait = [](const QString &a) { return u"“"_s + a + u"” can wait for now."_s; },
        .endQuestion = u"Do you want to end the session?"_s,
        .whyEnd = u"Why does it need to end now?"_s,
        .reasonPlaceholder = u"Write a few words for yourself"_s,
        .stayAndContinue = u"I'll stay and continue"_s,
        .endAvailableIn = [](const QString &a) { return u"End session becomes available in "_s + a; },
        .reasonTooShort = u"To end the session, write your reason a little more fully"_s,
        .breakTime = u"Break time"_s,
        .restLeft = [](const QString &a) { return a + u" of rest"_s; },
        .keptThoughts = u"Thoughts you kept"_s,
        .backEarly = u"Back to work early"_s,
        .thisRoundWork = u"This round's work"_s,
        .startNow = u"Let's start"_s,
        .timesReturnedToWork = u"Times back to work"_s,
        .thoughtsKept = u"Thoughts kept"_s,
        .menuOpen = u"Open Quenlow"_s,
        .menuWriteThought = u"Write a thought (Ctrl+Alt+T)"_s,
        .menuWriteThoughtNoKey = u"Write a thought"_s,
        .menuHideTimer = u"Hide floating timer"_s,
        .menuShowTimer = u"Show floating timer"_s,
        .menuEndSession = u"End session…"_s,
        .menuQuit = u"Quit"_s,
        .menuQuitApp = u"Quit Quenlow"_s,
        .menuEdit = u"Edit"_s,
        .menuUndo = u"Undo"_s,
        .menuCut = u"Cut"_s,
        .menuCopy = u"Copy"_s,
        .menuPaste = u"Paste"_s,
        .menuSelectAll = u"Select All"_s,
        .menuWindow = u"Window"_s,
        .menuClose = u"Close"_s,
        .thisApp = u"This app"_s,
        .noAutomation = [](const QString &a) { return a + u" (extension missing)"_s; },
        .waylandNotice = u"This is a Wayland desktop. Quenlow runs through XWayland and can neither see nor control other apps' native Wayland windows; sessions are enforced on X11 windows only."_s,
        .keepsEndingAtStartNotice = u"Quenlow closed right after starting several times in a row, so it is now started again less often. If a session is running, open Quenlow yourself; events.log has the details."_s,
        .shellExtensionLoginNotice = u"Quenlow installed its GNOME Shell extension, which lets sessions hide other apps' windows and keep the shields on top. GNOME loads it at your next login: log out and back in. Until then, sessions cannot hide other apps' windows."_s,
        .shellExtensionOffNotice = u"Quenlow's GNOME Shell extension is turned off, so sessions cannot hide other apps' windows. Turn it on in the Extensions app."_s,
        .shellExtensionBrokenNotice = u"Quenlow's GNOME Shell extension did not start, so sessions cannot hide other apps' windows. Log out and back in; if that does not help, reinstall Quenlow."_s,
        .shellExtensionOutdatedNotice = u"An older version of Quenlow's GNOME Shell extension is running. The new one is installed and loads at your next login: log out and back in."_s,
        .shellExtensionsDisabledNotice = u"GNOME has user extensions turned off, so Quenlow's extension cannot run and sessions cannot hide other apps' windows. Turn extensions on in the Extensions app."_s,
        .dataFolderUnusable =
            [](const QString &path) {
                // The first line feed ends the opening literal and the second begins the closing
                // one. Together they make three lines: the failure, the path alone, and what to
                // check.
                return u"Nothing can be saved, because this data folder cannot be used:\n"_s + path
                    + u"\nCheck that it is a folder you can write to."_s;
            },
        .fileNotSaved =
            [](const QString &file, const QString &folder) {
                // The first argument is set into the sentence in quotation marks and the second
                // gets a line to itself. Exchanged, they would still compile, but the message
                // would quote the folder and give the file name as the folder.
                return u"“"_s + file + u"” could not be saved in this data folder:\n"_s + folder
                    + u"\nThe disk may be full or the folder not writable. Your changes are kept while Quenlow is running and saved as soon as possible."_s;
            },
        .recordsUnreadable =
            [](const QString &file, const QString &copy) {
                // The pieces are joined with + and not filled into a pattern. A file name that
                // happens to contain "%1" is therefore printed as it is, where a chain of
                // QString::arg() calls could take it for a place still to be filled.
                return u"Some records in “"_s + file + u"” could not be read and were left out. The whole file was kept as:\n"_s + copy;
            },
        .thoughtStaysHere = u"This thought is too long for the phone, so it stays on this computer only."_s,
        .sessionUnreadable =
            [](const QString &copy) {
                // The text reports finished work: the hidden apps are back and the file was kept
                // under `copy`. It belongs after both steps; built earlier, it would claim
                // something that might still fail.
                return u"The session that was running could not be read, so it was not resumed or recorded. The apps it hid are back. Its file was kept as:\n"_s
                    + copy;
            },
        .unsavedAtQuit =
            [](const QStringList &files, const QString &folder) {
                // Needs no branch on the number of files, since "cannot" is the same for one and
                // for several: {a} gives “a” still cannot be saved, and {a, b, c} gives “a”, “b”
                // and “c” still cannot be saved. The Persian and the German text must look at
                // files.size() at this point. The message ends in a question, and keepRunning and
                // quitAnyway are worded as its two answers, so the three fields should be changed
                // together.
                return quotedList(files, u"“", u"”", u", ", u" and ") + u" still cannot be saved in this data folder:\n"_s + folder
                    + u"\nIf you quit Quenlow now, unsaved changes will be lost. Keep it running so it can try again?"_s;
            },
        .keepRunning = u"Keep running"_s,
        .quitAnyway = u"Quit anyway"_s,
        .fileUnreadable =
            [](const QString &file, const QString &copy) {
                // `copy` ends the message with no full stop after it, so no character can be
                // mistaken for part of the name.
                return u"“"_s + file + u"” could not be read, so nothing in it is shown. The whole file was kept as:\n"_s + copy;
            },
        .namedSession =
            [](const QString &goal, const QString &date) {
                // The four outcomes, with the goal "Essay" and the date "3 May": neither gives "a
                // session", the goal alone "the session “Essay”", the date alone "the session from
                // 3 May", and both "the session “Essay” from 3 May". The phrase starts with a
                // small letter because it is meant for the middle of a sentence, after "The end of
                // ".
                if (goal.isEmpty() && date.isEmpty())
                    return u"a session"_s;
                // "the" is right only because at least one detail follows that tells the user
                // which session is meant.
                QString named = u"the session"_s;
                // Adds the goal in full, however long it is, so a long goal makes the surrounding
                // message long too.
                if (!goal.isEmpty())
                    named += u" “"_s + goal + u'”';
                // "from" reads well after a goal as well as directly after "the session", so no
                // second choice is needed here as it is in Persian. The date is inserted as given;
                // its format is up to the caller.
                if (!date.isEmpty())
                    named += u" from "_s + date;
                return named;
            },
        .sessionNotRecorded =
            [](const QString &session, const QString &copy) {
                // With the phrase for a goal "Essay" the message begins "The end of the session
                // “Essay” could not be saved completely". An empty `session` would leave two
                // spaces and a gap in the sentence, which is why namedSession has a wording for
                // the case without any details.
                return u"The end of "_s + session + u" could not be saved completely, so the session will not be resumed and may be missing from your stats. The apps it hid are back. What was left of it was kept as:\n"_s
                    + copy;
            },
        .reasonNotKept = u"A session's end could not be saved completely, so the reason you gave for ending it early is missing from your stats. The session itself is recorded."_s,
        .reasonPartlyKept = u"A session's end could not be saved completely, so part of the reason you gave for ending it early is missing from your stats. The session itself is recorded."_s,
        .sessionEndKeptOutside =
            [](const QString &session, const QString &note) {
                // The session is missing from the stats for now, and the text says when that
                // changes: once the data folder can be written again. `note` is the place outside
                // that folder where the end was noted, and it must be what the last line shows,
                // not the data folder.
                return u"The end of "_s + session + u" could not be saved in the data folder. The session will not be resumed, and it will be added to your stats once the data folder can be written again. Its end was noted instead in:\n"_s
                    + note;
            },
        .sessionEndKeptUntilRestart =
            [](const QString &session, const QString &note) {
                // Two separate conditions meet in this sentence. Whether the computer restarts
                // first decides if the session comes back; the folder becoming writable decides
                // when it reaches the stats. The semicolon keeps them apart, and a shorter wording
                // must not merge them into one.
                return u"The end of "_s + session + u" could not be saved in the data folder. The session will not be resumed unless the computer restarts before the data folder can be written again; once it can, the session will be added to your stats. Its end was noted instead in:\n"_s
                    + note;
            },
        .sessionEndNotKept =
            [](const QString &session, const QString &folder) {
                // Of the three texts on an end that missed the data folder, this is the one that
                // asks the user to do something: keep the program running. In the other two the
                // end has already been noted somewhere, so closing the program does not bring the
                // session back. The folder is shown last, after its own label, because it is the
                // thing that has to become writable.
                return u"The end of "_s + session + u" could not be saved anywhere: the data folder cannot be written. Keep Quenlow running until it can; if Quenlow is closed before then, the session will be resumed at the next start. The data folder:\n"_s
                    + folder;
            },
    };
}

// German: informal "du", „ “ around quoted names; singular only for exactly 1, and times
// counted as "keinmal", "einmal", "3-mal" (timesDe). The imperative is the short one
// ("Notier", "drück") wherever the stem allows it: "kümmere", "Öffne" and "starte" keep their e.
AppStrings makeGerman()
{
    // Word order differs between the languages, so a function gets the bare value and the table
    // puts its words before or after it. timeLeft("5:00") is "noch 5:00" here and "5:00 left" in
    // English; clockAt("14:30") is "14:30 Uhr" here, the unchanged argument in English, and has
    // its word in front in Persian. An argument that already contains such a word would show it
    // twice. The control key is called Strg in this table and Ctrl in the other two, so a search
    // for the shortcut has to look for both spellings.
    return AppStrings{
        .appName = u"Quenlow"_s,
        .startSubtitle = u"Worauf konzentrierst du dich heute?"_s,
        .profilesSubtitle = u"Leg für jede Art von Arbeit fest, welche Apps und Websites erlaubt sind."_s,
        .thoughtsSubtitle = u"Gedanken mitten aus der Arbeit sind hier sicher, bis es Zeit für sie ist."_s,
        .statsSubtitle = u"Die Zeit, die du dir geschenkt hast."_s,
        .settingsSubtitle = u"Wie die App aussieht und die Verbindung zu deinem Handy."_s,
        .modePomodoroDetail = u"Kurze Runden mit Pausen"_s,
        .modeDeepDetail = u"Lange Sitzung, komplett gesperrt"_s,
        .tabStart = u"Start"_s,
        .tabProfiles = u"Profile"_s,
        .tabThoughts = u"Gedanken"_s,
        .tabStats = u"Statistik"_s,
        .tabSettings = u"Einstellungen"_s,
        .createProfileFirst = u"Leg zuerst ein Profil an."_s,
        .startSession = u"Sitzung starten"_s,
        .appsStayOpen = u"Offene Apps werden nicht geschlossen, nur ausgeblendet. Ungespeicherte Arbeit geht also nicht verloren."_s,
        .shellExtensionLoginLine = u"Sitzungen können die Fenster anderer Apps noch nicht ausblenden: GNOME lädt Quenlows Erweiterung bei der nächsten Anmeldung. Melde dich ab und wieder an."_s,
        .shellExtensionOffLine = u"Sitzungen können die Fenster anderer Apps nicht ausblenden: Quenlows GNOME-Shell-Erweiterung ist ausgeschaltet. Schalte sie in der App „Erweiterungen“ ein."_s,
        .shellExtensionBrokenLine = u"Sitzungen können die Fenster anderer Apps nicht ausblenden: Quenlows GNOME-Shell-Erweiterung ist nicht gestartet. Melde dich ab und wieder an."_s,
        .shellExtensionOutdatedLine = u"Eine ältere Version von Quenlows GNOME-Shell-Erweiterung läuft, daher halten Sitzungen vielleicht nicht. Melde dich ab und wieder an, um die neue zu laden."_s,
        .shellExtensionsDisabledLine = u"Sitzungen können die Fenster anderer Apps nicht ausblenden: GNOME hat Benutzererweiterungen ausgeschaltet. Schalte sie in der App „Erweiterungen“ ein."_s,
        .nativeWaylandLine = u"Ohne XWayland wirken Sitzungen nur eingeschränkt: Schutzschirme bleiben vielleicht nicht über anderen Fenstern oder halten die Tastatur nicht, und Quenlows Leisten können ihren Platz nicht wählen und nicht oben bleiben. Installiere XWayland und öffne Quenlow erneut."_s,
        .goalHeading = u"Ziel dieser Sitzung (optional)"_s,
        .goalPlaceholder = u"Was genau willst du fertigstellen?"_s,
        .profileHeading = u"Profil"_s,
        .allowedInSession = u"In dieser Sitzung erlaubt"_s,
        .modeHeading = u"Modus"_s,
        .modePomodoro = u"Pomodoro"_s,
        .modeDeep = u"Volle Sperre"_s,
        .resetTimings = u"Zeiten zurücksetzen"_s,
        .resetTimingsHelp = u"Setzt die Zeiten für Pomodoro und Volle Sperre in diesem Profil auf die Standardwerte zurück. Apps, Websites und alle anderen Einstellungen bleiben, wie sie sind."_s,
        .focusLength = u"Fokus"_s,
        .shortBreak = u"Kurze Pause"_s,
        .longBreak = u"Lange Pause"_s,
        .cycleCount = u"Runden"_s,
        .totalLength = u"Gesamtdauer"_s,
        .breakAfterEvery = u"Pause nach jeweils"_s,
        .breakLength = u"Pausenlänge"_s,
        .sessionTotal = u"Ganze Sitzung"_s,
        .noApps = u"keine Apps"_s,
        .appCount = [](qint64 n) { return n == 1 ? u"1 App"_s : latin(n) + u" Apps"_s; },
        .appAndSiteCount = [](qint64 apps, qint64 sites) {
            // Works like the English version, with a choice for each noun: (1, 1) gives "1 App und
            // 1 Website" and (0, 2) gives "0 Apps und 2 Websites". Here too the first choice must
            // stay in parentheses, or one app would swallow the part about the websites.
            return (apps == 1 ? u"1 App"_s : latin(apps) + u" Apps"_s) + u" und "_s
                + (sites == 1 ? u"1 Website"_s : latin(sites) + u" Websites"_s);
        },
        .stepLess = u"weniger"_s,
        .stepMore = u"mehr"_s,
        .thisSessionWork = u"Daran arbeitest du"_s,
        .restWord = u"Pause"_s,
        .segmentAndTotal = [](const QString &a, const QString &b) { return u"Diese Runde: noch "_s + a + u" · Sitzung: noch "_s + b; },
        .returnedSoFar = [](qint64 n) { return u"Bisher "_s + timesDe(n) + u" zur Arbeit zurückgekehrt."_s; },
        .endSession = u"Sitzung beenden"_s,
        .newThoughtPlaceholder = u"Hast du einen neuen Gedanken?"_s,
        .save = u"Speichern"_s,
        .thoughtsHint = u"Notier Gedanken während einer Sitzung über „Gedanke notieren“ im schwebenden Timer oder mit Strg+Alt+T."_s,
        .thoughtsHintKeyTaken = u"Notier Gedanken während einer Sitzung über „Gedanke notieren“ im schwebenden Timer. Strg+Alt+T ist bereits vom Desktop belegt."_s,
        .thoughtsEmpty = u"Noch ist nichts da. Gedanken mitten aus der Arbeit sammeln sich hier."_s,
        .delete_ = u"Löschen"_s,
        .appearanceHeading = u"Sprache und Farbe"_s,
        .languageLabel = u"Sprache"_s,
        .colorThemeLabel = u"Farbschema"_s,
        .themeDusk = u"Dämmerung"_s,
        .themeDawn = u"Morgenrot"_s,
        .themeAurora = u"Polarlicht"_s,
        .displayHeading = u"Anzeige"_s,
        .showBackdrop = u"Beim Arbeiten Zitate statt des Desktops zeigen"_s,
        .showFloatingTimer = u"Schwebenden Timer während der Sitzung zeigen"_s,
        .doNotDisturbHeading = u"Nicht stören"_s,
        .runShortcuts = u"Zu Beginn und am Ende einer Sitzung einen Befehl ausführen"_s,
        .shortcutStart = u"Befehl beim Start"_s,
        .shortcutEnd = u"Befehl am Ende"_s,
        .shortcutHelp = u"Jeder Befehl läuft direkt, ohne Shell. Unter GNOME schaltet dieser Befehl „Nicht stören“ ein:\ngsettings set org.gnome.desktop.notifications show-banners false\nDerselbe Befehl mit true schaltet es wieder aus:\ngsettings set org.gnome.desktop.notifications show-banners true\nAndere Desktops haben eigene Befehle."_s,
        .phoneHeading = u"Handy"_s,
        .phoneConnect = u"Handy verbinden"_s,
        .phoneScanHint = u"Öffne in der Quenlow-App auf dem Handy die Einstellungen, tipp auf „Mit Computer verbinden“ und scann diesen Code."_s,
        .phoneWaiting = u"Warten auf das Handy…"_s,
        .phoneCancelPairing = u"Abbrechen"_s,
        .phoneConnected = u"Handy verbunden ✓"_s,
        .phonePairedNoRelay = u"Handy gekoppelt, aber nicht erreichbar"_s,
        .phoneLockToo = u"Das Handy auch sperren, wenn auf diesem Computer eine Sitzung beginnt"_s,
        .phoneOneWayNote = u"Diese Verbindung geht nur in eine Richtung: Eine Sitzung, die du auf dem Handy startest, sperrt den Computer nicht."_s,
        .phoneDisconnect = u"Handy trennen"_s,
        .phoneLocking = u"Handy: wird gesperrt…"_s,
        .phoneLockedNow = u"Handy: gesperrt ✓"_s,
        .phoneNoAnswer = u"Handy: keine Antwort"_s,
        .phoneReleased = u"Handy: vorzeitig freigegeben"_s,
        .phoneNeedsSetup = u"Das Handy wurde nicht gesperrt: Aktivier in seiner Quenlow-App unter „Einstellungen“ die Bedienungshilfen."_s,
        .phoneNoAnswerDetail = u"Das Handy hat nicht geantwortet und ist vielleicht nicht gesperrt. Prüf seine Internetverbindung."_s,
        .phoneNoRelay = u"Auf diesem Computer ist kein Relay eingerichtet, daher kann sich noch kein Handy verbinden. Wie du eines einrichtest, steht in der README, die Quenlow beiliegt."_s,
        .periodToday = u"Heute"_s,
        .periodWeek = u"7 Tage"_s,
        .periodMonth = u"30 Tage"_s,
        .periodAll = u"Gesamt"_s,
        .clearStats = u"Statistik löschen"_s,
        .focusTime = u"Fokuszeit"_s,
        .sessionsWord = u"Sitzungen"_s,
        .completedRoundsLabel = u"Abgeschlossene Runden"_s,
        .roundsAmount = [](qint64 n) { return n == 1 ? u"1 volle Runde"_s : latin(n) + u" volle Runden"_s; },
        .timesReturned = u"Zurück zur Arbeit"_s,
        .noSessionsYet = u"Noch keine Sitzungen aufgezeichnet."_s,
        .noSessionsInRange = u"Keine Sitzungen in diesem Zeitraum."_s,
        .focusByProject = u"Fokuszeit nach Profil"_s,
        .dayByDay = u"Tag für Tag"_s,
        .clearStatsQuestion = u"Die ganze Statistik löschen?"_s,
        .clearStatsDetail = u"Alle aufgezeichneten Sitzungen werden entfernt. Deine Gedanken und Profile bleiben, und du kannst die Statistik wiederherstellen, bis du sie das nächste Mal löschst."_s,
        .clearStatsConfirm = u"Ja, löschen"_s,
        .cancel = u"Abbrechen"_s,
        .statsWereCleared = u"Deine bisherige Statistik wurde gelöscht."_s,
        .restoreStats = u"Statistik wiederherstellen"_s,
        .statsClearFailed = u"Die Statistik wurde nicht gelöscht: Die Dateien ließen sich nicht speichern."_s,
        .statsRestoreFailed = u"Die bisherige Statistik wurde nicht wiederhergestellt: Die Dateien ließen sich nicht speichern."_s,
        .focusedAmount = [](const QString &a) { return a + u" Fokus"_s; },
        .returnsAmount = [](qint64 n) { return timesDe(n) + u" zurück"_s; },
        .listSeparator = u", "_s,
        .sessionsHeading = u"Sitzungen"_s,
        .endedEarly = [](const QString &a) { return u"Vorzeitig beendet: "_s + a; },
        .projectHelp = [](const QString &a, const QString &b, qint64 n) {
            // The number of sessions is written with digits, also for one: "1 Sitzung", then "2
            // Sitzungen". timesDe is not used here, because it tells how often something happened
            // and cannot stand before a noun.
            return a + u": "_s + b + u", "_s + (n == 1 ? u"1 Sitzung"_s : latin(n) + u" Sitzungen"_s);
        },
        .chartDay = u"Tag"_s,
        .chartFrom = u"Von"_s,
        .chartTo = u"Bis"_s,
        .chartProject = u"Projekt"_s,
        .noSessionThisDay = u"Keine Sitzungen"_s,
        .dayTotal = [](const QString &a) { return u"Summe: "_s + a; },
        .otherProjects = u"Andere"_s,
        .noSessionsYetNext = u"Starte eine Sitzung im Tab „Start“, dann erscheint deine Fokuszeit hier."_s,
        .noSessionsInRangeNext = u"Wähl oben einen längeren Zeitraum, um frühere Sitzungen zu sehen."_s,
        .newProfile = u"Neues Profil"_s,
        .deleteProfile = u"Dieses Profil löschen"_s,
        .nameLabel = u"Name"_s,
        .profileNamePlaceholder = u"Profilname"_s,
        .noAppsChosen = u"Keine Apps gewählt. Das passt zum Lernen mit Buch oder Papier."_s,
        .removeItem = [](const QString &a) { return a + u" entfernen"_s; },
        .chooseApps = u"Apps wählen…"_s,
        .allowedApps = u"Erlaubte Apps"_s,
        .add = u"Hinzufügen"_s,
        .badDomain = u"Diese Adresse ist nicht gültig. Schreib sie wie "_s + QString::fromUtf16(kExampleDomain) + u"."_s,
        .domainsNote = u"Subdomains sind auch erlaubt. In Chromium, Chrome, Brave, Vivaldi, Edge und Firefox zeigt die Erweiterung von Quenlow jede andere Website leer an; andere Browser können jede Website öffnen."_s,
        .browserWithoutSites = u"Ein Browser ist erlaubt, aber keine Website, deshalb wird jede Website darin geleert."_s,
        .allowedSites = u"Erlaubte Websites"_s,
        .browserPermissionNote = u"Quenlow liest und leert Tabs über seine eigene Browser-Erweiterung. Die Prüfung richtet die Erweiterung ein, wo sie kann, und nennt dir den einen Schritt, der dir bleibt. Private Fenster sieht sie nur, wenn du die Erweiterung dort erlaubst."_s,
        .checkPermission = [](const QString &a) { return u"Berechtigung für "_s + a + u" prüfen"_s; },
        .browserPermission = u"Browser-Berechtigung"_s,
        .escapeHatchWarning = [](const QString &a) { return u"Mit „"_s + a + u"“ lässt sich die Sperre umgehen."_s; },
        .unsupportedBrowserWarning = [](const QString &a) {
            // German quotation marks open low with „ and close high with “. The closing one is the
            // character that English uses for opening, so it looks out of place here but is
            // correct.
            return u"Websites in „"_s + a + u"“ werden nicht kontrolliert: Die Erweiterung von Quenlow erreicht diesen Browser nicht."_s;
        },
        .permissionChecking = u"Wird geprüft… Einen Moment."_s,
        .permissionGranted = u"Erweiterung verbunden ✓"_s,
        .permissionDenied = u"Die Erweiterung wurde in diesem Browser entfernt oder ausgeschaltet. Füg sie wieder hinzu; bis dahin ist der Browser in Sitzungen gesperrt."_s,
        .permissionNoAnswer = u"Die Erweiterung hat nicht geantwortet."_s,
        .extensionRestartStep = [](const QString &a) {
            // The name is inserted without an article, and the pronoun after it is fixed. The
            // sentence therefore takes any name without having to know its grammatical gender.
            return u"Quenlow hat seine Erweiterung zu „"_s + a + u"“ hinzugefügt. Schließ „"_s + a + u"“ und öffne es wieder, dann prüf noch einmal."_s;
        },
        .extensionFirefoxStep = [](const QString &a, const QString &b) {
            // The arguments are used in the same order as in the other two tables, browser, thing
            // to open, browser. Their meaning must not depend on the language, because a caller
            // that goes through current() does not know which table it gets.
            return u"„"_s + a + u"“ nimmt die Erweiterung von Quenlow nur an, wenn du nicht signierte Add-ons erlaubst: Setz in about:config xpinstall.signatures.required auf false, öffne dann "_s + b + u" in „"_s + a + u"“ und füg sie hinzu. Prüf danach noch einmal."_s;
        },
        .extensionUnavailable = u"Die Browser-Erweiterung von Quenlow fehlt in dieser Installation."_s,
        .searchApps = u"Apps suchen"_s,
        .done = u"Fertig"_s,
        .appPickerTitle = u"Apps wählen"_s,
        .thoughtBoxPrompt = u"Ein Gedanke? Schreib ihn hier auf"_s,
        .thoughtKeyHint = u"Strg+Alt+T"_s,
        .keyTakenByDesktop = u"Strg+Alt+T ist belegt"_s,
        .clockLabel = u"Uhrzeit"_s,
        .remainingInSession = u"Restzeit der Sitzung"_s,
        .writeThought = u"Gedanke notieren"_s,
        .writeThoughtHelp = u"Schreib jeden Gedanken auf, der kommt. Strg+Alt+T öffnet das auch überall am Computer."_s,
        .writeThoughtHelpNoKey = u"Schreib jeden Gedanken auf, der kommt."_s,
        .floatingEndSession = u"Sitzung beenden"_s,
        .clockAt = [](const QString &a) { return a + u" Uhr"_s; },
        .timeLeft = [](const QString &a) { return u"noch "_s + a; },
        .breakLeft = [](const QString &a) { return u"Pause: "_s + a; },
        .quickThoughtPlaceholder = u"Welcher Gedanke? Schreib ihn auf und drück Enter"_s,
        .thoughtFieldPrompt = u"Ein Gedanke? Lass ihn hier und kümmere dich in der Pause darum."_s,
        .thoughtFieldExample = u"Zum Beispiel: einem Freund schreiben"_s,
        .saved = u"Gespeichert"_s,
        .breathing = u"Ein ruhiger Atemzug…"_s,
        .backToWork = u"Zurück an die Arbeit"_s,
        .canWait = [](const QString &a) { return u"„"_s + a + u"“ kann erst mal warten."_s; },
        .endQuestion = u"Willst du die Sitzung beenden?"_s,
        .whyEnd = u"Warum muss die Sitzung jetzt enden?"_s,
        .reasonPlaceholder = u"Schreib ein paar Worte für dich selbst"_s,
        .stayAndContinue = u"Ich bleibe und mache weiter"_s,
        .endAvailableIn = [](const QString &a) { return u"Beenden ist in "_s + a + u" möglich"_s; },
        .reasonTooShort = u"Um die Sitzung zu beenden, schreib deinen Grund etwas ausführlicher"_s,
        .breakTime = u"Zeit für eine Pause"_s,
        .restLeft = [](const QString &a) { return u"noch "_s + a + u" Pause"_s; },
        .keptThoughts = u"Gedanken, die du festgehalten hast"_s,
        .backEarly = u"Pause vorzeitig beenden"_s,
        .thisRoundWork = u"Arbeit dieser Runde"_s,
        .startNow = u"Fangen wir an"_s,
        .timesReturnedToWork = u"Zurück zur Arbeit"_s,
        .thoughtsKept = u"Festgehaltene Gedanken"_s,
        .menuOpen = u"Quenlow öffnen"_s,
        .menuWriteThought = u"Gedanken notieren (Strg+Alt+T)"_s,
        .menuWriteThoughtNoKey = u"Gedanken notieren"_s,
        .menuHideTimer = u"Schwebenden Timer ausblenden"_s,
        .menuShowTimer = u"Schwebenden Timer einblenden"_s,
        .menuEndSession = u"Sitzung beenden…"_s,
        .menuQuit = u"Beenden"_s,
        .menuQuitApp = u"Quenlow beenden"_s,
        .menuEdit = u"Bearbeiten"_s,
        .menuUndo = u"Rückgängig"_s,
        .menuCut = u"Ausschneiden"_s,
        .menuCopy = u"Kopieren"_s,
        .menuPaste = u"Einfügen"_s,
        .menuSelectAll = u"Alles auswählen"_s,
        .menuWindow = u"Fenster"_s,
        .menuClose = u"Schließen"_s,
        .thisApp = u"Diese App"_s,
        .noAutomation = [](const QString &a) { return a + u" (Erweiterung fehlt)"_s; },
        .waylandNotice = u"Dies ist ein Wayland-Desktop. Quenlow läuft über XWayland und kann native Wayland-Fenster anderer Apps weder sehen noch steuern; Sitzungen wirken nur auf X11-Fenster."_s,
        .keepsEndingAtStartNotice = u"Quenlow wurde mehrmals hintereinander gleich nach dem Start beendet und wird nun seltener neu gestartet. Läuft eine Sitzung, öffne Quenlow selbst; Einzelheiten stehen in events.log."_s,
        .shellExtensionLoginNotice = u"Quenlow hat seine GNOME-Shell-Erweiterung installiert, mit der Sitzungen die Fenster anderer Apps ausblenden und die Schutzschirme oben halten. GNOME lädt sie bei der nächsten Anmeldung: Melde dich ab und wieder an. Bis dahin können Sitzungen die Fenster anderer Apps nicht ausblenden."_s,
        .shellExtensionOffNotice = u"Quenlows GNOME-Shell-Erweiterung ist ausgeschaltet, daher können Sitzungen die Fenster anderer Apps nicht ausblenden. Schalte sie in der App „Erweiterungen“ ein."_s,
        .shellExtensionBrokenNotice = u"Quenlows GNOME-Shell-Erweiterung ist nicht gestartet, daher können Sitzungen die Fenster anderer Apps nicht ausblenden. Melde dich ab und wieder an; hilft das nicht, installiere Quenlow neu."_s,
        .shellExtensionOutdatedNotice = u"Eine ältere Version von Quenlows GNOME-Shell-Erweiterung läuft. Die neue ist installiert und wird bei der nächsten Anmeldung geladen: Melde dich ab und wieder an."_s,
        .shellExtensionsDisabledNotice = u"GNOME hat Benutzererweiterungen ausgeschaltet, daher kann Quenlows Erweiterung nicht laufen und Sitzungen können die Fenster anderer Apps nicht ausblenden. Schalte Erweiterungen in der App „Erweiterungen“ ein."_s,
        .dataFolderUnusable =
            [](const QString &path) {
                // The advice after the path covers two possible causes, that the path is not a
                // folder and that it cannot be written to. The function gets just the path, so the
                // text leaves open which of them applies.
                return u"Nichts kann gespeichert werden, denn dieser Datenordner ist nicht nutzbar:\n"_s + path
                    + u"\nPrüf, ob es ein Ordner ist, in den du schreiben darfst."_s;
            },
        .fileNotSaved =
            [](const QString &file, const QString &folder) {
                // The cause is given as a guess, a full disk or a folder that cannot be written,
                // since the arguments do not tell which it was. What follows is stated as certain:
                // the changes stay as long as the program runs and are saved when that works
                // again.
                return u"„"_s + file + u"“ konnte in diesem Datenordner nicht gespeichert werden:\n"_s + folder
                    + u"\nVielleicht ist der Datenträger voll oder der Ordner nicht beschreibbar. Deine Änderungen bleiben erhalten, solange Quenlow läuft, und werden gespeichert, sobald es wieder geht."_s;
            },
        .recordsUnreadable =
            [](const QString &file, const QString &copy) {
                // The entries that were left out are neither counted nor listed, as the function
                // is given only the two names. Whoever wants to know what is missing has to look
                // into the kept file.
                return u"Einige Einträge in „"_s + file + u"“ konnten nicht gelesen werden und fehlen. Die ganze Datei wurde aufbewahrt als:\n"_s + copy;
            },
        .thoughtStaysHere = u"Dieser Gedanke ist zu lang für das Handy und bleibt nur auf diesem Computer."_s,
        .sessionUnreadable =
            [](const QString &copy) {
                // Says that the session was neither resumed nor recorded. It therefore does not
                // fit a session that will still be added to the stats later; the texts on an end
                // kept outside the data folder are there for that.
                return u"Die laufende Sitzung konnte nicht gelesen werden; sie wurde weder fortgesetzt noch erfasst. Die Apps, die sie ausgeblendet hat, sind wieder da. Die Datei der Sitzung wurde aufbewahrt als:\n"_s
                    + copy;
            },
        .unsavedAtQuit =
            [](const QStringList &files, const QString &folder) {
                // Only the verb changes with the number: {a} gives "„a“ kann" and {a, b} gives
                // "„a“ und „b“ können". Unlike in Persian there is no noun in front of the names,
                // so a single choice is enough. An empty list would take the plural and start the
                // sentence with the verb, so at least one file is expected.
                return quotedList(files, u"„", u"“", u", ", u" und ") + (files.size() == 1 ? u" kann"_s : u" können"_s)
                    + u" in diesem Datenordner noch immer nicht gespeichert werden:\n"_s + folder
                    + u"\nWenn du Quenlow jetzt beendest, gehen die nicht gespeicherten Änderungen verloren. Soll Quenlow weiterlaufen und es erneut versuchen?"_s;
            },
        .keepRunning = u"Weiterlaufen lassen"_s,
        .quitAnyway = u"Trotzdem beenden"_s,
        .fileUnreadable =
            [](const QString &file, const QString &copy) {
                // The kept name is the second argument and stands alone on the last line. The
                // first is the name of the file that could not be read and appears within the
                // sentence.
                return u"„"_s + file + u"“ konnte nicht gelesen werden, daher fehlt alles, was darin steht. Die ganze Datei wurde aufbewahrt als:\n"_s + copy;
            },
        .namedSession =
            [](const QString &goal, const QString &date) {
                // Both wordings, "einer Sitzung" here and "der Sitzung" below, are in the case
                // that is needed after "Das Ende ". The phrase fits there as it is, but it cannot
                // serve as the subject of a sentence, so a new text that uses it has to be built
                // around that form.
                if (goal.isEmpty() && date.isEmpty())
                    return u"einer Sitzung"_s;
                // Reached only with a goal or a date at hand. The article stays the same for
                // either, so the details can simply be added behind it.
                QString named = u"der Sitzung"_s;
                // The closing mark is a single character literal, which is possible because it
                // fits in one UTF-16 unit. It must be “ to match the low mark that opens the goal.
                if (!goal.isEmpty())
                    named += u" „"_s + goal + u'“';
                // "vom" already contains the article, so the date has to come without one: "3.
                // Mai" gives "der Sitzung „Aufsatz“ vom 3. Mai", or "der Sitzung vom 3. Mai" when
                // there is no goal.
                if (!date.isEmpty())
                    named += u" vom "_s + date;
                // As in the other tables, no closing space is added; the texts below put one in
                // front of "konnte".
                return named;
            },
        .sessionNotRecorded =
            [](const QString &session, const QString &copy) {
                // No word for "of" comes between "Das Ende " and the phrase, because the case of
                // the phrase expresses it. The English text has to write "of" there. "womöglich"
                // carries the doubt about the stats and must stay as long as it is not certain
                // that the session is missing.
                return u"Das Ende "_s + session + u" konnte nicht vollständig gespeichert werden. Die Sitzung wird daher nicht fortgesetzt und fehlt womöglich in der Statistik. Die Apps, die sie ausgeblendet hat, sind wieder da. Was davon übrig ist, wurde aufbewahrt als:\n"_s
                    + copy;
            },
        .reasonNotKept = u"Das Ende einer Sitzung konnte nicht vollständig gespeichert werden, daher fehlt in der Statistik der Grund, den du für das vorzeitige Beenden angegeben hast. Die Sitzung selbst ist erfasst."_s,
        .reasonPartlyKept = u"Das Ende einer Sitzung konnte nicht vollständig gespeichert werden, daher fehlt in der Statistik ein Teil des Grundes, den du für das vorzeitige Beenden angegeben hast. Die Sitzung selbst ist erfasst."_s,
        .sessionEndKeptOutside =
            [](const QString &session, const QString &note) {
                // Tells the user three things in order: the session does not come back, it will be
                // counted once the folder can be written, and where its end is noted until then.
                // The second is an announcement, not a report, so the text fits while the entry in
                // the stats is still outstanding.
                return u"Das Ende "_s + session + u" konnte nicht im Datenordner gespeichert werden. Die Sitzung wird nicht fortgesetzt und kommt in die Statistik, sobald der Datenordner wieder beschreibbar ist. Das Ende wurde stattdessen vermerkt in:\n"_s
                    + note;
            },
        .sessionEndKeptUntilRestart =
            [](const QString &session, const QString &note) {
                // The exception is tied to a restart of the computer, not of the program. Closing
                // and opening the program alone does not bring the session back in this case,
                // which is the difference from the text that follows.
                return u"Das Ende "_s + session + u" konnte nicht im Datenordner gespeichert werden. Die Sitzung wird nicht fortgesetzt, außer der Computer startet neu, bevor der Datenordner wieder beschreibbar ist; sobald er es ist, kommt sie in die Statistik. Das Ende wurde stattdessen vermerkt in:\n"_s
                    + note;
            },
        .sessionEndNotKept =
            [](const QString &session, const QString &folder) {
                // Here closing the program is already enough for the session to be resumed at the
                // next start, so the request to leave it running comes before that warning. The
                // second argument is the data folder, as in the other two languages.
                return u"Das Ende "_s + session + u" konnte nirgends gespeichert werden: Der Datenordner ist nicht beschreibbar. Lass Quenlow laufen, bis er es wieder ist; wird Quenlow vorher beendet, wird die Sitzung beim nächsten Start fortgesetzt. Der Datenordner:\n"_s
                    + folder;
            },
    };
}

// clang-format on

} // namespace

// Gives the Persian table, whatever language is set at the moment. The reference stays valid until
// the static objects are destroyed at the end of the program, so callers may hold on to it and
// must not free anything.
const AppStrings &AppStrings::persian()
{
    // Built when this line is first reached and not at program start, so a language that is not
    // asked for costs nothing. C++ makes sure that the table is built once: a second thread that
    // arrives during the construction waits for it. The functions stored in the table capture
    // nothing, so no text depends on the state at the time it was built.
    static const AppStrings table = makePersian();
    return table;
}

// Gives the English table, independent of the current language and of whether the other tables
// exist yet.
const AppStrings &AppStrings::english()
{
    // The static belongs to this function alone. It is made from scratch and does not take over
    // anything from the Persian or German table, so a text that is missing in one is not filled in
    // from another.
    static const AppStrings table = makeEnglish();
    return table;
}

// Gives the German table. forLanguage() also ends here for a value that its switch does not name.
const AppStrings &AppStrings::german()
{
    // const, like the other two, because one object serves every caller: a text changed by one
    // would change for the rest as well.
    static const AppStrings table = makeGerman();
    return table;
}

// Maps a language to its table without looking at the current setting, which makes it the way to
// get a text in a language other than the one in use. The returned reference is to a static table,
// so it outlives the call.
const AppStrings &AppStrings::forLanguage(AppLanguage language)
{
    // There is no default label, so a compiler that warns about unhandled enum values points here
    // when a language is added. Until it gets a case of its own, such a language shows German
    // texts.
    switch (language) {
    // Inside the class persian() means the member function. The namespace of the same name, which
    // farsi() uses for its digits, is hidden here.
    case AppLanguage::persian: return persian();
    case AppLanguage::english: return english();
    // Leaves the switch instead of returning, so that the return below serves German and at the
    // same time gives the function a result on every path.
    case AppLanguage::german: break;
    }
    return german();
}

// The usual way to a text: it reads the language from Appearance at each call and stores nothing
// itself. A reference kept from an earlier call goes on pointing to the table of the language at
// that time. A view that stays open during a language change therefore has to call this again and
// set its texts anew.
const AppStrings &AppStrings::current()
{
    // Whichever language is returned, its table is built here if this is the first time it is
    // needed, so the first call after a change of language does a little more work than later
    // ones.
    return forLanguage(Appearance::shared().language());
}

// The same domain as in badDomain, for places that want the bare example without the sentence
// around it. It needs no language and builds no table.
QString AppStrings::exampleDomain()
{
    // Makes a new QString from the constant at each call, so the caller owns the result and can
    // change it without affecting the texts.
    return QString::fromUtf16(kExampleDomain);
}
