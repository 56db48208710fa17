/*
 * Answers questions about a browser from one static table with a row per kind. The lookups by kind
 * go through info(), while the reverse lookups walk the rows or allCases() and give nothing when
 * no row matches. A new kind needs its row in the table before the other functions can describe
 * it; the Firefox pair is also told apart by isFirefox(), which decides the folder names.
 */
#include "core/browser_kind.h"

#include <QFileInfo>

namespace {

struct KindInfo {
    BrowserKind kind;
    const char *raw;
    const char *desktopID;
    const char *name;
    // The main program's file names; a wrapper script execs one of these.
    QStringList executables;
    // Relative to ~/.config for the Chromium family, to ~ for Firefox.
    const char *configFolder;
};

// The row order is the order of allCases(). The list is static and const, so references into it
// stay valid after the call.
const QList<KindInfo> &table()
{
    static const QList<KindInfo> rows{
        {BrowserKind::chrome, "chrome", "google-chrome", "Chrome", {QStringLiteral("chrome")}, "google-chrome"},
        {BrowserKind::chromium, "chromium", "chromium", "Chromium", {QStringLiteral("chromium")}, "chromium"},
        {BrowserKind::brave,
         "brave",
         "brave-browser",
         "Brave",
         {QStringLiteral("brave")},
         "BraveSoftware/Brave-Browser"},
        {BrowserKind::vivaldi, "vivaldi", "vivaldi-stable", "Vivaldi", {QStringLiteral("vivaldi-bin")}, "vivaldi"},
        {BrowserKind::edge, "edge", "microsoft-edge", "Edge", {QStringLiteral("msedge")}, "microsoft-edge"},
        {BrowserKind::firefox,
         "firefox",
         "firefox",
         "Firefox",
         {QStringLiteral("firefox"), QStringLiteral("firefox-bin")},
         ".mozilla"},
        {BrowserKind::firefoxEsr,
         "firefoxEsr",
         "firefox-esr",
         "Firefox ESR",
         {QStringLiteral("firefox-esr")},
         ".mozilla"},
    };
    return rows;
}

// A kind without a row gets the first row, Chrome's, so a forgotten row shows up as Chrome's
// identifier and folders rather than as an error.
const KindInfo &info(BrowserKind kind)
{
    for (const KindInfo &row : table())
        if (row.kind == kind)
            return row;
    return table().first();
}

} // namespace

namespace browserKind {

const QList<BrowserKind> &allCases()
{
    // Built once from the table, so the two cannot disagree on members or order.
    static const QList<BrowserKind> cases = [] {
        QList<BrowserKind> out;
        for (const KindInfo &row : table())
            out.append(row.kind);
        return out;
    }();
    return cases;
}

QString rawValue(BrowserKind kind)
{
    return QString::fromLatin1(info(kind).raw);
}

std::optional<BrowserKind> fromRawValue(const QString &raw)
{
    for (BrowserKind k : allCases())
        if (rawValue(k) == raw)
            return k;
    return std::nullopt;
}

QString bundleID(BrowserKind kind)
{
    return QString::fromLatin1(info(kind).desktopID);
}

QString displayName(BrowserKind kind)
{
    return QString::fromLatin1(info(kind).name);
}

std::optional<BrowserKind> fromBundleID(const QString &id)
{
    for (BrowserKind k : allCases())
        if (bundleID(k) == id)
            return k;
    return std::nullopt;
}

std::optional<BrowserKind> fromExecutable(const QString &executablePath)
{
    // The kernel marks a replaced program's file " (deleted)"; an updated browser still runs.
    QString path = executablePath;
    // The suffix is ten characters with its leading space: "/opt/brave/brave (deleted)" becomes
    // "/opt/brave/brave", and the name "brave" finds its row.
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    const QString name = QFileInfo(path).fileName();
    // An empty path, or one ending in a slash, has no file name to judge.
    if (name.isEmpty())
        return std::nullopt;
    for (const KindInfo &row : table())
        if (row.executables.contains(name))
            return row.kind;
    return std::nullopt;
}

bool isFirefox(BrowserKind kind)
{
    return kind == BrowserKind::firefox || kind == BrowserKind::firefoxEsr;
}

QString nativeHostFolder(BrowserKind kind)
{
    // Firefox and Firefox ESR share ".mozilla/native-messaging-hosts"; Brave gives
    // "BraveSoftware/Brave-Browser/NativeMessagingHosts". The result is relative, so the caller
    // must join it to the right base: home for the first two, ".config" for the others.
    const QString base = QString::fromLatin1(info(kind).configFolder);
    return isFirefox(kind) ? base + QStringLiteral("/native-messaging-hosts")
                           : base + QStringLiteral("/NativeMessagingHosts");
}

QString externalExtensionsFolder(BrowserKind kind)
{
    if (isFirefox(kind))
        return QString();
    return QString::fromLatin1(info(kind).configFolder) + QStringLiteral("/External Extensions");
}

} // namespace browserKind
