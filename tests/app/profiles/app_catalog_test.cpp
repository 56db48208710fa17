/*
 * Checks which programs the catalogue offers, under what name and in what order, by scanning real
 * entry files in a temporary folder. The fixture writes the same entries before each test, most of
 * them probing one reason to list, rename or leave out a program, and fixes the language, desktop
 * and own identity so that the machine's settings play no part. Results are flattened to "name =
 * identity" lines, so one comparison covers name, identity and order. The tests then change an
 * option, the running programs or the files, and scan again.
 */
#include "app/profiles/app_catalog.h"
#include "app/profiles/installed_app.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two application folders in XDG order: the user's first, then the system's.
class AppCatalogTest : public ::testing::Test {
protected:
    // Each test gets its own folder, removed with the fixture, so files changed by one test never
    // reach another.
    QTemporaryDir tmp;
    QString user() const { return tmp.path() + "/home/applications"; }
    QString system() const { return tmp.path() + "/usr/applications"; }

    // Creates missing parent folders, which the entries under kde/ need, and replaces a file that
    // already exists, which lets a test rewrite an entry.
    void write(const QString &dir, const QString &file, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(dir + "/" + file).path());
        QFile f(dir + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The given lines go last and so still belong to the [Desktop Entry] group. They must supply
    // the name, as the common part has none.
    static QByteArray app(const QByteArray &lines)
    {
        return "[Desktop Entry]\nType=Application\nExec=true\n" + lines + "\n";
    }

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The system's copy is written first on purpose: the order of the folders in the options
        // decides which one wins, not the order of writing.
        write(system(), "editor.desktop", app("Name=Old Editor\nIcon=accessories-text-editor"));
        write(user(), "editor.desktop", app("Name=Editor\nIcon=/nonexistent/editor.png"));
        write(system(), "retired.desktop", app("Name=Retired"));
        // The user's `Hidden=true` must also suppress the system's entry of the same identity, not
        // merely be skipped itself.
        write(user(), "retired.desktop", app("Name=Retired\nHidden=true"));
        write(system(), "org.example.Atlas.desktop",
              app("Name=Atlas\nName[de]=Weltatlas\nName[fa]=\xd8\xa7\xd8\xb7\xd9\x84\xd8\xb3"));
        write(system(), "zeta.desktop", app("Name=zeta"));
        write(system(), "tool10.desktop", app("Name=Tool 10"));
        write(system(), "tool2.desktop", app("Name=Tool 2"));
        // The subfolder becomes part of the identity: kde/konsole.desktop is listed as
        // kde-konsole.
        write(system(), "kde/konsole.desktop", app("Name=Konsole\nName[de]=Konsole DE"));
        write(system(), "helper.desktop", app("Name=Helper\nNoDisplay=true"));
        write(system(), "gnome-only.desktop", app("Name=GNOME Only\nOnlyShowIn=GNOME;"));
        // One matching desktop in the list is enough, so this entry stays although "Old" does not
        // match.
        write(system(), "xfce-only.desktop", app("Name=XFCE Only\nOnlyShowIn=XFCE;Old;"));
        write(system(), "not-xfce.desktop", app("Name=Not XFCE\nNotShowIn=XFCE;"));
        write(system(), "gone.desktop", app("Name=Gone\nTryExec=/nonexistent/gone"));
        // The group header is never closed. Such a file must be passed over without spoiling the
        // rest of the scan.
        write(system(), "broken.desktop", "[Desktop Entry\nType=Application\nName=Broken\n\xff\xfe");
        write(system(), "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.com\n");
        // This identity equals `selfBundleID` in the options, so the entry is left out; its name
        // has no say in that.
        write(system(), "sorvanel.desktop", app("Name=Quenlow"));
        write(system(), "org.gnome.Nautilus.desktop", app("Name=Files"));
        write(system(), "readme.txt", "Name=Not an entry");
    }

