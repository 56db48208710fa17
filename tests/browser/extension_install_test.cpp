// The permission card's install, as a user's browser meets it: the card's writes into a fresh
// home, then a fresh profile of the real browser started the way a user starts it (no
// extension on its command line), which must take the extension, start the host the card
// registered and give the program a tab listing.

#include "app/engine/browser_extension_setup.h"
#include "app/engine/browser_monitor.h"
#include "app/engine/browser_result.h"
#include "core/browser_link.h"
#include "core/browser_tab.h"
#include "platform/linux/local_browser_bridge.h"
#include "tests/browser/browser_journey_fixture.h"
#include "tests/browser/chromium_driver.h"
#include "tests/browser/firefox_driver.h"
#include "tests/browser/page_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>

namespace {

class ExtensionInstall : public ::testing::Test {
protected:
    ExtensionInstall()
    {
        home = tmp.path() + QStringLiteral("/home");
        runtimeDir = tmp.path() + QStringLiteral("/runtime");
        QDir().mkpath(home);
        QDir().mkpath(runtimeDir + QStringLiteral("/sorvanel"));
        ::chmod(QFile::encodeName(runtimeDir).constData(), 0700);
        ::chmod(QFile::encodeName(runtimeDir + QStringLiteral("/sorvanel")).constData(), 0700);
        bridge.listen(runtimeDir + QStringLiteral("/sorvanel/browser-link"));
        places = {home, home + QStringLiteral("/.config"), browser_test::hostProgram(), browser_test::extensionDir()};
    }

    void TearDown() override
    {
        if (!HasFailure())
            return;
        QFile log(tmp.path() + QStringLiteral("/browser.log"));
        if (log.open(QIODevice::ReadOnly))
            std::cerr << log.readAll().right(4000).toStdString();
    }

    // Asks the browser's extension for its tabs until a listing shows `url`; true when one
    // did before the ceiling.
    bool listingShows(BrowserKind kind, const QString &url, int ceilingMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ceilingMs) {
            std::optional<BrowserResult> result;
            monitor.fetchTabs(kind, 10, &monitor, [&](const BrowserResult &r) { result = r; });
            (void)QTest::qWaitFor([&] { return result.has_value(); }, 15000);
            if (result && result->kind == BrowserResult::Kind::tabs)
                for (const BrowserTab &tab : result->tabs)
                    if (tab.url == url)
                        return true;
            QTest::qWait(200);
        }
        return false;
    }

    QString log() const { return tmp.path() + QStringLiteral("/browser.log"); }

    QTemporaryDir tmp;
    QString home;
    QString runtimeDir;
    SystemClock clock;
    platform::LocalBrowserBridge bridge;
    BrowserMonitor monitor{&bridge, clock};
    BrowserExtensionSetup::Places places;
    PageServer pages;
};

} // namespace

TEST_F(ExtensionInstall, ChromiumTakesTheExtensionFromItsExternalFolderAtItsNextStart)
{
    ASSERT_EQ(BrowserExtensionSetup::install(BrowserKind::chromium, places), BrowserExtensionSetup::Result::installed);
    const QString id = BrowserExtensionSetup::chromiumID(places.extensionDirectory);
    ASSERT_EQ(id.size(), 32);

    // The profile is the one Chromium keeps under the user's configuration folder.
    ChromiumDriver browser;
    ASSERT_TRUE(browser.start({home + QStringLiteral("/.config/chromium"), QString(), runtimeDir, log(), home}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.isConnected(BrowserKind::chromium); }, 180000))
        << "the extension never connected";

    // The id the browser gave the package is the one the host's registration names.
    const QList<QJsonObject> workers = browser.targets(QStringLiteral("service_worker"));
    ASSERT_EQ(workers.size(), 1);
    EXPECT_TRUE(workers[0]
                    .value(QLatin1String("url"))
                    .toString()
                    .startsWith(QStringLiteral("chrome-extension://") + id + QLatin1Char('/')))
        << qPrintable(workers[0].value(QLatin1String("url")).toString());

    // The start page, not the browser's own pages (which count as pages too).
    QString tab;
    for (const QJsonObject &page : browser.targets(QStringLiteral("page")))
        if (page.value(QLatin1String("url")).toString() == QLatin1String("about:blank"))
            tab = page.value(QLatin1String("targetId")).toString();
    ASSERT_FALSE(tab.isEmpty());
    const QString session = browser.attach(tab);
    ASSERT_FALSE(session.isEmpty());
    const QString url = pages.url(QStringLiteral("site.test"), QStringLiteral("/work"));
    ASSERT_TRUE(browser.call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, session));
    EXPECT_TRUE(listingShows(BrowserKind::chromium, url));
}

// Firefox takes an add-on its maker has not signed only once the user allows that; the card
// tells that step, which the test takes in the profile's preferences, and then adds the
// file the card names as a user does (for good, not for the session only).
TEST_F(ExtensionInstall, FirefoxEsrTakesTheCardsFileOnceUnsignedAddOnsAreAllowed)
{
    ASSERT_EQ(BrowserExtensionSetup::install(BrowserKind::firefoxEsr, places),
              BrowserExtensionSetup::Result::addByHand);
    const QString package = BrowserExtensionSetup::firefoxPackage(places);
    ASSERT_TRUE(QFileInfo::exists(package));

    FirefoxDriver browser;
    ASSERT_TRUE(browser.start({tmp.path() + QStringLiteral("/profile"),
                               home,
                               runtimeDir,
                               log(),
                               {QStringLiteral("site.test")},
                               {QStringLiteral("user_pref(\"xpinstall.signatures.required\", false);")}}))
        << qPrintable(browser.lastError());
    const std::optional<QJsonValue> added = browser.call(
        QStringLiteral("Addon:Install"), {{QStringLiteral("path"), package}, {QStringLiteral("temporary"), false}});
    ASSERT_TRUE(added) << qPrintable(browser.lastError());
    EXPECT_EQ(added->toString(), browserLink::firefoxExtensionID());
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.isConnected(BrowserKind::firefoxEsr); }, 120000))
        << "the extension never connected";

    const QString url = pages.url(QStringLiteral("site.test"), QStringLiteral("/work"));
    browser.call(QStringLiteral("WebDriver:Navigate"), {{QStringLiteral("url"), url}});
    EXPECT_TRUE(listingShows(BrowserKind::firefoxEsr, url));
}

// Without that step Firefox refuses the file, which is why the card asks for it.
TEST_F(ExtensionInstall, FirefoxEsrRefusesTheFileWhileSignaturesAreRequired)
{
    FirefoxDriver browser;
    ASSERT_TRUE(browser.start({tmp.path() + QStringLiteral("/profile"), home, runtimeDir, log(), {}, {}}))
        << qPrintable(browser.lastError());
    EXPECT_FALSE(browser.call(QStringLiteral("Addon:Install"),
                              {{QStringLiteral("path"), BrowserExtensionSetup::firefoxPackage(places)},
                               {QStringLiteral("temporary"), false}}));
    EXPECT_TRUE(browser.lastError().contains(QLatin1String("SIGNEDSTATE_REQUIRED"))) << qPrintable(browser.lastError());
}
