// The X settings manager's settings, read from its selection owner through the program's
// property reader.
#include "platform/desktop/desktop_motion_setting.h"
#include "platform/x11/x11_atoms.h"
#include "platform/x11/x11_settings.h"
#include "tests/platform/x11_probe.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

// Plays a settings manager on an X connection and reads its settings back through the program.
// With no owner of the selection the reader must give nothing. The test then builds the settings
// bytes by hand, hangs them on a window of its own and makes that window the owner. The same bytes
// must come back and yield the integer, until the window is destroyed.
TEST(X11Settings, AreReadFromTheSelectionOwnerAndAreNothingWithoutOne)
{
    xcb_connection_t *c = platform::toolkitConnection();
    ASSERT_NE(c, nullptr);
    const xcb_atom_t selection = platform::atom(c, "_XSETTINGS_S0");
    // Each case has a display of its own: nobody else owns it here.
    ASSERT_EQ(platform::selectionOwner(c, selection), xcb_window_t(XCB_WINDOW_NONE));
    EXPECT_EQ(platform::x11SettingsData(), std::nullopt);

    // One integer entry, little-endian: Gtk/EnableAnimations = 0.
    QByteArray data("\0\0\0\0", 4);
    // Lowest byte first, so card32(7) appends 07 00 00 00.
    const auto card32 = [&data](quint32 v) {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xff));
    };
    card32(7); // serial
    card32(1); // entries
    const QByteArray name("Gtk/EnableAnimations");
    // Type 0 marks an integer; the second byte is padding.
    data.append(char(0)).append(char(0));
    data.append(char(name.size() & 0xff)).append(char(name.size() >> 8));
    // The name's 20 bytes need no padding: the outer % 4 turns 4 into 0. A name of 21 would get 3.
    data.append(name).append(QByteArray((4 - name.size() % 4) % 4, '\0'));
    card32(3); // the entry's serial
    card32(0); // its value

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t settings = platform::atom(c, "_XSETTINGS_SETTINGS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, owner, settings, settings, 8, uint32_t(data.size()),
                        data.constData());
    // Comes after the property is set, so whoever finds the owner finds its settings too.
    xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
    programRoundTrip();

    const std::optional<QByteArray> read = platform::x11SettingsData();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, data);
    EXPECT_EQ(platform::xsettingsInteger(*read, name), std::optional<qint32>(0));

    xcb_destroy_window(c, owner);
    programRoundTrip();
    EXPECT_EQ(platform::x11SettingsData(), std::nullopt) << "the owner went with its window";
}
