#pragma once

#include <QByteArray>
#include <QStringList>

// Certificates made on the spot for a relay over https in tests.
struct TestCertificate {
    QByteArray certificatePem;
    QByteArray keyPem;
};

namespace testCertificates {

// A certificate authority of the test's own.
TestCertificate authority();
// A server certificate for `hosts` (names, or IP addresses), signed by `issuer`, or by
// itself without one.
TestCertificate server(const QStringList &hosts, const TestCertificate *issuer);

} // namespace testCertificates
