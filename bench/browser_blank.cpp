// From the browser extension's report of a blocked address to the tab being blank, in a real
// headless Chromium through the real host and link; then what the host costs while idle.
// The program's side here is the browser monitor, which answers a report with the blank
// exactly as the session engine does.

#include "app/engine/browser_monitor.h"
#include "core/browser_link.h"
#include "core/browser_tab.h"
#include "core/system_clock.h"
#include "platform/linux/local_browser_bridge.h"
#include "tests/browser/chromium_driver.h"
#include "tests/browser/page_server.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Members are destroyed in reverse order, and this order matters: the browser goes before the
// pages it loads, the monitor before the bridge and clock it was given, and the temporary folder
// last.
struct Rig {
    QTemporaryDir tmp;
    SystemClock clock;
    platform::LocalBrowserBridge bridge;
    std::unique_ptr<BrowserMonitor> monitor;
    PageServer pages;
    ChromiumDriver browser;
    QString session;
    // When the blocked address was reported, and when the blank page was.
    std::optional<qint64> reportedAt;
    std::optional<qint64> blankAt;
    QElapsedTimer since;
    qint64 hostPid = 0;

    // Brings everything up in the order the parts need each other: the socket listens and the
    // monitor is set before the browser starts, and the host manifest is on disk by then. Returns
    // false at the first step that fails.
    bool start()
    {
        // Started once and never restarted; both times are read from it, so only their difference
        // has a meaning.
        since.start();
        const QString bin = QStringLiteral(SORVANEL_TEST_BIN_DIR);
        const QString runtime = tmp.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime + QStringLiteral("/sorvanel"));
        ::chmod(QFile::encodeName(runtime + QStringLiteral("/sorvanel")).constData(), 0700);
        if (!bridge.listen(runtime + QStringLiteral("/sorvanel/browser-link")))
            return false;
        monitor = std::make_unique<BrowserMonitor>(&bridge, clock);
        // Runs for each report of the tabs. The first sighting of the blocked address notes the
        // time and asks for the blank; later ones change nothing until the benchmark resets both
        // times.
        monitor->onReport = [this](BrowserKind kind, const QList<BrowserTab> &tabs) {
            for (const BrowserTab &t : tabs) {
                if (t.url.contains(QLatin1String("blocked.test")) && !reportedAt) {
                    reportedAt = since.nsecsElapsed();
                    monitor->blankTab(kind, t.windowID, t.url);
                } else if (t.url == QLatin1String("about:blank") && reportedAt && !blankAt) {
                    // Counted only after a blocked address was reported, so a tab that was blank
                    // beforehand does not end the measurement.
                    blankAt = since.nsecsElapsed();
                }
            }
        };
        QFile f(bin + QStringLiteral("/BrowserExtension/chromium/manifest.json"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // Chromium derives an extension's ID from the key in its manifest. The same key is used
        // here, so that the host manifest names the ID the loaded extension will have.
        const QByteArray key =
            QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("key")).toString().toLatin1();
        const QString profile = tmp.path() + QStringLiteral("/profile");
        QDir().mkpath(profile + QStringLiteral("/NativeMessagingHosts"));
        QFile manifest(profile + QStringLiteral("/NativeMessagingHosts/") + browserLink::hostName()
                       + QStringLiteral(".json"));
        if (!manifest.open(QIODevice::WriteOnly))
            return false;
        manifest.write(browserLink::hostManifest(BrowserKind::chromium, bin + QStringLiteral("/sorvanel-browser-host"),
                                                 browserLink::chromiumExtensionID(QByteArray::fromBase64(key))));
        // Closing writes out the buffered text, so the browser finds the whole manifest when it
        // looks for the host.
        manifest.close();
        if (!browser.start({profile, bin + QStringLiteral("/BrowserExtension/chromium"), runtime,
                            tmp.path() + QStringLiteral("/chromium.log"), QString()}))
            return false;
        // Waits with the event loop running, which the bridge needs to take the connection. The
        // limit is a minute, as a cold browser start can be slow.
        if (!QTest::qWaitFor([this] { return monitor->isConnected(BrowserKind::chromium); }, 60000))
            return false;
        const QList<QJsonObject> targets = browser.targets(QStringLiteral("page"));
        if (targets.isEmpty())
            return false;
        session = browser.attach(targets[0].value(QLatin1String("targetId")).toString());
        // Looked up only now, since the connection shows that the host is running.
        hostPid = findHost();
        return !session.isEmpty();
    }

