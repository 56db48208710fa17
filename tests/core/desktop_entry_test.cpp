/*
 * Tests the desktop entry code on strings held in memory and on real files in a temporary folder.
 * The string tests cover splitting and joining Exec lines, escaping values and parsing whole entry
 * texts; reader and writer are checked against each other by round trips, so a changed rule on one
 * side needs its match on the other. The index tests write entries to disk, scan the folders in
 * order of priority and look the results up. The tests of folders and locales change environment
 * variables of the whole process and restore them before they end.
 */
#include "core/desktop_entry.h"
#include "core/desktop_entry_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An empty expected list covers both an empty Exec and one that can't be split.
struct ExecCase {
    const char *exec;
    QStringList expected;
};

class ExecArguments : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecArguments, SplitsQuotesAndDropsFieldCodes)
{
    const ExecCase &c = GetParam();
    EXPECT_EQ(desktopEntry::execArguments(QString::fromUtf8(c.exec)), c.expected) << c.exec;
}

// A field code standing alone takes its whole argument with it, while one inside an argument loses
// just its own two characters: "app --file=%f" gives "--file=". A doubled percent sign becomes
// one, so "100%%" gives "100%". Quotes hold "/opt/My App/run" together, and an empty pair of
// quotes still counts as an argument. A quote that never closes gives no arguments at all, not the
// part before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecArguments,
    ::testing::Values(ExecCase{"firefox %u", {"firefox"}}, ExecCase{"gimp-2.10 %U", {"gimp-2.10"}},
                      ExecCase{"  app   --flag  ", {"app", "--flag"}},
                      ExecCase{"\"/opt/My App/run\" --new-window %F", {"/opt/My App/run", "--new-window"}},
                      ExecCase{"sh -c \"echo \\\"hi\\\" \\$HOME \\`x\\` \\\\\"",
                               {"sh", "-c", "echo \"hi\" $HOME `x` \\"}},
                      ExecCase{"app --percent=100%% %i %c %k", {"app", "--percent=100%"}},
                      ExecCase{"app --file=%f", {"app", "--file="}}, ExecCase{"app \"\"", {"app", ""}},
                      ExecCase{"app \"unterminated", {}}, ExecCase{"", {}}));

TEST(DesktopEntryExec, JoinRoundTripsHostileArguments)
{
    // Each argument holds something one of the two layers must protect: quotes, a dollar sign,
    // backticks, a line break, a backslash. The lone percent sign has to be doubled on joining, or
    // splitting would take it for a field code. The null string comes back as an empty argument,
    // which Qt compares as equal.
    const QStringList args{
        QStringLiteral("/tmp/it's a \"dir\"/$(touch pwned)/sor vanel"),
        QStringLiteral("--watchdog"),
        QStringLiteral("line\nbreak\tand\\backslash"),
        QStringLiteral("100%"),
        QStringLiteral("`cmd` ; rm -rf ~ | x & y"),
        QString(),
        QStringLiteral("key=value"),
    };
    // Through the file form too: escaped for the file, read back, unescaped, split.
    const QString written = desktopEntry::escapeValue(desktopEntry::joinExec(args));
    // An entry is read line by line, so a raw line break here would cut the value short.
    EXPECT_FALSE(written.contains(u'\n'));
    // The layers come off in the reverse order of writing: first the file's escapes, then the
    // quoting of Exec. Swapped, one layer would use up backslashes that belong to the other.
    EXPECT_EQ(desktopEntry::execArguments(desktopEntry::unescapeValue(written)), args);
}

TEST(DesktopEntryValue, EscapesResolveAndOthersStay)
{
    // The escape before the quote stays whole, backslash included, because it isn't one of the
    // file's own escapes; the quoting of Exec still needs it.
    EXPECT_EQ(desktopEntry::unescapeValue(QStringLiteral("a\\sb\\nc\\td\\re\\\\f\\\"g")),
              QStringLiteral("a b\nc\td\re\\f\\\"g"));
    // A backslash at the very end has no character to escape and is kept, not dropped or read
    // past.
    EXPECT_EQ(desktopEntry::unescapeValue(QStringLiteral("trailing\\")), QStringLiteral("trailing\\"));
}

