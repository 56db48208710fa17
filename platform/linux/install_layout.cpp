/*
 * Finds the program's companion files by building two candidate paths from the running binary's
 * folder and letting firstExisting() choose between them. Nothing is cached: the folder and the
 * choice are worked out at each call, so the answer follows what is on disk at that moment. The
 * installed candidates are relative to the binary's folder, so a prefix can move as a whole.
 */
#include "platform/linux/install_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef SORVANEL_BIN_TO_LIBEXEC
// A build may set these paths itself; they are joined to neighbouring string literals, so a
// replacement must be a quoted literal too.
#define SORVANEL_BIN_TO_LIBEXEC "../libexec"
#endif
#ifndef SORVANEL_BIN_TO_DATA
#define SORVANEL_BIN_TO_DATA "../share/sorvanel"
#endif
#ifndef SORVANEL_BIN_TO_LIB
#define SORVANEL_BIN_TO_LIB "../lib/sorvanel"
#endif

namespace platform {

namespace {

// The binary's folder; also known before the toolkit starts.
QString programDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // canonicalPath() follows the link and leaves out the file name: /opt/x/bin/app gives
    // /opt/x/bin.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

QString InstallLayout::firstExisting(const QString &beside, const QString &installed)
{
    // With neither in place the answer is still `beside`, so a returned path does not prove that
    // anything is there.
    if (QFileInfo::exists(beside) || !QFileInfo::exists(installed))
        return beside;
    return installed;
}

QString InstallLayout::guardProgram()
{
    const QString bin = programDirectory();
    return firstExisting(bin + QStringLiteral("/sorvanel-guard"),
                         QDir::cleanPath(bin + QStringLiteral("/" SORVANEL_BIN_TO_LIBEXEC "/sorvanel-guard")));
}

QString InstallLayout::fontsDirectory()
{
    const QString bin = programDirectory();
    return firstExisting(bin + QStringLiteral("/Fonts"),
                         QDir::cleanPath(bin + QStringLiteral("/" SORVANEL_BIN_TO_DATA "/fonts")));
}

QString InstallLayout::phoneNetModule()
{
    const QString bin = programDirectory();
    return firstExisting(bin + QStringLiteral("/libsorvanel_phone_net.so"),
                         QDir::cleanPath(bin + QStringLiteral("/" SORVANEL_BIN_TO_LIB "/libsorvanel_phone_net.so")));
}

QString InstallLayout::browserHostProgram()
{
    const QString bin = programDirectory();
    return firstExisting(bin + QStringLiteral("/sorvanel-browser-host"),
                         QDir::cleanPath(bin + QStringLiteral("/" SORVANEL_BIN_TO_LIBEXEC "/sorvanel-browser-host")));
}

QString InstallLayout::browserExtensionDirectory()
{
    const QString bin = programDirectory();
    return firstExisting(bin + QStringLiteral("/BrowserExtension"),
                         QDir::cleanPath(bin + QStringLiteral("/" SORVANEL_BIN_TO_DATA "/browser-extension")));
}

} // namespace platform