    AppCatalog::Options options(AppLanguage language) const
    {
        AppCatalog::Options o;
        // The order is the precedence, highest first. The third folder does not exist and must not
        // disturb the scan.
        o.applicationDirs = {user(), system(), tmp.path() + "/missing/applications"};
        o.language = language;
        o.currentDesktop = QStringLiteral("XFCE");
        o.selfBundleID = QStringLiteral("sorvanel");
        return o;
    }
    static QStringList names(const QList<InstalledApp> &apps)
    {
        QStringList out;
        for (const InstalledApp &a : apps)
            out.append(a.name + " = " + a.bundleID);
        return out;
    }
};

TEST_F(AppCatalogTest, ListsTheVisibleEntriesOncePerIDSortedByName)
{
    // "Tool 10" comes before "Tool 2" because digits are compared one character at a time, not as
    // whole numbers.
    const QList<InstalledApp> apps = AppCatalog::scan(options(AppLanguage::english));
    EXPECT_EQ(names(apps), (QStringList{
                               "Atlas = org.example.Atlas",
                               "Editor = editor",
                               "Konsole = kde-konsole",
                               "Tool 10 = tool10",
                               "Tool 2 = tool2",
                               "XFCE Only = xfce-only",
                               "zeta = zeta",
                           }))
        << qPrintable(names(apps).join("\n"));
    // The user's entry overrides the system's, with its own file and icon.
    const InstalledApp &editor = apps[1];
    EXPECT_EQ(editor.path, user() + "/editor.desktop");
    EXPECT_EQ(editor.icon, "/nonexistent/editor.png");
}

TEST_F(AppCatalogTest, NamesAndOrderFollowTheProgramsLanguage)
{
    QStringList german = names(AppCatalog::scan(options(AppLanguage::german)));
    EXPECT_EQ(german.first(), "Editor = editor");
    EXPECT_TRUE(german.contains("Weltatlas = org.example.Atlas"));
    EXPECT_TRUE(german.contains("Konsole DE = kde-konsole"));
    // Sorting uses the translated name: Atlas leads the English list, but as Weltatlas it moves to
    // just before XFCE Only. The `contains` check above matters, since `indexOf` gives -1 for a
    // missing line.
    EXPECT_EQ(german.indexOf("Weltatlas = org.example.Atlas"), german.indexOf("XFCE Only = xfce-only") - 1);

    const QStringList persian = names(AppCatalog::scan(options(AppLanguage::persian)));
    EXPECT_TRUE(persian.contains(QString::fromUtf8("\xd8\xa7\xd8\xb7\xd9\x84\xd8\xb3") + " = org.example.Atlas"));
    // An entry without a name in the language keeps its plain one.
    EXPECT_TRUE(persian.contains("Konsole = kde-konsole"));
}

// By default the program is regular and has no entry path, the case in which it can be offered
// from its window alone.
platform::RunningApp running(qint32 pid, const QString &id, const QString &name,
                             platform::ActivationPolicy policy = platform::ActivationPolicy::regular,
                             const QString &path = {})
{
    platform::RunningApp r;
    r.pid = pid;
    r.bundleID = id;
    r.name = name;
    r.activationPolicy = policy;
    r.path = path;
    return r;
}