// Whatever white space a value starts or ends with, written and read back it is the same.
class ValueRoundTrip : public ::testing::TestWithParam<const char16_t *> {};
TEST_P(ValueRoundTrip, WrittenValueReadsBackEqual)
{
    const QString value = QString::fromUtf16(GetParam());
    // The blanks around the value are part of the test: the parser has to strip these, so the
    // value's own outer white space survives only if escapeValue has made it visible.
    const QString text =
        "[Desktop Entry]\nType=Application\nName = " + desktopEntry::escapeValue(value) + " \nExec=app\n";
    const auto entry = desktopEntry::parse(text, "app", "/x/app.desktop", {});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, value) << text.toStdString();
}
// Qt counts more than the ASCII blanks as white space: the no-break space, U+0085 and U+2028 are
// trimmed too. The escaping has to protect whatever the trimming takes, at both ends, and a value
// of nothing but blanks.
INSTANTIATE_TEST_SUITE_P(Cases, ValueRoundTrip,
                         ::testing::Values(u"plain", u" lead", u"trail ", u"  both  ", u"   ", u"\tTab\t",
                                           u"vertical\v", u"\vvertical", u"form\f", u"no-break\u00A0",
                                           u"\u00A0no-break", u"ideographic\u3000", u"\u3000ideographic",
                                           u"next line\u0085", u"line sep\u2028", u"para sep\u2029", u"thin\u2009",
                                           u"narrow\u202F", u"ogham\u1680", u"cr\r", u"mixed \u00A0\v \u3000 ",
                                           u"in the middle keeps  two"));

struct IdCase {
    const char *id;
    bool safe;
};
class SafeIDs : public ::testing::TestWithParam<IdCase> {};
TEST_P(SafeIDs, RejectPathsAndTraversal)
{
    EXPECT_EQ(desktopEntry::isSafeID(QString::fromUtf8(GetParam().id)), GetParam().safe) << GetParam().id;
}
// Two dots in a row are refused even inside a name, as in "x..y", while single dots pass. A slash,
// a line break or an empty id fails as well.
INSTANTIATE_TEST_SUITE_P(Cases, SafeIDs,
                         ::testing::Values(IdCase{"org.gnome.Terminal", true}, IdCase{"kde-konsole", true},
                                           IdCase{"", false}, IdCase{"../../etc/passwd", false}, IdCase{"a/b", false},
                                           IdCase{"..", false}, IdCase{"x..y", false}, IdCase{"a\nb", false}));

TEST(DesktopEntryParse, ReadsMainGroupAndLocalizedName)
{
    // The text mixes what real files contain: a comment, a header ending in a carriage return,
    // blanks around an equals sign. The action group repeats Name and Exec, and its values must
    // not replace those of the main group.
    const QString text = QStringLiteral("# comment\n"
                                        "[Desktop Entry]\r\n"
                                        "Type=Application\n"
                                        "Name=Files\n"
                                        "Name[de]=Dateien\n"
                                        "Name[fa_IR]=\u067E\u0631\u0648\u0646\u062F\u0647\u200C\u0647\u0627\n"
                                        "Exec=nautilus --new-window %U\n"
                                        "StartupWMClass = Org.gnome.Nautilus\n"
                                        "NoDisplay=true\n"
                                        "Path=/srv\\swork\n"
                                        "\n"
                                        "[Desktop Action new-window]\n"
                                        "Name=Other\n"
                                        "Exec=other\n");
    // No Name key matches en_GB or en, so the plain Name is the fallback.
    const auto en = desktopEntry::parse(text, QStringLiteral("org.gnome.Nautilus"), QStringLiteral("/x.desktop"),
                                        {QStringLiteral("en_GB")});
    ASSERT_TRUE(en);
    EXPECT_EQ(en->name, QStringLiteral("Files"));
    // Exec keeps its field codes here; they are dropped later, when execArguments splits it.
    EXPECT_EQ(en->exec, QStringLiteral("nautilus --new-window %U"));
    EXPECT_EQ(en->startupWMClass, QStringLiteral("Org.gnome.Nautilus"));
    EXPECT_EQ(en->workingDirectory, QStringLiteral("/srv work"));
    EXPECT_TRUE(en->noDisplay);

    // The entry has no key for de_DE, so the lookup must drop both encoding and country to reach
    // Name[de].
    const auto de = desktopEntry::parse(text, {}, {}, {QStringLiteral("de_DE.UTF-8")});
    ASSERT_TRUE(de);
    EXPECT_EQ(de->name, QStringLiteral("Dateien"));
    const auto fa = desktopEntry::parse(text, {}, {}, {QStringLiteral("fa_IR")});
    ASSERT_TRUE(fa);
    EXPECT_TRUE(fa->name.startsWith(QChar(0x067E)));
}

