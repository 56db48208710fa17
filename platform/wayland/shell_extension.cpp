/*
 * Builds the extension's files from parts held in the program's resources, writes them to disk,
 * edits the shell's list of enabled extensions and reduces the known facts to one status. The
 * functions keep no state between calls: filesFor() feeds install(), and whoever gathers the Facts
 * passes them to statusOf(). Failure or nothing to do is told by an empty result.
 */
#include "platform/wayland/shell_extension.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace platform::shellExtension {

namespace {

QByteArray part(const QString &name)
{
    QFile file(QStringLiteral(":/shell-extension/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a JSON list of strings with both ends included: 43 and 44 become ["43", "44"].
QByteArray versionsFrom(int first, int last)
{
    QStringList out;
    for (int v = first; v <= last; ++v)
        out.append(QLatin1Char('"') + QString::number(v) + QLatin1Char('"'));
    return out.join(QStringLiteral(", ")).prepend(QLatin1Char('[')).append(QLatin1Char(']')).toUtf8();
}

} // namespace

std::optional<int> shellMajor(const QString &shellVersion)
{
    // One to four digits must be followed by a dot or the end: "46" gives 46, while "46beta" and
    // "46000" give nothing. The limit also keeps toInt() in range.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4})(\\.|$)"));
    const QRegularExpressionMatch m = form.match(shellVersion);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

QMap<QString, QByteArray> filesFor(int major)
{
    if (major < kOldestShell)
        return {};
    const bool modules = major >= 45;
    const QByteArray version = QByteArray::number(kVersion);
    QByteArray body = part(QStringLiteral("body.js"));
    body.replace("@EXTENSION_VERSION@", version);
    const QByteArray head = part(modules ? QStringLiteral("module-head.js") : QStringLiteral("legacy-head.js"));
    const QByteArray tail = part(modules ? QStringLiteral("module-tail.js") : QStringLiteral("legacy-tail.js"));
    QByteArray metadata = part(QStringLiteral("metadata.json"));
    metadata.replace("@EXTENSION_VERSION@", version);
    // A shell checks only its own major version against the list: the form decides the range.
    metadata.replace("@SHELL_VERSIONS@", modules ? versionsFrom(45, std::max(major, 50)) : versionsFrom(43, 44));
    return {
        {QStringLiteral("extension.js"), head + body + tail},
        {QStringLiteral("metadata.json"), metadata},
    };
}

QString folderIn(const QString &dataHome)
{
    return dataHome + QStringLiteral("/gnome-shell/extensions/") + QLatin1String(kUuid);
}

std::optional<bool> install(const QString &folder, const QMap<QString, QByteArray> &files)
{
    // An unsupported shell has no files, and the check comes first so that no folder is made for
    // it.
    if (files.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    bool changed = false;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        QFile existing(path);
        // A missing file fails to open and so falls through to being written.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == it.value())
            continue;
        // The text goes to a temporary file that takes the real name only on commit(), so a failed
        // write leaves the old file whole.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(it.value()) != it.value().size() || !out.commit())
            return std::nullopt;
        changed = true;
    }
    return changed;
}

std::optional<QString> withExtensionEnabled(const QString &enabledList)
{
    QString text = enabledList.trimmed();
    // An empty list is printed with its type.
    if (text.startsWith(QLatin1String("@as")))
        text = text.mid(3).trimmed();
    // Anything else, such as an error text, is refused, since the result is meant to be written
    // back as the setting.
    if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return std::nullopt;
    static const QRegularExpression item(QStringLiteral("'([^'\\\\]*)'"));
    QStringList uuids;
    for (QRegularExpressionMatchIterator it = item.globalMatch(text); it.hasNext();)
        uuids.append(it.next().captured(1));
    const QString mine = QLatin1String(kUuid);
    if (uuids.contains(mine))
        return std::nullopt;
    uuids.append(mine);
    for (QString &u : uuids)
        u = QLatin1Char('\'') + u + QLatin1Char('\'');
    return QLatin1Char('[') + uuids.join(QStringLiteral(", ")) + QLatin1Char(']');
}

Status statusOf(const Facts &facts)
{
    // The order of these checks is the rule: an answer from the running extension outweighs
    // whatever the shell or settings say.
    if (facts.answeredVersion)
        return *facts.answeredVersion == kVersion ? Status::ready : Status::outdated;
    if (facts.userExtensionsOff)
        return Status::userExtensionsOff;
    // Files written just now need a login only if the shell has not loaded the extension; with
    // state 2, for example, the result is disabled.
    if (facts.installedNow && (!facts.shellState || *facts.shellState == 99))
        return Status::needsLogin;
    if (!facts.shellState)
        return Status::unknown;
    switch (*facts.shellState) {
    case 2:
    case 6: return Status::disabled;
    // State 3 is also set by the program itself when an enabled extension stays silent too long.
    case 3:
    case 4: return Status::broken;
    case 99: return Status::needsLogin;
    default:
        // Enabled but silent so far: the first answer settles it.
        return Status::unknown;
    }
}

} // namespace platform::shellExtension
