/*
 * Checks the two places a wish for less motion is read from: the X settings property and the KDE
 * and GTK configuration files. For the first, a small writer builds the property's bytes in either
 * byte order, and xsettingsInteger must find an entry in them or give nothing. For the second, a
 * fixture points XDG_CONFIG_HOME at a temporary folder, the tests put files there, and
 * configFilesReduceMotion is asked for its verdict. Files that are missing, endless or would block
 * must count as no wish.
 */
#include "platform/desktop/desktop_motion_setting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The X settings property as a settings manager writes it.
class XSettings {
public:
    // The header takes 12 bytes: the byte order mark, three unused bytes, the serial at offset 4
    // and the count at offset 8. The order chosen here holds for each number written later.
    explicit XSettings(bool bigEndian) : big_(bigEndian)
    {
        data_.append(char(bigEndian ? 1 : 0));
        data_.append(3, '\0');
        card32(7); // serial
        card32(0); // count, set as entries come
    }

    // The value fills four bytes, so the next entry starts aligned without padding.
    XSettings &integer(const QByteArray &name, qint32 value)
    {
        head(0, name);
        card32(quint32(value));
        return counted();
    }
    // The length written is that of the text alone; the padding after it is not counted, and a
    // reader has to round up by itself to find the next entry.
    XSettings &string(const QByteArray &name, const QByteArray &value)
    {
        head(1, name);
        card32(quint32(value.size()));
        data_.append(value);
        pad();
        return counted();
    }
    // Eight bytes of filler, the same in both byte orders. The entry is there to be stepped over,
    // and its values are not looked at.
    XSettings &colour(const QByteArray &name)
    {
        head(2, name);
        data_.append(8, '\x7f');
        return counted();
    }
    QByteArray bytes() const { return data_; }

private:
    void card16(quint16 v)
    {
        char b[2];
        big_ ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        data_.append(b, 2);
    }
    void card32(quint32 v)
    {
        char b[4];
        big_ ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        data_.append(b, 4);
    }
    // Pads the whole buffer, not just the last field. That comes to the same because the header
    // and each finished entry end on a multiple of four. "Net/ThemeName" has 13 bytes and so gets
    // three zeros.
    void pad()
    {
        while (data_.size() % 4)
            data_.append('\0');
    }
    // Begins an entry of any type: type, an unused byte, the name's unpadded length in 16 bits,
    // the padded name and a serial. The caller must add the value and then call counted().
    void head(char type, const QByteArray &name)
    {
        data_.append(type);
        data_.append('\0');
        card16(quint16(name.size()));
        data_.append(name);
        pad();
        card32(1); // last change
    }
    // Writes the count again after each entry, so bytes() is consistent whenever it is called.
    XSettings &counted()
    {
        ++count_;
        char b[4];
        big_ ? qToBigEndian(count_, b) : qToLittleEndian(count_, b);
        // Offset 8 lies behind the byte order word and the serial. Four bytes replace four, so no
        // entry moves.
        data_.replace(8, 4, QByteArray(b, 4));
        return *this;
    }

    bool big_;
    quint32 count_ = 0;
    QByteArray data_;
};

const QByteArray kAnimations = QByteArrayLiteral("Gtk/EnableAnimations");

TEST(MotionSetting, ReadsTheAnimationEntryOfTheXSettings)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // The animation entry stands last on purpose: the reader must get past a string, a colour
        // and another integer first. The data is 140 bytes long with the wanted value in the final
        // four, so even a cut at 139 must give nothing.
        const QByteArray data = XSettings(big)
                                    .string("Net/ThemeName", "Adwaita-dark")
                                    .colour("Gtk/Tint")
                                    .integer("Gtk/CursorBlinkTime", 1200)
                                    .integer(kAnimations, 0)
                                    .bytes();
        // Zero is a real answer here, meaning animations are off, and must not be confused with a
        // missing entry.
        EXPECT_EQ(platform::xsettingsInteger(data, kAnimations), std::optional<qint32>(0));
        EXPECT_EQ(platform::xsettingsInteger(data, "Gtk/CursorBlinkTime"), std::optional<qint32>(1200));
        // A string entry is no integer, and a missing one is nothing.
        EXPECT_EQ(platform::xsettingsInteger(data, "Net/ThemeName"), std::nullopt);
        EXPECT_EQ(platform::xsettingsInteger(data, "Gtk/Missing"), std::nullopt);
        // Cut anywhere before its end, the data gives no answer rather than a wrong one.
        for (qsizetype cut = 0; cut < data.size(); ++cut)
            EXPECT_EQ(platform::xsettingsInteger(data.left(cut), kAnimations), std::nullopt) << cut;
    }
    EXPECT_EQ(platform::xsettingsInteger(XSettings(false).integer(kAnimations, 1).bytes(), kAnimations),
              std::optional<qint32>(1));
}