TEST(DesktopEntryParse, RejectsNonApplicationsAndHidden)
{
    EXPECT_FALSE(desktopEntry::parse(QStringLiteral("[Desktop Entry]\nType=Link\nName=x\n"), {}, {}));
    EXPECT_FALSE(desktopEntry::parse(QStringLiteral("[Desktop Entry]\nType=Application\nHidden=true\n"), {}, {}));
    // Keys before the first group header belong to no group and count for nothing.
    EXPECT_FALSE(desktopEntry::parse(QStringLiteral("Type=Application\n"), {}, {}));
    EXPECT_FALSE(desktopEntry::parse(QStringLiteral("[Other]\nType=Application\n"), {}, {}));
}

TEST(DesktopEntryIdForPath, NestedFoldersBecomeDashes)
{
    EXPECT_EQ(desktopEntry::idForPath(QStringLiteral("/usr/share/applications"),
                                      QStringLiteral("/usr/share/applications/kde/konsole.desktop")),
              QStringLiteral("kde-konsole"));
    // A trailing slash on the folder must neither leave a dash in front of the id nor cost its
    // first letter.
    EXPECT_EQ(desktopEntry::idForPath(QStringLiteral("/usr/share/applications/"),
                                      QStringLiteral("/usr/share/applications/firefox.desktop")),
              QStringLiteral("firefox"));
    // A file outside the folder, or without the .desktop suffix, has no id and gives an empty
    // string.
    EXPECT_EQ(desktopEntry::idForPath(QStringLiteral("/a"), QStringLiteral("/b/x.desktop")), QString());
    EXPECT_EQ(desktopEntry::idForPath(QStringLiteral("/a"), QStringLiteral("/a/x.txt")), QString());
}

// Makes the parent folders as needed. A failed ASSERT leaves just this helper, so the calling test
// records the failure but runs on. The content reaches the disk when the QFile is destroyed on
// return.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(DesktopEntryIndexScan, EarlierFoldersWinAndHiddenShadows)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString user = tmp.filePath(QStringLiteral("user/applications"));
    const QString system = tmp.filePath(QStringLiteral("system/applications"));
    writeFile(user + "/editor.desktop", "[Desktop Entry]\nType=Application\nName=User Editor\nExec=ed\n");
    writeFile(system + "/editor.desktop", "[Desktop Entry]\nType=Application\nName=System Editor\nExec=ed\n");
    // This entry has no use of its own; it hides the system entry with the same id.
    writeFile(user + "/gone.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
    writeFile(system + "/gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\n");
    writeFile(system + "/kde/konsole.desktop",
              "[Desktop Entry]\nType=Application\nName=Konsole\nExec=konsole\nStartupWMClass=konsole\n");
    writeFile(system + "/notes.txt", "not an entry");

    // The order of the list is the priority, and a folder that doesn't exist is passed over
    // without failing the scan.
    const DesktopEntryIndex index =
        DesktopEntryIndex::scan({user, system, tmp.filePath(QStringLiteral("missing"))}, {});
    ASSERT_TRUE(index.byID(QStringLiteral("editor")));
    EXPECT_EQ(index.byID(QStringLiteral("editor"))->name, QStringLiteral("User Editor"));
    // The hidden entry must claim its id although it is not listed. If the scan just skipped it,
    // the system's "gone" would appear again.
    EXPECT_EQ(index.byID(QStringLiteral("gone")), nullptr);
    ASSERT_TRUE(index.byID(QStringLiteral("kde-konsole")));
    EXPECT_EQ(index.byStartupWMClass(QStringLiteral("konsole"))->id, QStringLiteral("kde-konsole"));
    // Five .desktop files leave two entries: "editor" once, and "kde-konsole".
    EXPECT_EQ(index.entries().size(), 2);
}

TEST(DesktopEntryDirs, FollowXdgVariablesAndSkipRelative)
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the restoring at the end depends on that difference.
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", "/home/u/data");
    // Of the four parts, the relative and the empty one are dropped, and the trailing slash must
    // not double up before "applications".
    qputenv("XDG_DATA_DIRS", "/opt/share:relative/share::/usr/share/");
    EXPECT_EQ(desktopEntry::applicationDirs(),
              (QStringList{"/home/u/data/applications", "/opt/share/applications", "/usr/share/applications"}));
    qunsetenv("XDG_DATA_DIRS");
    // The first folder comes from XDG_DATA_HOME, which is still set, so the comparison with the
    // defaults starts after it.
    EXPECT_EQ(desktopEntry::applicationDirs().mid(1),
              (QStringList{"/usr/local/share/applications", "/usr/share/applications"}));
    qputenv("XDG_DATA_HOME", oldHome);
    if (oldDirs.isNull())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", oldDirs);
    // For an unset variable the line above has stored an empty value, so the unsetting has to come
    // after it.
    if (oldHome.isNull())
        qunsetenv("XDG_DATA_HOME");
}

