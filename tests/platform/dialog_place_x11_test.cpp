// Every dialog of the program stands by its frame inside the work area, title bar included,
// with the status strip keeping its band at the top.
#include "app/main_window/dialog_place.h"
#include "platform/desktop/status_item.h"
#include "tests/platform/x11_probe.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct DialogCase {
    const char *name;
    // Made with the main window as its parent, or none; shown by the test.
    std::function<QDialog *(QWidget *parent, const QRect &screen)> make;
};
void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.name;
}

class DialogPlaceX11 : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogPlaceX11, StandsByItsFrameInsideTheWorkArea)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
    DialogPlace place;
    qApp->installEventFilter(&place);
    QMenu menu;
    platform::StatusItem strip(&menu, QIcon(), QIcon(), platform::StatusItem::Kind::strip);
    Probe probe;
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.workArea().top() > 0; }, 5000)) << "the strip keeps no band";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    // The main window at the work area's top, as the program puts it on a small screen.
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("main")));
    window.resize(screen.width() / 2, screen.height() / 2);
    window.move(probe.workArea().topLeft());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    ASSERT_TRUE(probe.windowManagerRoundTrip());

    const std::unique_ptr<QDialog> dialog(GetParam().make(&window, screen));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 5000));
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    programRoundTrip();
    const QRect area = probe.workArea();
    QRect frame;
    // Checked again once framed: the place may move once, then holds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            frame = probe.frameOf(xcb_window_t(dialog->winId()));
            return area.contains(frame);
        },
        3000))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
        << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    EXPECT_GT(frame.height(), dialog->height()) << "no title bar: the window manager did not frame it";

    if (!screenshots::directory().isEmpty())
        screenshots::keep(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                          QDir(screenshots::directory())
                              .filePath(QStringLiteral("x11-dialog-place-%1.png").arg(QLatin1String(GetParam().name))));
    dialog->close();
    qApp->removeEventFilter(&place);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogPlaceX11,
                         ::testing::Values(
                             // Taller than the screen, as the app picker is on a laptop's screen.
                             DialogCase{"TallerThanTheScreen",
                                        [](QWidget *parent, const QRect &screen) {
                                            auto *d = new QDialog(parent);
                                            auto *column = new QVBoxLayout(d);
                                            auto *body = new QLabel(QStringLiteral("apps"));
                                            body->setMinimumSize(200, 200);
                                            column->addWidget(body);
                                            d->resize(screen.width() / 3, screen.height() + 100);
                                            return d;
                                        }},
                             // Of ordinary size over a window at the top: centred, its title bar not above the area.
                             DialogCase{"OverAWindowAtTheTop",
                                        [](QWidget *parent, const QRect &screen) {
                                            auto *d = new QDialog(parent);
                                            d->resize(screen.width() / 3, screen.height() / 2 + 60);
                                            return d;
                                        }},
                             // A question without a window of its own to belong to.
                             DialogCase{"AQuestionWithoutAWindow",
                                        [](QWidget *, const QRect &) {
                                            return new QMessageBox(QMessageBox::Warning, QStringLiteral("Quenlow"),
                                                                   QStringLiteral("Quit with unsaved changes?"),
                                                                   QMessageBox::Ok | QMessageBox::Cancel);
                                        }}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
