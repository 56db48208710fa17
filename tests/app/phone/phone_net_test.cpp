/*
 * Checks a shared library loaded at run time against the same wire code linked into the test. One
 * test takes the shared instance, makes a pairing with it, and passes messages sealed on one side
 * to the other side with that pairing's key. The other gives the loader a missing file and then a
 * foreign library, expecting a different reason for each, and finally calls the module's entry
 * point directly with neighbouring version numbers.
 */
#include "app/phone/phone_net.h"
#include "core/phone_wire.h"
#include "platform/linux/install_layout.h"

#include <QFile>
#include <QTemporaryDir>
#include <qrencode.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

QString modulePath()
{
    return platform::InstallLayout::phoneNetModule();
}

} // namespace

TEST(PhoneNetModule, LoadedFromBesideTheProgramItSealsAndOpensAsTheWireDoes)
{
    QString problem;
    PhoneNet *net = PhoneNet::shared(&problem);
    ASSERT_NE(net, nullptr) << problem.toStdString();
    EXPECT_TRUE(problem.isEmpty());
    // A later call hands back the same object, so the pointers are compared.
    EXPECT_EQ(PhoneNet::shared(), net);

    const std::optional<PhonePairing> pairing = net->generatePairing();
    ASSERT_TRUE(pairing);
    EXPECT_EQ(pairing->id.size(), 16);
    EXPECT_EQ(pairing->key.size(), 32);
    EXPECT_NE(net->generatePairing(), pairing);

    // Sealed in the module, opened here, and the other way round.
    const QByteArray message = "{\"type\":\"lock\"}";
    const std::optional<QString> sealed = net->seal(message, pairing->key, PhoneWire::toPhone);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(PhoneWire::open(*sealed, pairing->key, PhoneWire::toPhone), message);
    // The direction counts as well as the key: what was sealed toPhone does not open as fromPhone,
    // even with the right key.
    EXPECT_FALSE(net->open(*sealed, pairing->key, PhoneWire::fromPhone));
    const std::optional<QString> ours = PhoneWire::seal(message, pairing->key, PhoneWire::fromPhone);
    ASSERT_TRUE(ours);
    EXPECT_EQ(net->open(*ours, pairing->key, PhoneWire::fromPhone), message);
    // A key of 5 bytes instead of 32 gives no result rather than a sealed text.
    EXPECT_FALSE(net->seal(message, QByteArray(5, 'k'), PhoneWire::toPhone));

    const std::optional<QImage> code = net->qrImage(pairing->uri(), 200);
    ASSERT_TRUE(code);
    EXPECT_FALSE(code->isNull());
}

TEST(PhoneNetModule, NoModuleOrAnotherVersionIsRefusedWithTheReason)
{
    QString problem;
    EXPECT_EQ(PhoneNet::loadFrom(QStringLiteral("/nonexistent/libsorvanel_phone_net.so"), &problem), nullptr);
    EXPECT_TRUE(problem.contains(QStringLiteral("cannot be loaded"))) << problem.toStdString();

    // A library without the entry point: a copy of the QR code library.
    problem.clear();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stranger = dir.filePath(QStringLiteral("libstranger.so"));
    Dl_info info{};
    // dladdr names the file that holds QRcode_free, so the test needs no fixed library path. It
    // returns 0 on failure.
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&QRcode_free), &info), 0);
    ASSERT_TRUE(QFile::copy(QFile::decodeName(info.dli_fname), stranger));
    EXPECT_EQ(PhoneNet::loadFrom(stranger, &problem), nullptr);
    EXPECT_TRUE(problem.contains(QStringLiteral("not of this version"))) << problem.toStdString();

    // The module's entry point answers only its own version.
    void *module = dlopen(QFile::encodeName(modulePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto entry = reinterpret_cast<PhoneNet::Entry>(dlsym(module, PhoneNet::entryPoint));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry(PhoneNet::version), nullptr);
    EXPECT_EQ(entry(PhoneNet::version + 1), nullptr);
    EXPECT_EQ(entry(PhoneNet::version - 1), nullptr);
}