// A launcher or interpreter in Exec says nothing of which application a window belongs to:
// every script started by python would otherwise be the same program.
TEST(DesktopEntryIndexScan, LaunchersAndInterpretersNeverIdentifyAProgram)
{
    // The whole file name decides, not its beginning: "python3.11" counts as python with a
    // version, while "pythonista" and "envoy" are programs of their own.
    const struct {
        const char *program;
        bool launcher;
    } cases[] = {
        {"env", true},     {"/usr/bin/env", true},        {"sh", true},          {"/bin/bash", true}, {"dash", true},
        {"python3", true}, {"/usr/bin/python3.11", true}, {"python", true},      {"perl", true},      {"java", true},
        {"flatpak", true}, {"/usr/bin/gedit", false},     {"pythonista", false}, {"bashful", false},  {"envoy", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desktopEntry::isLauncherProgram(QString::fromLatin1(c.program)), c.launcher) << c.program;

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString apps = tmp.filePath(QStringLiteral("applications"));
    writeFile(apps + "/script.desktop",
              "[Desktop Entry]\nType=Application\nName=Script\nExec=/usr/bin/env python3 tool.py\n");
    writeFile(apps + "/shell.desktop", "[Desktop Entry]\nType=Application\nName=Shell\nExec=/bin/sh -c true\n");
    const DesktopEntryIndex index = DesktopEntryIndex::scan({apps}, {});
    // Both entries stay in the index; they just can't be found by their program.
    EXPECT_EQ(index.entries().size(), 2);
    // The lookup takes canonical paths, and /bin/sh is often a link to another shell, so dash is
    // asked for too. A path missing on this system becomes an empty string, which must find
    // nothing either.
    for (const char *program : {"/usr/bin/env", "/bin/sh", "/bin/dash", "/usr/bin/dash"})
        EXPECT_EQ(index.byProgram(QFileInfo(QString::fromLatin1(program)).canonicalFilePath()), nullptr) << program;
}

TEST(DesktopEntryLocales, LanguageListComesFirstUnlessTheLocaleIsC)
{
    // The loop that restores the values goes by position, so saved must keep this order.
    const char *vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QList<QByteArray> saved;
    for (const char *v : vars)
        saved.append(qgetenv(v));
    // Clears all four variables first, since an LC_ALL or LC_MESSAGES from the surrounding
    // environment would otherwise outrank the LANG set here.
    auto set = [&](const char *language, const char *lang) {
        for (const char *v : vars)
            qunsetenv(v);
        if (language)
            qputenv("LANGUAGE", language);
        if (lang)
            qputenv("LANG", lang);
    };

    set("fa:de", "en_US.UTF-8");
    // Just the front of the list is compared, because further names may follow.
    EXPECT_EQ(desktopEntry::systemLocaleNames().mid(0, 3), (QStringList{"fa", "de", "en_US.UTF-8"}));
    set("fa:de", "C.UTF-8");
    // With the C locale the language list is ignored, as gettext does.
    EXPECT_EQ(desktopEntry::systemLocaleNames().first(), QStringLiteral("C.UTF-8"));
    set(nullptr, "de_DE.UTF-8");
    EXPECT_EQ(desktopEntry::systemLocaleNames().first(), QStringLiteral("de_DE.UTF-8"));

    // The localized name follows the first language of the list that the entry has.
    const QString text = QStringLiteral(
        "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\nName[fa]=\u0641\u0627\u06cc\u0644\u200c\u0647\u0627\nExec=f\n");
    set("it:de:fa", "en_US.UTF-8");
    // Italian has no key in the entry, so German, next in the list, wins over Persian although
    // both are there.
    EXPECT_EQ(desktopEntry::parse(text, QStringLiteral("f"), QString(), desktopEntry::systemLocaleNames())->name,
              QStringLiteral("Dateien"));

    // The checks above are EXPECTs, which don't leave the test when they fail, so this restoring
    // is still reached.
    for (int i = 0; i < 4; ++i) {
        if (saved[i].isNull())
            qunsetenv(vars[i]);
        else
            qputenv(vars[i], saved[i]);
    }
}

} // namespace
