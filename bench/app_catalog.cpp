// Speed of the app picker over 500 desktop entries.
//
//   BM_CatalogScan        reading and sorting 500 entries (goal: under 100 ms, also the first time)
//   BM_CatalogUnchanged   the same when nothing changed since the last scan
//   BM_PickerOpen         showing the picker again: a new sheet, a new scan (goal: under 20 ms)
//   BM_PickerKeystroke    narrowing the list by one typed letter (goal: under 5 ms)
#include "app/profiles/app_catalog.h"

#include "app/profiles/app_picker_sheet.h"
#include "app/ui/app_text_field.h"
#include "core/allowed_app.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 500;

// 500 entries of the shapes desktops install: localized names, icons, some hidden, a few
// in vendor sub-folders.
struct Fixture {
    // Declared before the options that point into it. The folder is removed when the fixture is
    // destroyed, which for the shared one is at the end of the process.
    QTemporaryDir dir;
    AppCatalog::Options options;

    // Of the 500 files, the 20 whose number divides by 25 go into the vendor folder, and the 25
    // whose number divides by 20 are marked NoDisplay.
    Fixture()
    {
        const QString apps = dir.path() + "/applications";
        QDir().mkpath(apps + "/vendor");
        for (int i = 0; i < kEntries; ++i) {
            const QString file =
                (i % 25 == 0 ? apps + "/vendor/" : apps + "/") + QStringLiteral("org.example.App%1.desktop").arg(i);
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly))
                continue;
            QByteArray text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
            // 7919 shares no factor with 500, so each number from 0 to 499 comes up exactly once
            // but out of file order: files 0, 1 and 2 are named 0, 419 and 338. That gives the
            // sort real work without ties.
            text += "Name=Application " + QByteArray::number((i * 7919) % kEntries) + "\n";
            text += "Name[de]=Anwendung " + QByteArray::number(i) + "\n";
            text += "Name[fa]=\xd8\xa8\xd8\xb1\xd9\x86\xd8\xa7\xd9\x85\xd9\x87 " + QByteArray::number(i) + "\n";
            text += "Comment=Does thing number " + QByteArray::number(i) + "\n";
            text += "Exec=/usr/bin/app" + QByteArray::number(i) + " %U\n";
            text += "Icon=application-x-executable\nTerminal=false\nCategories=Utility;\n";
            if (i % 20 == 0)
                text += "NoDisplay=true\n";
            // A second group with its own Name and Exec, which a reader must not mix up with those
            // of the main entry.
            text += "\n[Desktop Action new]\nName=New window\nExec=/usr/bin/app --new\n";
            f.write(text);
        }
        options.applicationDirs = {apps};
        options.language = AppLanguage::english;
        options.currentDesktop = QStringLiteral("XFCE");
        options.selfBundleID = QStringLiteral("sorvanel");
    }
};

// Built on first use and shared by all the benchmarks, so the files are written only once, and
// outside the timed loops because each benchmark calls this first.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_CatalogScan(benchmark::State &state)
{
    Fixture &f = fixture();
    // The first scan in the process, before anything is warm on our side.
    QElapsedTimer first;
    first.start();
    qsizetype count = AppCatalog::scanUncached(f.options).size();
    // Nanoseconds to milliseconds: 42,000,000 becomes 42.
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state)
        count = AppCatalog::scanUncached(f.options).size();
    state.counters["apps"] = double(count);
}

void BM_CatalogUnchanged(benchmark::State &state)
{
    Fixture &f = fixture();
    // A scan before the loop, so that the timed ones all find a folder that has been scanned
    // already.
    AppCatalog::scan(f.options);
    for (auto _ : state)
        benchmark::DoNotOptimize(AppCatalog::scan(f.options).size());
}

void BM_PickerOpen(benchmark::State &state)
{
    Fixture &f = fixture();
    // The binding's two lambdas refer to this list, so it must outlive each sheet made from them.
    QList<AllowedApp> selected;
    Binding<QList<AllowedApp>> binding{[&selected] { return selected; },
                                       [&selected](const QList<AllowedApp> &l) { selected = l; }};
    const auto catalog = [&f] { return AppCatalog::scan(f.options); };
    {
        // An untimed first showing takes the one-time costs, such as loading fonts. The block
        // destroys this sheet before the loop starts.
        AppPickerSheet first(binding, nullptr, catalog);
        first.open();
        first.grab();
    }
    for (auto _ : state) {
        // Made and destroyed inside the loop, so the figure covers building, scanning, painting
        // and tearing down.
        AppPickerSheet sheet(binding, nullptr, catalog);
        sheet.open();
        sheet.grab(); // the visible rows, icons included
        benchmark::DoNotOptimize(sheet.apps().size());
    }
}

void BM_PickerKeystroke(benchmark::State &state)
{
    Fixture &f = fixture();
    QList<AllowedApp> selected;
    Binding<QList<AllowedApp>> binding{[&selected] { return selected; },
                                       [&selected](const QList<AllowedApp> &l) { selected = l; }};
    AppPickerSheet sheet(binding, nullptr, [&f] { return AppCatalog::scan(f.options); });
    sheet.open();
    // Each text adds one character to the one before; the last is empty and clears the search, so
    // the next round starts from the full list again. The clearing step is part of the average
    // too.
    const QStringList typed{"a",           "ap",           "app",           "appl",           "appli",
                            "applic",      "applica",      "applicat",      "applicati",      "applicatio",
                            "application", "application ", "application 4", "application 42", ""};
    qsizetype i = 0;
    for (auto _ : state) {
        // The index wraps after the 15 texts: step 14 clears the field and step 15 types "a"
        // again.
        sheet.searchField()->setPlainText(typed[i++ % typed.size()]);
        benchmark::DoNotOptimize(sheet.filtered().size());
    }
}

} // namespace

BENCHMARK(BM_CatalogScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Must come before the QApplication, which reads the variable when it is built. A platform set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the library's own flags out of the arguments, so it runs before the benchmarks do.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