class ConfigFiles : public ::testing::Test {
protected:
    // The variable belongs to the whole process, so its former value is read in the initialiser
    // list, before the body overwrites it. `home` is declared ahead of `previous_` and already
    // exists by then.
    ConfigFiles() : previous_(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }
    ~ConfigFiles() override { qputenv("XDG_CONFIG_HOME", previous_); }

    // The file is closed when this returns, so its text is on disk before the settings are read. A
    // failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    void write(const QString &name, const QByteArray &text)
    {
        const QString path = home.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir home;

private:
    QByteArray previous_;
};

TEST_F(ConfigFiles, KdeAndGtkFilesAskForLessMotion)
{
    // A factor of 0 asks for less motion but 2, which only slows animations, does not. For GTK
    // both "false" and "0" count as off, and a file without the key asks for nothing.
    const struct {
        const char *name;
        QString file;
        QByteArray text;
        bool reduce;
    } cases[] = {
        {"KDE factor 0", QStringLiteral("kdeglobals"), "[KDE]\nAnimationDurationFactor=0\n", true},
        {"KDE factor slower", QStringLiteral("kdeglobals"), "[KDE]\nAnimationDurationFactor=2\n", false},
        {"GTK 3 off", QStringLiteral("gtk-3.0/settings.ini"), "[Settings]\ngtk-enable-animations=false\n", true},
        {"GTK 4 off as 0", QStringLiteral("gtk-4.0/settings.ini"), "[Settings]\ngtk-enable-animations=0\n", true},
        {"GTK on", QStringLiteral("gtk-3.0/settings.ini"), "[Settings]\ngtk-enable-animations=true\n", false},
        {"GTK other settings", QStringLiteral("gtk-3.0/settings.ini"), "[Settings]\ngtk-theme-name=Adwaita\n", false},
    };
    EXPECT_FALSE(platform::configFilesReduceMotion()) << "no files";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears all the places, not just the row's own: the GTK 4 file of one row would otherwise
        // still say "off" in the "GTK on" row.
        for (const QString &stale : {QStringLiteral("kdeglobals"), QStringLiteral("gtk-3.0/settings.ini"),
                                     QStringLiteral("gtk-4.0/settings.ini")})
            QFile::remove(home.filePath(stale));
        write(c.file, c.text);
        EXPECT_EQ(platform::configFilesReduceMotion(), c.reduce);
    }
}

// A pipe or an endless file in a settings file's place is not read: the shield that asks
// must never wait on it. A link to a real file, as managed settings often are, is read.
TEST_F(ConfigFiles, OnlyPlainFilesOfASensibleSizeAreRead)
{
    // Neither mkfifo nor QFile::link creates parent folders, so this one has to exist first.
    QDir().mkpath(home.filePath(QStringLiteral("gtk-3.0")));
    // Opening a pipe for reading normally waits for a writer, and there is none, so a reader that
    // opened it plainly would hang this test. This pipe stays in place for all three checks.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("kdeglobals"))).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("gtk-3.0/settings.ini"))).constData(), 0600), 0);
    EXPECT_FALSE(platform::configFilesReduceMotion());

    QFile::remove(home.filePath(QStringLiteral("gtk-3.0/settings.ini")));
    // The link leads to a device that never reaches its end, so reading it whole would not finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), home.filePath(QStringLiteral("gtk-3.0/settings.ini"))));
    EXPECT_FALSE(platform::configFilesReduceMotion());

    // Removes the link itself, not what it points to, and frees the name for the next link.
    QFile::remove(home.filePath(QStringLiteral("gtk-3.0/settings.ini")));
    write(QStringLiteral("managed.ini"), "[Settings]\ngtk-enable-animations=false\n");
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("managed.ini")),
                            home.filePath(QStringLiteral("gtk-3.0/settings.ini"))));
    // Also shows that the pipe still standing at kdeglobals does not keep the GTK file from being
    // read.
    EXPECT_TRUE(platform::configFilesReduceMotion());
}

} // namespace
