#include "app/profiles/app_picker_sheet.h"
#include "app/profiles/installed_app.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme.h"
#include "app/ui/themed_label.h"
#include "core/allowed_app.h"
#include "tests/support/control_heights_probe.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

InstalledApp installed(const QString &name, const QString &id, const QString &icon = {})
{
    return {name, id, "/usr/share/applications/" + id + ".desktop", icon};
}

const QList<InstalledApp> &catalogue()
{
    static const QList<InstalledApp> apps{
        installed("Calculator", "org.gnome.Calculator", "accessories-calculator"),
        installed("Firefox", "firefox", "firefox"),
        installed("GNU Image Manipulation Program", "gimp", "gimp"),
        installed("Google Chrome", "com.google.Chrome", "google-chrome"),
        installed("LibreOffice Writer", "libreoffice-writer", "libreoffice-writer"),
        installed("Terminal", "org.gnome.Terminal", "utilities-terminal"),
        installed("Text Editor", "org.gnome.TextEditor", "accessories-text-editor"),
        installed("Tom & Jerry", "tom-and-jerry"),
    };
    return apps;
}

// The allowed apps live here; every write through the binding is counted.
struct Selection {
    QList<AllowedApp> apps;
    int writes = 0;
    Binding<QList<AllowedApp>> binding()
    {
        return {[this] { return apps; },
                [this](const QList<AllowedApp> &list) {
                    apps = list;
                    ++writes;
                }};
    }
};

class AppPickerSheetTest : public ::testing::Test {
protected:
    void SetUp() override { screenshots::applyLook(AppLanguage::english, ColorTheme::dusk); }
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    Selection selection;
    int scans = 0;
    QList<InstalledApp> offered = catalogue();

    std::unique_ptr<AppPickerSheet> open()
    {
        auto sheet = std::make_unique<AppPickerSheet>(selection.binding(), nullptr, [this] {
            ++scans;
            return offered;
        });
        sheet->open();
        return sheet;
    }
    static QStringList ids(const QList<InstalledApp> &apps)
    {
        QStringList out;
        for (const InstalledApp &a : apps)
            out.append(a.bundleID);
        return out;
    }
    void type(AppPickerSheet &sheet, const QString &query) { sheet.searchField()->setPlainText(query); }
};

TEST_F(AppPickerSheetTest, OpensWithoutBlockingAndScansOnEveryShowing)
{
    auto sheet = open(); // open() returns at once: a blocking exec() would never get here
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(AppPickerSheet::kWidth, AppPickerSheet::kHeight));
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(sheet->apps(), catalogue());
    EXPECT_EQ(sheet->list()->model()->rowCount(), catalogue().size());
    EXPECT_EQ(sheet->searchField()->placeholder(), AppStrings::english().searchApps);
    EXPECT_EQ(sheet->doneButton()->label(), AppStrings::english().done);

    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(selection.writes, 0);

    // A second sheet scans again and starts with an empty search.
    offered.append(installed("Zim", "zim"));
    auto again = open();
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(again->query(), QString());
    EXPECT_EQ(again->apps().size(), catalogue().size() + 1);
}

TEST_F(AppPickerSheetTest, SearchMatchesNamesIgnoringCaseAndKeepsTheOrder)
{
    auto sheet = open();
    const struct {
        QString query;
        QStringList ids;
    } cases[] = {
        {"", ids(catalogue())},
        {"TEXT", {"org.gnome.TextEditor"}},
        {"o",
         {"org.gnome.Calculator", "firefox", "gimp", "com.google.Chrome", "libreoffice-writer", "org.gnome.TextEditor",
          "tom-and-jerry"}},
        {"org.gnome", {}}, // identifiers are not searched
        {"Firefox ", {}},  // a blank counts
        {" ", {"gimp", "com.google.Chrome", "libreoffice-writer", "org.gnome.TextEditor", "tom-and-jerry"}},
        {"& J", {"tom-and-jerry"}},
        {"nothing like it", {}},
    };
    for (const auto &c : cases) {
        type(*sheet, c.query);
        EXPECT_EQ(sheet->query(), c.query);
        EXPECT_EQ(ids(sheet->filtered()), c.ids) << qPrintable(c.query);
        EXPECT_EQ(sheet->list()->model()->rowCount(), c.ids.size()) << qPrintable(c.query);
    }
}

