/*
 * Writes a native-messaging host manifest for either browser family, then, for the Chromium
 * family, an entry that names the packed extension and its version. The folders come in through
 * Places, which standardPlaces fills from the environment and the installation. install looks for
 * the host and the package before it writes, and names the entry by the id that chromiumID derives
 * from the key in the unpacked extension's manifest.
 */
#include "app/engine/browser_extension_setup.h"

#include "core/browser_link.h"
#include "platform/linux/install_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// QSaveFile writes a temporary file and renames it over the target on commit, so a reader never
// meets half a file. A failed write needs no test of its own: commit then returns false and the
// old file stays.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

QString chromiumPackage(const QString &extensionDirectory)
{
    return extensionDirectory + QStringLiteral("/quenlow.crx");
}

QString extensionVersion(const QString &extensionDirectory)
{
    QFile f(extensionDirectory + QStringLiteral("/chromium/manifest.json"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QJsonDocument::fromJson(f.read(1 << 20)).object().value(QLatin1String("version")).toString();
}

} // namespace

BrowserExtensionSetup::Places BrowserExtensionSetup::standardPlaces()
{
    Places p;
    p.home = QDir::homePath();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value counts as unset: "conf" gives ~/.config, while "/srv/conf" is used as it
    // is.
    p.configHome = config.startsWith(QLatin1Char('/')) ? config : p.home + QStringLiteral("/.config");
    p.hostProgram = platform::InstallLayout::browserHostProgram();
    p.extensionDirectory = platform::InstallLayout::browserExtensionDirectory();
    return p;
}

QString BrowserExtensionSetup::firefoxPackage(const Places &places)
{
    return places.extensionDirectory + QStringLiteral("/quenlow.xpi");
}

QString BrowserExtensionSetup::chromiumID(const QString &extensionDirectory)
{
    QFile f(extensionDirectory + QStringLiteral("/chromium/manifest.json"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray key =
        QJsonDocument::fromJson(f.read(1 << 20)).object().value(QLatin1String("key")).toString().toLatin1();
    // Strict decoding gives nothing for a malformed key, so a damaged key yields no id instead of
    // a wrong one.
    const QByteArray der = QByteArray::fromBase64(key, QByteArray::AbortOnBase64DecodingErrors);
    return der.isEmpty() ? QString() : browserLink::chromiumExtensionID(der);
}

BrowserExtensionSetup::Result BrowserExtensionSetup::install(BrowserKind kind, const Places &places)
{
    if (!QFileInfo(places.hostProgram).isExecutable() || places.home.isEmpty())
        return Result::unavailable;
    const bool firefox = browserKind::isFirefox(kind);
    const QString id = chromiumID(places.extensionDirectory);
    // Tested before the first write, so a missing package leaves no host manifest behind. A
    // missing id stops only the Chromium family.
    if (firefox ? !QFileInfo::exists(firefoxPackage(places))
                : (id.isEmpty() || !QFileInfo::exists(chromiumPackage(places.extensionDirectory))))
        return Result::unavailable;

    const QString base = firefox ? places.home : places.configHome;
    const QString manifest = base + QLatin1Char('/') + browserKind::nativeHostFolder(kind) + QLatin1Char('/')
                             + browserLink::hostName() + QStringLiteral(".json");
    if (!writeFile(manifest, browserLink::hostManifest(kind, places.hostProgram, id)))
        return Result::unavailable;
    if (firefox)
        return Result::addByHand;

    const QJsonObject entry{
        {QStringLiteral("external_crx"), chromiumPackage(places.extensionDirectory)},
        {QStringLiteral("external_version"), extensionVersion(places.extensionDirectory)},
    };
    // The browser learns the extension's id from this file's name. When this write fails, the host
    // manifest written above stays.
    const QString external = places.configHome + QLatin1Char('/') + browserKind::externalExtensionsFolder(kind)
                             + QLatin1Char('/') + id + QStringLiteral(".json");
    if (!writeFile(external, QJsonDocument(entry).toJson(QJsonDocument::Indented)))
        return Result::unavailable;
    return Result::installed;
}