    // Goes through the numbered entries of /proc for a direct child of the browser whose
    // executable is the host. Checking the parent keeps out a host started by another browser.
    // Gives 0 when none matches.
    qint64 findHost() const
    {
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && platform::LocalBrowserBridge::parentOf(pid) == browser.pid()
                && QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe"))
                       .symLinkTarget()
                       .endsWith(QLatin1String("/sorvanel-browser-host")))
                return pid;
        }
        return 0;
    }
};

// Benchmark functions receive only the state, so main shares its rig through this pointer, set
// before the benchmarks run.
Rig *rig = nullptr;
// Every navigation's time from the report to the blank, in milliseconds, for the spread.
std::vector<double> samples;

void BM_ReportToBlank(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        // Both must be cleared before the navigation: with an old time in place the report handler
        // would neither note the new address nor ask for the blank.
        rig->reportedAt.reset();
        rig->blankAt.reset();
        // The growing number makes each address new (/1, /2 and so on), so every round is a real
        // navigation.
        rig->browser.call(QStringLiteral("Page.navigate"),
                          {{QStringLiteral("url"), rig->pages.url(QStringLiteral("blocked.test"),
                                                                  QStringLiteral("/") + QString::number(++n))}},
                          rig->session);
        if (!QTest::qWaitFor([] { return rig->blankAt.has_value(); }, 30000)) {
            state.SkipWithError("the tab was not blanked");
            return;
        }
        // The library wants seconds and the spread is kept in milliseconds: 45,000,000 ns goes in
        // as 0.045 and 45.
        state.SetIterationTime(double(*rig->blankAt - *rig->reportedAt) / 1e9);
        samples.push_back(double(*rig->blankAt - *rig->reportedAt) / 1e6);
    }
}
// Manual time counts only the span from report to blank, not the navigation before it or the
// polling of the wait.
BENCHMARK(BM_ReportToBlank)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// CPU time (user and system, in clock ticks) and resident size of a process.
std::pair<qint64, qint64> cost(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
    QFile status(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/status"));
    if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may hold spaces or parentheses itself, so the
    // split starts after the last one. Index 0 is then field 3, which puts user and system time,
    // fields 14 and 15, at 11 and 12.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    qint64 rss = -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            rss = line.mid(6).trimmed().split(' ').first().toLongLong();
    return {f.value(11).toLongLong() + f.value(12).toLongLong(), rss};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared after the application object, so the rig is torn down while Qt is still up.
    Rig r;
    if (!r.start()) {
        std::fprintf(stderr, "browser_blank: the browser or its extension did not come up\n");
        return 1;
    }
    rig = &r;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        // Picks the nearest sample by rank from the sorted list. With 20 samples the median is
        // index 10 (0.5 × 19 + 0.5) and the 90th percentile index 17 (17.6 cut down).
        const auto at = [](double share) { return samples[size_t(share * double(samples.size() - 1) + 0.5)]; };
        std::printf("report to blank: median %.0f ms, 90th percentile %.0f ms, slowest %.0f ms (%zu navigations)\n",
                    at(0.5), at(0.9), samples.back(), samples.size());
    }

    // The host connected and nothing asked of it: what it costs over ten seconds.
    const auto before = cost(r.hostPid);
    // Waits in the event loop rather than sleeping, so the bridge is still served and the host
    // sees a live program.
    QTest::qWait(10000);
    const auto after = cost(r.hostPid);
    const double ticks = double(sysconf(_SC_CLK_TCK));
    // Ticks over ticks per second over ten seconds: 5 ticks at 100 a second are 0.5 % of a core.
    std::printf("host idle: %.2f %% of one core over 10 s, %lld kB resident\n",
                100.0 * double(after.first - before.first) / ticks / 10.0, static_cast<long long>(after.second));
    rig = nullptr;
    return 0;
}
