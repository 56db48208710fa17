// The Shell extension's files for each shell, and what its state tells the user.
#include "platform/wayland/shell_extension.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace ext = platform::shellExtension;

// Only the part before the first dot counts, and it must be a number as a whole: "45.beta" gives
// 45, while "4x.1" gives nothing rather than 4. A space in front does no harm.
TEST(ShellExtension, ReadsTheMajorVersionOfTheShell)
{
    const struct {
        const char *text;
        std::optional<int> major;
    } cases[] = {{"43.9", 43},  {"44", 44},         {"45.beta", 45},        {"50.1", 50},
                 {" 47.2", 47}, {"", std::nullopt}, {"beta", std::nullopt}, {"4x.1", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(ext::shellMajor(QString::fromLatin1(c.text)), c.major) << c.text;
}

// GNOME Shell loads extensions as ES modules from 45 on and through the older imports object
// before that. Neither side loads the other's form, so 44 and 45 are the pair that matters most
// here.
TEST(ShellExtension, GivesModulesFrom45AndTheOlderImportsBefore)
{
    const struct {
        int major;
        bool modules;
        const char *listed;
    } cases[] = {{43, false, "43"}, {44, false, "44"}, {45, true, "45"},
                 {48, true, "48"},  {50, true, "50"},  {53, true, "53"}};
    for (const auto &c : cases) {
        const QMap<QString, QByteArray> files = ext::filesFor(c.major);
        const QByteArray script = files.value(QStringLiteral("extension.js"));
        // A missing file comes back from value() as an empty array, which would pass the checks
        // for absent text below, so the case stops here.
        ASSERT_FALSE(script.isEmpty()) << c.major;
        EXPECT_EQ(script.contains("export default class"), c.modules) << c.major;
        EXPECT_EQ(script.contains("imports.gi"), !c.modules) << c.major;
        EXPECT_FALSE(script.contains("@EXTENSION_VERSION@")) << c.major;
        // The metadata is JSON and claims the running shell, so the shell loads it.
        QJsonParseError error{};
        const QJsonObject meta = QJsonDocument::fromJson(files.value(QStringLiteral("metadata.json")), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << c.major;
        EXPECT_EQ(meta.value(QStringLiteral("uuid")).toString(), QLatin1String(ext::kUuid));
        // This is the same constant that the status cases below compare the extension's answer
        // with.
        EXPECT_EQ(meta.value(QStringLiteral("version")).toInt(), int(ext::kVersion));
        EXPECT_TRUE(meta.value(QStringLiteral("shell-version")).toArray().contains(QLatin1String(c.listed))) << c.major;
    }
    // 42 is below the oldest shell served, and the empty map says that there is nothing to install
    // for it.
    EXPECT_TRUE(ext::filesFor(42).isEmpty());
}

// The result has three outcomes: true when files were written, false when the folder already held
// the same ones, and nullopt when writing failed.
TEST(ShellExtension, InstallsOnlyWhatDiffers)
{
    QTemporaryDir home;
    const QString folder = ext::folderIn(home.path());
    EXPECT_EQ(ext::install(folder, ext::filesFor(43)), std::optional<bool>(true));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/extension.js")));
    EXPECT_EQ(ext::install(folder, ext::filesFor(43)), std::optional<bool>(false));
    // The shell was upgraded to one that loads modules: the files change.
    EXPECT_EQ(ext::install(folder, ext::filesFor(46)), std::optional<bool>(true));
    // A folder that cannot be made.
    QFile blocker(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent is a plain file, so no folder can be made below it, whatever rights the test runs
    // with.
    EXPECT_EQ(ext::install(home.filePath(QStringLiteral("file/sub")), ext::filesFor(43)), std::nullopt);
}

// In their order, the facts are the state number the shell reports, whether user extensions are
// switched off, the version the extension answered with, and whether it was installed just now.
TEST(ShellExtension, TellsWhatIsMissing)
{
    using S = ext::Status;
    // Several facts can hold at once, so the cases also fix which one wins. State 1 alone is
    // unknown until an answer comes, yet with user extensions switched off it is told as that. No
    // state at all means a new login is needed right after an install, and unknown otherwise.
    const struct {
        const char *name;
        ext::Facts facts;
        S status;
    } cases[] = {
        {"answering", {1, false, ext::kVersion, false}, S::ready},
        {"an older program's answers", {1, false, ext::kVersion - 1, false}, S::outdated},
        {"installed now, unknown to the shell", {std::nullopt, false, std::nullopt, true}, S::needsLogin},
        {"installed now, shell says uninstalled", {99, false, std::nullopt, true}, S::needsLogin},
        // Installed at an earlier start: the shell still waits for the user to log in again.
        {"installed before, shell says uninstalled", {99, false, std::nullopt, false}, S::needsLogin},
        {"user turned it off", {2, false, std::nullopt, false}, S::disabled},
        {"loaded but never enabled", {6, false, std::nullopt, false}, S::disabled},
        {"failed to load", {3, false, std::nullopt, false}, S::broken},
        {"shell too new for it", {4, false, std::nullopt, false}, S::broken},
        {"user extensions off", {1, true, std::nullopt, false}, S::userExtensionsOff},
        {"enabled, no answer yet", {1, false, std::nullopt, false}, S::unknown},
        {"nothing known", {}, S::unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ext::statusOf(c.facts), c.status) << c.name;
}

} // namespace

namespace {

// The input is the list as GVariant text, where "@as []" is the typed form of an empty list.
// nullopt means write nothing, either because the entry is already there or because the text is
// not a list. Writing a fresh list in that last case would drop the extensions the user had
// enabled.
TEST(ShellExtension, AddsItselfToTheShellsListOfEnabledExtensions)
{
    const QString mine = QStringLiteral("'quenlow@sorvanel.org'");
    const struct {
        const char *printed;
        std::optional<QString> expected;
    } cases[] = {
        {"@as []", QStringLiteral("[") + mine + QStringLiteral("]")},
        {"['a@b.org']\n", QStringLiteral("['a@b.org', ") + mine + QStringLiteral("]")},
        {"['a@b.org', 'quenlow@sorvanel.org']", std::nullopt},
        {"not a list", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::shellExtension::withExtensionEnabled(QString::fromLatin1(c.printed)), c.expected)
            << c.printed;
}

} // namespace
