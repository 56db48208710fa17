// JSON form of the settings: written in full, read tolerantly.

#include "core/app_settings.h"
#include "core/json_support.h"
#include "tests/core/record_samples.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace recordSamples;

namespace {

// Both sides are compared as parsed objects, so key order and spacing do not matter, but a missing
// or extra key fails. Changing any default means changing this text.
TEST(AppSettings, DefaultsWrittenInFull)
{
    const QJsonObject o = toJson(AppSettings()).toObject();
    EXPECT_EQ(
        o,
        parse(
            R"({"useFocusShortcuts":false,"focusOnShortcut":"gsettings set org.gnome.desktop.notifications show-banners false",
        "focusOffShortcut":"gsettings set org.gnome.desktop.notifications show-banners true",
        "showFloatingTimer":true,"showQuoteBackdrop":true,"language":"fa","colorTheme":"dusk","lockPhoneToo":false})")
            .toObject());
}

// Bad values are treated in two ways. An unknown or mistyped language or theme falls back to its
// default and the rest is still read, while a wrong type for a switch or a shortcut refuses the
// whole object.
TEST(AppSettings, TolerantReading)
{
    AppSettings custom;
    custom.language = AppLanguage::german;
    custom.colorTheme = ColorTheme::aurora;
    custom.lockPhoneToo = true;
    // An empty shortcut is a value of its own and is kept, unlike null or a missing key, which
    // give the default command.
    custom.focusOnShortcut = QString();

    struct Row {
        const char *json;
        bool ok;
        AppSettings expected;
    };
    AppSettings englishNoTimer;
    englishNoTimer.language = AppLanguage::english;
    englishNoTimer.showFloatingTimer = false;
    AppSettings emptyShortcut;
    emptyShortcut.focusOnShortcut = QString();
    AppSettings noBackdrop;
    noBackdrop.showQuoteBackdrop = false;

    const Row rows[] = {
        {"{}", true, AppSettings()},
        {R"({"language":"ar","showFloatingTimer":false})", true,
         [] {
             // The language "ar" is not taken, so it stays at the default, yet the timer switch
             // beside it is still read.
             AppSettings s;
             s.showFloatingTimer = false;
             return s;
         }()},
        {R"({"language":2,"showQuoteBackdrop":false})", true, noBackdrop},
        {R"({"language":"en","showFloatingTimer":false,"colorTheme":"Dawn"})", true, englishNoTimer},
        {R"({"focusOnShortcut":null})", true, AppSettings()},
        {R"({"focusOnShortcut":"Sorvanel On","focusOffShortcut":"Sorvanel Off"})", true, AppSettings()},
        {R"({"focusOnShortcut":""})", true, emptyShortcut},
        {R"({"language":"de","colorTheme":"aurora","lockPhoneToo":true,"focusOnShortcut":"","extra":[1]})", true,
         custom},
        {R"({"showFloatingTimer":"true","language":"en"})", false, AppSettings()},
        {R"({"lockPhoneToo":1})", false, AppSettings()},
        {R"({"focusOffShortcut":false})", false, AppSettings()},
        {R"([])", false, AppSettings()},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.json);
        AppSettings out;
        out.useFocusShortcuts = true; // must be untouched on failure
        // No row names useFocusShortcuts and each expected value has it off. A successful read
        // must therefore set absent keys to their defaults, not leave what the target held before.
        const bool ok = fromJson(parse(r.json), out);
        EXPECT_EQ(ok, r.ok);
        if (ok)
            EXPECT_EQ(out, r.expected);
        else
            EXPECT_TRUE(out.useFocusShortcuts);
    }
    // A bare string is refused just like the array in the table. The target only serves as a place
    // to write to here.
    EXPECT_FALSE(fromJson(QJsonValue(QStringLiteral("settings")), custom));
}

} // namespace
