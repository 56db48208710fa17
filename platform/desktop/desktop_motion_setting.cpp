/*
 * Answers whether the desktop asks for less animation, from three sources in turn: the X settings
 * manager, the settings portal and the KDE and GTK configuration files. One source saying "off" is
 * enough; a source that is missing, unreadable or says "on" only passes the question on.
 * PortalAnimations keeps the portal's last answer, filled by an asynchronous reply and by change
 * signals, so it needs a running event loop. The files are read again at each question that
 * reaches them.
 */
#include "platform/desktop/desktop_motion_setting.h"

#include "platform/x11/x11_settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QObject>
#include <QStandardPaths>
#include <QtEndian>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimationsKey = QStringLiteral("enable-animations");

// Far more than any desktop's settings file holds.
constexpr qint64 kLongestSettingsFile = 256 * 1024;

// One value of a settings file of `[Group]` headings and `key=value` lines. Read afresh
// each time: a settings object would keep an earlier reading of a file changed since. Only
// a regular file of a sensible size is read (it may be a link, as managed settings often
// are): a pipe or a device in its place would hold up the shield that asks.
std::optional<QString> iniValue(const QString &path, const QString &group, const QString &key)
{
    if (path.isEmpty())
        return std::nullopt;
    // O_NONBLOCK lets the open of a pipe without a writer return at once. The checks then run on
    // this descriptor rather than on the path, so the file checked is the file read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QFile file;
    // QFile takes the descriptor over only when its open succeeds, which is the last test; on each
    // failure it is still ours to close.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLongestSettingsFile
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QString current;
    std::optional<QString> found;
    // The limit is repeated here because the file may have grown since fstat.
    for (const QByteArray &raw : file.read(kLongestSettingsFile).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line without "=" or with nothing before it is passed over. There is no early exit, so
        // the last match wins: "k = 1" followed by "k = 0" gives "0".
        if (current == group && equals > 0 && line.left(equals).trimmed() == key)
            found = line.mid(equals + 1).trimmed();
    }
    return found;
}

// Empty or unknown text does not count as off, so a damaged value leaves animations on.
bool isOff(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no");
}

// The portal answers with a variant that may hold another variant.
QVariant unwrapped(QVariant value)
{
    // Peels one layer a round: a variant holding a variant holding false takes two rounds, and the
    // loop stops at the plain bool.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// The X settings manager's integer entry.
std::optional<qint32> xsettingsEntry(const QByteArray &name)
{
    const std::optional<QByteArray> data = x11SettingsData();
    return data ? xsettingsInteger(*data, name) : std::nullopt;
}

} // namespace

// GSettings through the settings portal: asked once, then kept current by the portal's
// change signal, so a use never waits on the bus.
class PortalAnimations : public QObject {
    Q_OBJECT
public:
    PortalAnimations()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        // Subscribed before the first read is sent, so a change made between the two is not
        // missed.
        bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
        QDBusMessage read =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
        read << kInterfaceGroup << kAnimationsKey;
        // Being a child of this object, the watcher goes with it and no late reply reaches a
        // destroyed receiver. An error, or no answer within 2000 ms, leaves enabled_ as it is.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            const QDBusPendingReply<QVariant> reply = *w;
            if (!reply.isError())
                take(reply.value());
            w->deleteLater();
        });
    }

    // Empty until the portal has given a usable answer; reduceMotion takes that as no opinion.
    std::optional<bool> enabled() const { return enabled_; }

public slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
    {
        // The signal is sent for other settings too, so both group and key must match.
        if (group == kInterfaceGroup && key == kAnimationsKey)
            take(value.variant());
    }

private:
    void take(const QVariant &answer)
    {
        const QVariant value = unwrapped(answer);
        // Only a real bool is taken; an answer of another type keeps the earlier value instead of
        // being converted.
        if (value.typeId() == QMetaType::Bool)
            enabled_ = value.toBool();
    }

    std::optional<bool> enabled_;
};

DesktopMotionSetting::DesktopMotionSetting() : portal_(std::make_unique<PortalAnimations>()) {}