TEST_F(AppPickerSheetTest, EachTickAndUntickIsOneWrite)
{
    selection.apps = {{"org.gnome.TextEditor", "Editor (old name)"}, {"not-installed", "Gone"}};
    auto sheet = open();
    const InstalledApp &calculator = catalogue()[0];
    const InstalledApp &editor = catalogue()[6];

    // Stored under another name, still ticked; the stored name stays.
    EXPECT_TRUE(sheet->isAllowed(editor));
    EXPECT_FALSE(sheet->isAllowed(calculator));

    sheet->setAllowed(calculator, true);
    EXPECT_EQ(selection.writes, 1);
    EXPECT_EQ(selection.apps.last(), (AllowedApp{"org.gnome.Calculator", "Calculator"}));

    // Ticking what is already allowed adds nothing and writes nothing.
    sheet->setAllowed(calculator, true);
    sheet->setAllowed(editor, true);
    EXPECT_EQ(selection.writes, 1);
    EXPECT_EQ(selection.apps.size(), 3);

    // Unticking takes every entry of the identifier, in one write; the rest keep their place.
    selection.apps.insert(0, {"org.gnome.Calculator", "Calculator copy"});
    sheet->setAllowed(calculator, false);
    EXPECT_EQ(selection.writes, 2);
    EXPECT_EQ(selection.apps,
              (QList<AllowedApp>{{"org.gnome.TextEditor", "Editor (old name)"}, {"not-installed", "Gone"}}));

    sheet->setAllowed(calculator, false);
    EXPECT_EQ(selection.writes, 2);
}

TEST_F(AppPickerSheetTest, ClickingARowTogglesIt)
{
    auto sheet = open();
    type(*sheet, "chrome");
    QListView *list = sheet->list();
    ASSERT_EQ(list->model()->rowCount(), 1);
    QApplication::processEvents();
    const QPoint centre = list->visualRect(list->model()->index(0, 0)).center();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(selection.apps, (QList<AllowedApp>{{"com.google.Chrome", "Google Chrome"}}));
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    screenshots::saveAllLooks(sheet.get(), "app-picker-search");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(selection.apps.isEmpty());
    EXPECT_EQ(selection.writes, 2);
}

// The rows tick as the thoughts page does, with a round tick, not a square box: a ticked row
// shows a disc, an unticked one an open ring with the row showing through it. The row the
// list cuts at its foot fades out, and nothing fades once the list is at its end.
TEST_F(AppPickerSheetTest, RoundTicksAndAFadingLastRow)
{
    offered.clear();
    const int unticked = 1;
    for (int i = 0; i < 30; ++i) {
        offered.append(installed(QStringLiteral("App %1").arg(i), QStringLiteral("app%1").arg(i)));
        if (i != unticked)
            selection.apps.append({offered.last().bundleID, offered.last().name});
    }
    auto sheet = open();
    QApplication::processEvents();
    QListView *list = sheet->list();
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    const QRgb accent = Theme::current().accent.rgb();
    // A row's tick centre, in the list: the tick sits 10 in from the leading edge.
    const auto tickCentre = [&](int row) {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        return QPoint(r.left() + 10 + 10, r.center().y());
    };
    const auto tickPixel = [&](int row, QPoint fromCentre) {
        const QImage picture = sheet->grab().toImage();
        return picture.pixel(list->viewport()->mapTo(sheet.get(), tickCentre(row) + fromCentre));
    };
    const QPoint inDisc(0, -6), inSquaresCorner(-7, -7), inLowerDisc(0, 6);
    EXPECT_EQ(tickPixel(0, inDisc), accent);
    EXPECT_NE(tickPixel(0, inSquaresCorner), accent) << "a square box, not a round tick";

    // The middle of an open ring is the row itself, as between the ring and the icon; a
    // box would fill it with its face.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4
               && std::abs(qBlue(a) - qBlue(b)) <= 4;
    };
    const QRgb ringMiddle = tickPixel(unticked, QPoint(0, 0));
    const QRgb beside = tickPixel(unticked, QPoint(15, 0));
    EXPECT_TRUE(near(ringMiddle, beside))
        << "the unticked mark is filled: " << std::hex << ringMiddle << " against the row's " << beside;

    // The lowest row whose tick shows inside the list: it lies in the fade.
    const int foot = list->viewport()->height();
    const auto inFade = [&](int row, QPoint fromCentre) {
        const int y = tickCentre(row).y() + fromCentre.y();
        return y > foot - AppPickerSheet::kFadeHeight && y < foot;
    };
    int cutRow = list->indexAt(QPoint(40, foot - 12)).row();
    if (list->visualRect(list->model()->index(cutRow, 0)).center().y() + inDisc.y() > foot - 3)
        --cutRow;
    ASSERT_GT(cutRow, unticked);
    ASSERT_TRUE(inFade(cutRow, inDisc));
    EXPECT_NE(tickPixel(cutRow, inDisc), accent) << "the cut row does not fade";

    // At the end the last row's tick, low enough to lie where the fade would be, is whole.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const int last = int(offered.size()) - 1;
    ASSERT_TRUE(inFade(last, inLowerDisc));
    EXPECT_EQ(tickPixel(last, inLowerDisc), accent) << "the last row fades at the end of the list";
}

