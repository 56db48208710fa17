// The extension's id follows the key the build is given: two builds with one key name one
// extension, and the signed package names the same id the unpacked manifest does.

#include "app/engine/browser_extension_setup.h"
#include "core/browser_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMultiHash>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <optional>

namespace {

// Runs the extension's build script with `key`; its exit code.
int buildExtension(const QString &key, const QString &out, const QString &work)
{
    QProcess p;
    p.start(QStringLiteral(SORVANEL_TEST_CMAKE),
            {QStringLiteral("-DSOURCE=" SORVANEL_TEST_SOURCE_DIR "/../data/browser-extension"),
             QStringLiteral("-DOUT=") + out, QStringLiteral("-DKEY=") + key, QStringLiteral("-DWORK_DIR=") + work,
             QStringLiteral("-DTOOL=" SORVANEL_EXTENSION_TOOL), QStringLiteral("-P"),
             QStringLiteral(SORVANEL_TEST_SOURCE_DIR "/../data/browser-extension/make-extension.cmake")});
    if (!p.waitForFinished(120000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The length-delimited fields of one protocol-buffer message, by number.
QMultiHash<quint64, QByteArray> fields(const QByteArray &message)
{
    QMultiHash<quint64, QByteArray> out;
    qsizetype at = 0;
    const auto varint = [&](quint64 &v) {
        v = 0;
        for (int shift = 0; at < message.size() && shift < 64; shift += 7) {
            const auto b = quint8(message[at++]);
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    quint64 key = 0;
    quint64 length = 0;
    while (at < message.size() && varint(key) && (key & 7) == 2 && varint(length)
           && at + qsizetype(length) <= message.size()) {
        out.insert(key >> 3, message.mid(at, qsizetype(length)));
        at += qsizetype(length);
    }
    return out;
}

struct Package {
    QByteArray id;
    QByteArray publicKey;
};

// The id a CRX3 file declares and the public key of its proof.
std::optional<Package> readPackage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("Cr24"))
        return std::nullopt;
    const auto le32 = [&](int at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
               | quint32(quint8(bytes[at + 3])) << 24;
    };
    if (le32(4) != 3 || 12 + qsizetype(le32(8)) > bytes.size())
        return std::nullopt;
    const auto header = fields(bytes.mid(12, le32(8)));
    const auto signedData = fields(header.value(10000));
    return Package{signedData.value(1), fields(header.value(2)).value(1)};
}

// Chromium's id as the 16 bytes it is drawn from.
QByteArray idBytes(const QString &id)
{
    QByteArray out;
    for (qsizetype i = 0; i + 1 < id.size(); i += 2)
        out.append(char((id[i].unicode() - 'a') << 4 | (id[i + 1].unicode() - 'a')));
    return out;
}

QByteArray manifestKey(const QString &out)
{
    QFile f(out + QStringLiteral("/chromium/manifest.json"));
    return f.open(QIODevice::ReadOnly) ? QByteArray::fromBase64(
               QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("key")).toString().toLatin1())
                                       : QByteArray();
}

class ExtensionKey : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ExtensionKey, OneKeyGivesOneIdToEveryBuildAndToItsPackage)
{
    // No key yet: the first build makes it, owner-only; the second takes the same.
    const QString key = path("keys/extension.pem");
    ASSERT_EQ(buildExtension(key, path("first"), path("work-first")), 0);
    ASSERT_TRUE(QFileInfo::exists(key));
    EXPECT_EQ(QFileInfo(key).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    ASSERT_EQ(buildExtension(key, path("second"), path("work-second")), 0);

    const QString id = BrowserExtensionSetup::chromiumID(path("first"));
    ASSERT_EQ(id.size(), 32);
    EXPECT_EQ(BrowserExtensionSetup::chromiumID(path("second")), id);
    for (const char *build : {"first", "second"}) {
        const std::optional<Package> package = readPackage(path(build) + QStringLiteral("/quenlow.crx"));
        ASSERT_TRUE(package) << build;
        EXPECT_EQ(package->id, idBytes(id)) << build;
        EXPECT_EQ(package->publicKey, manifestKey(path(build))) << build;
    }

    // Another key, another extension.
    ASSERT_EQ(buildExtension(path("other.pem"), path("third"), path("work-third")), 0);
    EXPECT_NE(BrowserExtensionSetup::chromiumID(path("third")), id);
}

TEST_F(ExtensionKey, AKeyThatCannotSignThePackageStopsTheBuild)
{
    const QString ec = path("ec.pem");
    {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        ASSERT_TRUE(key);
        FILE *f = std::fopen(QFile::encodeName(ec).constData(), "wb");
        ASSERT_TRUE(f);
        PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
    }
    QFile junk(path("junk.pem"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
    junk.close();

    for (const char *name : {"ec.pem", "junk.pem"}) {
        const QString out = path(name) + QStringLiteral(".out");
        EXPECT_NE(buildExtension(path(name), out, path("work")), 0) << name;
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/quenlow.crx"))) << name;
    }
}