// Defined here because the unique_ptr member needs the complete PortalAnimations to delete it.
DesktopMotionSetting::~DesktopMotionSetting() = default;

bool DesktopMotionSetting::reduceMotion() const
{
    // Only a 0 settles the question; a 1 still lets the portal or the files ask for less motion.
    if (const std::optional<qint32> gtk = xsettingsEntry(QByteArrayLiteral("Gtk/EnableAnimations")); gtk && *gtk == 0)
        return true;
    if (const std::optional<bool> gnome = portal_->enabled(); gnome && !*gnome)
        return true;
    return configFilesReduceMotion();
}

// Walks the XSETTINGS block entry by entry and returns the first integer entry of that name. Each
// read is checked against the size first, so truncated data gives no value, and an overstated
// count ends at the data's end.
std::optional<qint32> xsettingsInteger(const QByteArray &data, const QByteArray &name)
{
    // Byte order, three bytes of padding, the serial and the count; then the entries, each
    // padded to four bytes.
    if (data.size() < 12)
        return std::nullopt;
    const bool bigEndian = data.at(0) != 0;
    qsizetype at = 0;
    const auto card = [&](int bytes) -> std::optional<quint32> {
        if (at + bytes > data.size())
            return std::nullopt;
        const uchar *p = reinterpret_cast<const uchar *>(data.constData() + at);
        at += bytes;
        if (bytes == 2)
            return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
        return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    };
    // Rounds up to a multiple of four: 5 becomes 8, while 8 stays 8.
    const auto padded = [](qsizetype n) { return (n + 3) & ~qsizetype(3); };
    // Skips the byte order, its padding and the serial (1 + 3 + 4 bytes); reading the count then
    // leaves the position at 12, the first entry.
    at = 8;
    const std::optional<quint32> count = card(4);
    if (!count)
        return std::nullopt;
    for (quint32 i = 0; i < *count; ++i) {
        if (at + 4 > data.size())
            return std::nullopt;
        const int type = uchar(data.at(at));
        // Steps over the type and one unused byte. With the 20-byte name Gtk/EnableAnimations, an
        // integer entry takes 4 + 20 + 4 + 4 = 32 bytes.
        at += 2;
        const std::optional<quint32> nameLength = card(2);
        if (!nameLength || at + padded(*nameLength) > data.size())
            return std::nullopt;
        const QByteArray entry = data.mid(at, *nameLength);
        at += padded(*nameLength);
        if (!card(4)) // the serial of its last change
            return std::nullopt;
        switch (type) {
        case 0: { // integer
            const std::optional<quint32> value = card(4);
            if (!value)
                return std::nullopt;
            if (entry == name)
                return qint32(*value);
            break;
        }
        case 1: { // string
            const std::optional<quint32> length = card(4);
            if (!length || at + padded(*length) > data.size())
                return std::nullopt;
            // Text and colour entries are stepped over even when the name matches, just to reach
            // the next entry.
            at += padded(*length);
            break;
        }
        case 2: // colour: four 16-bit channels
            if (at + 8 > data.size())
                return std::nullopt;
            at += 8;
            break;
        // The length of an unknown type is unknown too, so the next entry cannot be found.
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

bool configFilesReduceMotion()
{
    // locate gives the first match in the search order, so a user's file without the key hides a
    // system-wide one; no file gives an empty path, which iniValue turns into no value.
    const QString kde = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
    if (const std::optional<QString> factor =
            iniValue(kde, QStringLiteral("KDE"), QStringLiteral("AnimationDurationFactor"))) {
        bool ok = false;
        const double value = factor->toDouble(&ok);
        if (ok && value == 0)
            return true;
    }
    // Either GTK version's file is enough; a value of on in the first does not stop the second
    // from being asked.
    for (const QString &name : {QStringLiteral("gtk-3.0/settings.ini"), QStringLiteral("gtk-4.0/settings.ini")}) {
        const QString file = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, name);
        const std::optional<QString> value =
            iniValue(file, QStringLiteral("Settings"), QStringLiteral("gtk-enable-animations"));
        if (value && isOff(*value))
            return true;
    }
    return false;
}

} // namespace platform

#include "desktop_motion_setting.moc"
