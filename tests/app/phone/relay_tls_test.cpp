// The relay over https: a relay whose certificate a trusted authority issued for its
// address is reached; one for another host name, or one signed by itself, is refused
// before a byte of the request leaves.
#include "app/phone/relay_client.h"
#include "app/phone/relay_exchange.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_relay.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 5000;

class RelayTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("authority.pem")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(authority.certificatePem);
        // QFile buffers what is written, so closing it puts the whole certificate on disk before
        // the client is given the path.
        file.close();
        client.setTestAuthorityFile(file.fileName());
    }

    // Publishes to `relay` and waits for the exchange's end.
    std::unique_ptr<RelayExchange> publishTo(const TestRelay &relay)
    {
        RelayRequest request;
        request.url = QUrl(relay.url().toString() + QStringLiteral("/topic"));
        request.post = true;
        request.body = "sealed";
        std::unique_ptr<RelayExchange> exchange(client.start(request));
        // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a
        // value. After a timeout the caller still gets the exchange, unfinished, and its own
        // checks run too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return exchange->isFinished(); }, kWait));
        return exchange;
    }

    // Members are destroyed in reverse order, so the client goes before the folder that holds its
    // authority file.
    QTemporaryDir dir;
    const TestCertificate authority = testCertificates::authority();
    RelayClient client;
};

TEST_F(RelayTls, ARelayWithACertificateTheAuthorityIssuedForItsAddressIsReached)
{
    const TestCertificate certificate = testCertificates::server({QStringLiteral("127.0.0.1")}, &authority);
    TestRelay relay(TestRelay::Tls{certificate.certificatePem, certificate.keyPem});
    // Without this check a relay answering over plain http would pass everything below with no
    // certificate examined.
    ASSERT_EQ(relay.url().scheme(), QStringLiteral("https"));
    const auto exchange = publishTo(relay);
    EXPECT_EQ(exchange->failure(), RelayExchange::Failure::none) << exchange->errorText().toStdString();
    EXPECT_EQ(exchange->status(), 200);
    ASSERT_EQ(relay.requests("POST").size(), 1);
    EXPECT_EQ(relay.requests("POST").first().body, "sealed");
}

TEST_F(RelayTls, ACertificateForAnotherHostOrSignedByItselfIsRefusedBeforeTheRequest)
{
    struct Case {
        const char *name;
        TestCertificate certificate;
    };
    const Case cases[] = {
        {"another host", testCertificates::server({QStringLiteral("relay.example.org")}, &authority)},
        {"another address", testCertificates::server({QStringLiteral("127.0.0.2")}, &authority)},
        {"signed by itself", testCertificates::server({QStringLiteral("127.0.0.1")}, nullptr)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestRelay relay(TestRelay::Tls{c.certificate.certificatePem, c.certificate.keyPem});
        const auto exchange = publishTo(relay);
        EXPECT_EQ(exchange->failure(), RelayExchange::Failure::tls) << exchange->errorText().toStdString();
        EXPECT_EQ(exchange->status(), 0);
        // The relay's own count backs up what the client reports: status 0 says that no answer
        // came, 0 bytes that nothing of the request had gone out.
        EXPECT_EQ(relay.receivedBytes(), 0);
        EXPECT_TRUE(relay.requests().isEmpty());
    }
}

} // namespace
