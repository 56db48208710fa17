// The shared X11 atom cache and property reader, on the toolkit's own connection.
#include "platform/x11/property_read.h"
#include "platform/x11/x11_atoms.h"
#include "tests/platform/x11_probe.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// The X errors that reach the toolkit's event handling while it lives.
class ErrorCatcher : public QAbstractNativeEventFilter {
public:
    ErrorCatcher() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~ErrorCatcher() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (type == "xcb_generic_event_t" && event->response_type == 0)
            errors.append(reinterpret_cast<const xcb_generic_error_t *>(event)->resource_id);
        return false;
    }
    QList<uint32_t> errors;
};

struct ReadCase {
    const char *name;
    // What the window holds: nothing, a 32-bit list, or 8-bit text; or no window at all.
    enum class Window { gone, unset, cardinals, text } window;
    QList<uint32_t> expected;
    // What the whole answer says besides.
    bool answered = true;
    // The text of an 8-bit property; none for the others.
    QString text = QString();
};

} // namespace

TEST(X11Atoms, AnAtomIsAskedOnceAndNamesTheSameAtomAsTheServers)
{
    xcb_connection_t *c = platform::toolkitConnection();
    ASSERT_NE(c, nullptr);
    Probe probe;
    const xcb_atom_t first = platform::atom(c, "_NET_WM_STRUT_PARTIAL");
    EXPECT_NE(first, xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(first, probe.atom("_NET_WM_STRUT_PARTIAL"));
    EXPECT_EQ(platform::atom(c, "_NET_WM_STRUT_PARTIAL"), first);
    EXPECT_EQ(platform::atom(nullptr, "_NET_WM_STRUT_PARTIAL"), xcb_atom_t(XCB_ATOM_NONE));
}

// Properties read all at once, the answers taken after every question went out: each reads
// what its window holds, and a window that has gone reads as empty without an X error for
// the toolkit to report.
TEST(X11Atoms, ReadsSentTogetherAnswerEachForItsWindowAndAGoneWindowIsQuiet)
{
    xcb_connection_t *c = platform::toolkitConnection();
    ASSERT_NE(c, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t property = platform::atom(c, "_SORVANEL_TEST_VALUES");
    const std::vector<ReadCase> cases{
        {"window gone", ReadCase::Window::gone, {}, false},
        {"property unset", ReadCase::Window::unset, {}},
        {"32-bit values", ReadCase::Window::cardinals, {7, 0, 21, 4096}},
        {"8-bit text", ReadCase::Window::text, {}, true, QStringLiteral("text")},
        {"another window's values", ReadCase::Window::cardinals, {1, 2}},
    };
    std::vector<xcb_window_t> windows;
    for (const ReadCase &row : cases) {
        const xcb_window_t w = xcb_generate_id(c);
        windows.push_back(w);
        if (row.window == ReadCase::Window::gone)
            continue;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (row.window == ReadCase::Window::cardinals)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_CARDINAL, 32,
                                uint32_t(row.expected.size()), row.expected.constData());
        else if (row.window == ReadCase::Window::text)
            // Written with its terminating zero, as some programs do.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_CARDINAL, 8, 5, "text");
    }
    programRoundTrip();

    ErrorCatcher catcher;
    std::vector<platform::PropertyRead> reads;
    for (const xcb_window_t w : windows)
        reads.emplace_back(c, w, property, XCB_ATOM_CARDINAL, 16);
    // One read never taken: its answer is let go.
    platform::PropertyRead(c, windows.front(), property, XCB_ATOM_CARDINAL, 16);
    std::vector<platform::PropertyRead> whole;
    for (const xcb_window_t w : windows)
        whole.emplace_back(c, w, property, XCB_ATOM_CARDINAL, 16);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(reads[i].values(), cases[i].expected) << cases[i].name;
        const platform::PropertyValue answer = whole[i].answer();
        EXPECT_EQ(answer.answered, cases[i].answered) << cases[i].name;
        EXPECT_EQ(answer.values32(), cases[i].expected) << cases[i].name;
        EXPECT_EQ(answer.text(), cases[i].text) << cases[i].name;
        // Taken once: the read has nothing more to say.
        EXPECT_FALSE(whole[i].answer().answered) << cases[i].name;
    }
    EXPECT_EQ(platform::property32(c, windows.front(), property, XCB_ATOM_CARDINAL, 16), QList<uint32_t>{});
    // Whatever the server sent back has reached the toolkit.
    programRoundTrip();
    EXPECT_FALSE(catcher.errors.contains(windows.front())) << "the gone window's error went to the toolkit";

    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].window != ReadCase::Window::gone)
            xcb_destroy_window(c, windows[i]);
    xcb_flush(c);
}
