/*
 * Makes short-lived P-256 certificates in memory with OpenSSL and hands them back as PEM text.
 * Authorities and servers share one path: a fresh key, the basic fields, the issuer, the
 * extensions and last the signature, which has to cover everything before it. An issuer arrives as
 * a PEM pair and is parsed again, so the OpenSSL objects never outlive the call that made them.
 * The one thing kept between calls is the serial counter, and the steps that are checked throw
 * when they fail.
 */
#include "tests/support/test_certificates.h"

#include <QHostAddress>
#include <functional>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

// The BIO owns the bytes that BIO_get_mem_data points at, so they are copied into the result
// before it is freed on return.
QByteArray pem(const std::function<int(BIO *)> &write)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    check(write(bio.get()) == 1, "PEM");
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

// The value is written in OpenSSL's configuration syntax. The context names both certificates
// because "hash" is worked out from the subject and "keyid" from the issuer. X509_add_ext stores a
// copy, so the extension is still ours to free.
void extend(X509 *certificate, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    check(extension, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

TestCertificate make(const QStringList &hosts, bool isAuthority, const TestCertificate *issuer)
{
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(key != nullptr, "key");
    Certificate certificate(X509_new(), &X509_free);
    static long serial = 1;
    X509_set_version(certificate.get(), X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
    // Valid from an hour ago to a day ahead, so a clock running slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME *name = X509_get_subject_name(certificate.get());
    const QByteArray common = isAuthority ? QByteArray("Test relay authority") : hosts.value(0).toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(common.constData()),
                               -1, -1, 0);

    Certificate issuerCertificate(nullptr, &X509_free);
    Key issuerKey(nullptr, &EVP_PKEY_free);
    if (issuer) {
        std::unique_ptr<BIO, decltype(&BIO_free)> c(BIO_new_mem_buf(issuer->certificatePem.constData(), -1), &BIO_free);
        issuerCertificate.reset(PEM_read_bio_X509(c.get(), nullptr, nullptr, nullptr));
        std::unique_ptr<BIO, decltype(&BIO_free)> k(BIO_new_mem_buf(issuer->keyPem.constData(), -1), &BIO_free);
        issuerKey.reset(PEM_read_bio_PrivateKey(k.get(), nullptr, nullptr, nullptr));
        check(issuerCertificate && issuerKey, "issuer");
    }
    // Without an issuer the certificate signs itself. Its subject must already be filled in here,
    // because the same name is then copied as the issuer.
    X509 *signer = issuer ? issuerCertificate.get() : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));

    // The identifier is a hash of the public key, so the key has to be set earlier. An authority's
    // identifier is also what "keyid" below copies into the certificates it signs.
    extend(certificate.get(), signer, NID_subject_key_identifier, "hash");
    if (isAuthority) {
        extend(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        extend(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        extend(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        extend(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        QStringList names;
        for (const QString &host : hosts)
            names.append((QHostAddress(host).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + host);
        extend(certificate.get(), signer, NID_subject_alt_name, names.join(QLatin1Char(',')).toUtf8());
    }
    if (issuer)
        extend(certificate.get(), signer, NID_authority_key_identifier, "keyid");
    // X509_sign returns the signature's size, not 1, hence the comparison with zero.
    check(X509_sign(certificate.get(), issuer ? issuerKey.get() : key.get(), EVP_sha256()) > 0, "signature");

    TestCertificate out;
    out.certificatePem = pem([&](BIO *bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    out.keyPem =
        pem([&](BIO *bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    return out;
}

} // namespace

TestCertificate testCertificates::authority()
{
    return make({}, true, nullptr);
}

TestCertificate testCertificates::server(const QStringList &hosts, const TestCertificate *issuer)
{
    return make(hosts, false, issuer);
}