// The search field and "Done" stand as tall as the fields and buttons of the page it opens from.
TEST_F(AppPickerSheetTest, TheSearchFieldAndDoneShareThePagesHeights)
{
    auto sheet = open();
    QApplication::processEvents();
    ASSERT_TRUE(sheet->searchField()->parentWidget()->isVisible());
    const QStringList off = controlHeightsProbe::offHeight(sheet.get());
    EXPECT_TRUE(off.isEmpty()) << off.join(QStringLiteral("; ")).toStdString();
}

TEST_F(AppPickerSheetTest, Looks)
{
    selection.apps = {{"firefox", "Firefox"}, {"org.gnome.Terminal", "Terminal"}};
    auto sheet = open();
    screenshots::saveAllLooks(sheet.get(), "app-picker");
    offered.clear();
    auto empty = open();
    EXPECT_EQ(empty->list()->model()->rowCount(), 0);
    screenshots::saveAllLooks(empty.get(), "app-picker-empty");
}

} // namespace

// The sheet has no heading and nothing stands in for an empty list: the search field
// comes first, and a search that finds nothing leaves the list empty in its place.
TEST_F(AppPickerSheetTest, NoHeadingTheProgramsScrollBarAndNoLineForAnEmptyList)
{
    struct Case {
        AppLanguage language;
        const AppStrings &texts;
    };
    for (const Case &c :
         {Case{AppLanguage::persian, AppStrings::persian()}, Case{AppLanguage::english, AppStrings::english()},
          Case{AppLanguage::german, AppStrings::german()}}) {
        screenshots::applyLook(c.language, ColorTheme::dawn);
        offered = catalogue();
        auto sheet = open();
        // The window system's title bar names it; inside, no label at all but the rows'.
        EXPECT_EQ(sheet->windowTitle(), c.texts.appPickerTitle);
        EXPECT_TRUE(sheet->findChildren<QLabel *>().isEmpty());
        EXPECT_TRUE(sheet->list()->isVisible());
        // The search field's box is the first thing below the sheet's top margin.
        const QWidget *box = sheet->searchField()->parentWidget();
        EXPECT_EQ(box->mapTo(sheet.get(), QPoint(0, 0)).y(), 20);
        // The thin themed bar, as on the pages.
        QScrollBar *bar = sheet->list()->verticalScrollBar();
        EXPECT_EQ(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar), 10);

        type(*sheet, QStringLiteral("zzzz"));
        EXPECT_EQ(sheet->list()->model()->rowCount(), 0);
        EXPECT_TRUE(sheet->list()->isVisible());
        EXPECT_TRUE(sheet->findChildren<QLabel *>().isEmpty());
        screenshots::save(sheet.get(),
                          QStringLiteral("app-picker-nothing-found-%1").arg(appLanguage::rawValue(c.language)));
        sheet->close();
    }
}
