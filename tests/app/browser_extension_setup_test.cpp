/*
 * Exercises BrowserExtensionSetup::install against a throwaway home and installation inside a
 * temporary folder. The fixture lays out the host program, a manifest and two packages; a test
 * then installs for a browser, checks the returned Result and compares the files that appeared
 * under home. For Brave that is a host manifest plus an external-extension entry, both tied to the
 * id derived from the manifest's key. For Firefox it is the host manifest alone.
 */
#include "app/engine/browser_extension_setup.h"
#include "core/browser_link.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, since QFile::open does not. A failed ASSERT leaves only this
// helper, so the caller carries on with the test already marked as failed.
void put(const QString &path, const QByteArray &bytes, QFile::Permissions extra = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (extra)
        f.setPermissions(f.permissions() | extra);
}

// A missing or malformed file gives an empty object, so the caller's comparison fails on an empty
// value instead of crashing.
QJsonObject read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// A home and an installation: the host, and the built extension whose key is "abc".
class ExtensionSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Filled by position: home, configHome, hostProgram, extensionDirectory. The config folder
        // lies inside home, so one listing of home catches writes to either.
        places = {dir.path() + QStringLiteral("/home"), dir.path() + QStringLiteral("/home/.config"),
                  dir.path() + QStringLiteral("/install/sorvanel-browser-host"),
                  dir.path() + QStringLiteral("/install/ext")};
        put(places.hostProgram, "#!/bin/sh\n", QFile::ExeOwner);
        put(places.extensionDirectory + QStringLiteral("/chromium/manifest.json"),
            R"({"manifest_version":3,"version":"1.0","key":"YWJj"})");
        put(places.extensionDirectory + QStringLiteral("/quenlow.crx"), "Cr24");
        put(places.extensionDirectory + QStringLiteral("/quenlow.xpi"), "PK");
    }

    // Paths come back relative and sorted, because QDirIterator promises no order. Hidden is
    // needed to see folders such as .config and .mozilla.
    QStringList filesUnder(const QString &folder) const
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(QDir(folder).relativeFilePath(it.next()));
        out.sort();
        return out;
    }

    QTemporaryDir dir;
    BrowserExtensionSetup::Places places;
    // Chromium's id for the key: the first 16 bytes of its SHA-256 in hex, with digits 0 to f
    // written as a to p. YWJj is base64 for abc, whose hash starts ba7816bf, hence lkhibglp. A new
    // key in SetUp needs a new id here.
    const QString id = QStringLiteral("lkhibglpipabmpokebebeanofnkocccd");
};

} // namespace

TEST_F(ExtensionSetupTest, TheChromiumFamilyGetsTheHostAndTheExtensionInItsOwnFolders)
{
    ASSERT_EQ(BrowserExtensionSetup::install(BrowserKind::brave, places), BrowserExtensionSetup::Result::installed);
    EXPECT_EQ(filesUnder(places.home),
              (QStringList{".config/BraveSoftware/Brave-Browser/External Extensions/" + id + ".json",
                           ".config/BraveSoftware/Brave-Browser/NativeMessagingHosts/org.sorvanel.browser_link.json"}));
    const QJsonObject host =
        read(places.configHome
             + QStringLiteral("/BraveSoftware/Brave-Browser/NativeMessagingHosts/org.sorvanel.browser_link.json"));
    EXPECT_EQ(host.value(QLatin1String("path")).toString(), places.hostProgram);
    EXPECT_EQ(host.value(QLatin1String("allowed_origins")).toArray(),
              QJsonArray{QStringLiteral("chrome-extension://") + id + QLatin1Char('/')});
    const QJsonObject external =
        read(places.configHome + QStringLiteral("/BraveSoftware/Brave-Browser/External Extensions/") + id
             + QStringLiteral(".json"));
    EXPECT_EQ(external.value(QLatin1String("external_crx")).toString(),
              places.extensionDirectory + QStringLiteral("/quenlow.crx"));
    // Must equal the version in the manifest that SetUp writes.
    EXPECT_EQ(external.value(QLatin1String("external_version")).toString(), QStringLiteral("1.0"));
}

TEST_F(ExtensionSetupTest, FirefoxGetsOnlyTheHostAndTheUserAddsTheExtension)
{
    ASSERT_EQ(BrowserExtensionSetup::install(BrowserKind::firefoxEsr, places),
              BrowserExtensionSetup::Result::addByHand);
    EXPECT_EQ(filesUnder(places.home), (QStringList{".mozilla/native-messaging-hosts/org.sorvanel.browser_link.json"}));
    EXPECT_EQ(read(places.home + QStringLiteral("/.mozilla/native-messaging-hosts/org.sorvanel.browser_link.json"))
                  .value(QLatin1String("allowed_extensions"))
                  .toArray(),
              QJsonArray{browserLink::firefoxExtensionID()});
    EXPECT_EQ(BrowserExtensionSetup::firefoxPackage(places),
              places.extensionDirectory + QStringLiteral("/quenlow.xpi"));
}

TEST_F(ExtensionSetupTest, WithoutTheHostOrTheExtensionNothingIsWritten)
{
    const struct {
        const char *what;
        QString remove;
        BrowserKind kind;
    } cases[] = {
        {"no host", places.hostProgram, BrowserKind::chromium},
        {"no package", places.extensionDirectory + QStringLiteral("/quenlow.crx"), BrowserKind::chromium},
        {"no key", places.extensionDirectory + QStringLiteral("/chromium/manifest.json"), BrowserKind::chrome},
        {"no Firefox file", places.extensionDirectory + QStringLiteral("/quenlow.xpi"), BrowserKind::firefox},
    };
    for (const auto &c : cases) {
        // Puts back the file the previous case removed, so each case lacks exactly one. Home is
        // not emptied, so a file written by one case would fail the later ones too.
        SetUp();
        QFile::remove(c.remove);
        EXPECT_EQ(BrowserExtensionSetup::install(c.kind, places), BrowserExtensionSetup::Result::unavailable) << c.what;
        EXPECT_TRUE(filesUnder(places.home).isEmpty()) << c.what;
    }
}
