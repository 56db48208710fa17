#include "core/json_store.h"

#include "core/json_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <pwd.h>
#include <unistd.h>

JSONStore::JSONStore(const QString &directory, const Clock &clock) : directory_(directory), clock_(clock)
{
    QDir dir(directory_);
    if (!dir.exists() && QDir().mkpath(directory_))
        QFile::setPermissions(directory_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

std::optional<QString> JSONStore::defaultDirectory()
{
    const auto absolute = [](const QString &p) { return !p.isEmpty() && QDir::isAbsolutePath(p); };
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!absolute(base)) {
        QString home = qEnvironmentVariable("HOME");
        if (!absolute(home)) {
            const passwd *pw = getpwuid(getuid());
            home = pw && pw->pw_dir ? QString::fromLocal8Bit(pw->pw_dir) : QString();
        }
        if (!absolute(home))
            return std::nullopt;
        base = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/Sorvanel"));
}

QString JSONStore::path(const QString &name) const { return directory_ + QLatin1Char('/') + name; }

std::optional<QByteArray> JSONStore::readFile(const QString &name)
{
    QFile file(path(name));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        noteUnreadable(name);
        return std::nullopt;
    }
    return file.readAll();
}

void JSONStore::readMapped(const QString &name, const std::function<bool(QByteArrayView)> &decode)
{
    QFile file(path(name));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        noteUnreadable(name);
        return;
    }
    const qint64 size = file.size();
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    bool decoded = false;
    if (mapped) {
        decoded = decode(QByteArrayView(mapped, size));
        file.unmap(mapped);
    } else {
        decoded = decode(file.readAll());
    }
    if (!decoded)
        noteUnreadable(name);
}

std::optional<QJsonValue> JSONStore::loadJson(const QString &name)
{
    const std::optional<QByteArray> bytes = readFile(name);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull()) {
        noteUnreadable(name);
        return std::nullopt;
    }
    if (doc.isArray())
        return QJsonValue(doc.array());
    return QJsonValue(doc.object());
}

namespace {

std::optional<QByteArray> compactJson(const QJsonValue &value)
{
    if (!json::isExpressible(value))
        return std::nullopt;
    QJsonDocument doc;
    if (value.isArray())
        doc.setArray(value.toArray());
    else if (value.isObject())
        doc.setObject(value.toObject());
    else
        return std::nullopt;
    return doc.toJson(QJsonDocument::Compact);
}

} // namespace

bool JSONStore::saveJson(const QJsonValue &value, const QString &name)
{
    const std::optional<QByteArray> bytes = compactJson(value);
    return bytes && writeFile(name, *bytes);
}

bool JSONStore::savePrivateJson(const QJsonValue &value, const QString &name)
{
    const std::optional<QByteArray> bytes = compactJson(value);
    return bytes && writeFile(name, *bytes, true);
}

bool JSONStore::writeFile(const QString &name, const QByteArray &bytes, bool ownerOnly)
{
    keepUnreadableCopy(name);
    QSaveFile file(path(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void JSONStore::remove(const QString &name)
{
    keepUnreadableCopy(name);
    QFile::remove(path(name));
}

void JSONStore::appendLine(const QString &line, const QString &name)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((line + QLatin1Char('\n')).toUtf8());
}

void JSONStore::noteUnreadable(const QString &name) { unreadable_.insert(name); }

void JSONStore::keepUnreadableCopy(const QString &name)
{
    if (!unreadable_.contains(name))
        return;
    const QString source = path(name);
    if (!QFileInfo::exists(source)) {
        unreadable_.remove(name);
        return;
    }
    const QString base = source + QStringLiteral(".unreadable-") + instant::compactStamp(clock_.now());
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // A file we may not read cannot be copied, but it can still be moved out of the way.
    if (QFile::copy(source, target) || QFile::rename(source, target)) {
        unreadable_.remove(name);
        log(QStringLiteral("kept unreadable %1 as %2").arg(name, QFileInfo(target).fileName()));
    } else {
        log(QStringLiteral("could not keep unreadable %1").arg(name));
    }
}

void JSONStore::log(const QString &message) const
{
    if (logger_)
        logger_(message);
}