TEST_F(AppCatalogTest, RunningProgramsWithoutAnEntryAreOfferedByTheirWindowsName)
{
    AppCatalog::Options o = options(AppLanguage::english);
    // Process 100 is recognised by this number, as its identity "Sorvanel" differs in case from
    // the configured one. Process 18 has another number and is recognised by its identity.
    o.selfPid = 100;
    // Two rows leave by rules of their own: the tray program is not regular, and the last one has
    // no identity to list it under. Of the two "Blender-custom" rows the first supplies the name.
    o.running = {
        running(11, "Blender-custom", "Blender-custom"), // a self-built binary
        running(12, "notepad++.exe", "notepad++.exe"),   // through a compatibility layer
        running(13, "Krita-appimage", QString()),        // no name: its identity
        running(14, "editor", "Editor window", platform::ActivationPolicy::regular,
                user() + "/editor.desktop"), // has an entry
        running(15, "helper", "Helper"),     // its entry hides it
        running(16, "tray-thing", "Tray", platform::ActivationPolicy::accessory),
        running(17, "Blender-custom", "Second copy"), // once per identity
        running(100, "Sorvanel", "Quenlow"),          // the program itself
        running(18, "sorvanel", "Quenlow"),
        running(19, "org.gnome.Shell", "Shell"), // exempt desktop part
        running(20, QString(), "Nameless"),
    };
    const QList<InstalledApp> apps = AppCatalog::scan(o);
    const QStringList listed = names(apps);
    // Running programs are sorted in among the installed ones. Case is ignored, or "notepad++.exe"
    // would come after "XFCE Only".
    EXPECT_EQ(listed, (QStringList{
                          "Atlas = org.example.Atlas",
                          "Blender-custom = Blender-custom",
                          "Editor = editor",
                          "Konsole = kde-konsole",
                          "Krita-appimage = Krita-appimage",
                          "notepad++.exe = notepad++.exe",
                          "Tool 10 = tool10",
                          "Tool 2 = tool2",
                          "XFCE Only = xfce-only",
                          "zeta = zeta",
                      }))
        << qPrintable(listed.join("\n"));
    // No entry file and no icon of its own: the picker shows the neutral one.
    const InstalledApp &blender = apps[1];
    EXPECT_TRUE(blender.path.isEmpty());
    EXPECT_TRUE(blender.icon.isEmpty());
}

TEST_F(AppCatalogTest, NoFoldersGiveAnEmptyList)
{
    AppCatalog::Options o = options(AppLanguage::english);
    o.applicationDirs = {tmp.path() + "/nothing/here"};
    EXPECT_TRUE(AppCatalog::scan(o).isEmpty());
}

TEST_F(AppCatalogTest, WithoutADesktopNameOnlyRestrictedEntriesGo)
{
    AppCatalog::Options o = options(AppLanguage::english);
    // An unknown desktop matches no list, so `OnlyShowIn` always excludes and `NotShowIn` never
    // does.
    o.currentDesktop.clear();
    const QStringList listed = names(AppCatalog::scan(o));
    EXPECT_TRUE(listed.contains("Not XFCE = not-xfce"));
    EXPECT_FALSE(listed.contains("XFCE Only = xfce-only"));
    EXPECT_FALSE(listed.contains("GNOME Only = gnome-only"));
}

TEST_F(AppCatalogTest, EveryScanSeesWhatChangedSinceTheLast)
{
    const AppCatalog::Options o = options(AppLanguage::english);
    const QStringList before = names(AppCatalog::scan(o));
    // A repeat with nothing changed must give the same list. The options stay the same throughout,
    // so later differences can come only from the files.
    EXPECT_EQ(names(AppCatalog::scan(o)), before);

    // The new file lies in a subfolder, and adding it leaves the modification time of the top
    // folder alone. Checking only the top folder would miss it.
    write(system(), "kde/new-app.desktop", app("Name=Brand New"));
    EXPECT_TRUE(names(AppCatalog::scan(o)).contains("Brand New = kde-new-app"));

    // Rewriting a file adds and removes no names in its folder, so this change shows only in the
    // file itself.
    write(user(), "editor.desktop", app("Name=Editor renamed by the user"));
    EXPECT_TRUE(names(AppCatalog::scan(o)).contains("Editor renamed by the user = editor"));

    ASSERT_TRUE(QFile::remove(system() + "/zeta.desktop"));
    const QStringList after = names(AppCatalog::scan(o));
    EXPECT_FALSE(after.contains("zeta = zeta"));
    // Comparing with a scan that bypasses the cache shows that the three changes together left
    // nothing stale and lost nothing.
    EXPECT_EQ(after, names(AppCatalog::scanUncached(o)));
}

} // namespace
