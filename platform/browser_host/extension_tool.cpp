// sorvanel-extension-tool: used while building, never installed. Reads the key that names the
// program's Chromium extension (the id is drawn from its public half), making it owner-only
// where the file does not exist yet, and packs the extension as a signed CRX3 file, which a
// Chromium-family browser installs from its per-user external extensions folder.
//
//   sorvanel-extension-tool key KEYFILE           prints the public key, DER in base64
//   sorvanel-extension-tool crx KEYFILE ZIP OUT   writes the signed package

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <string>
#include <unistd.h>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Key loadOrMakeKey(const char *path)
{
    if (FILE *f = std::fopen(path, "rb")) {
        EVP_PKEY *key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
        std::fclose(f);
        // The package's proof is an RSA signature; another kind of key would make one the
        // browsers refuse.
        if (key && EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
            std::cerr << path << ": not an RSA key\n";
            EVP_PKEY_free(key);
            key = nullptr;
        }
        return Key(key, EVP_PKEY_free);
    }
    EVP_PKEY *made = EVP_RSA_gen(2048);
    if (!made)
        return Key(nullptr, EVP_PKEY_free);
    Key key(made, EVP_PKEY_free);
    // Owner-only from its first byte.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Key(nullptr, EVP_PKEY_free);
    FILE *f = fdopen(fd, "wb");
    const bool ok = f && PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (f)
        std::fclose(f);
    if (!ok) {
        unlink(path);
        return Key(nullptr, EVP_PKEY_free);
    }
    return key;
}

std::string publicDer(EVP_PKEY *key)
{
    unsigned char *der = nullptr;
    const int n = i2d_PUBKEY(key, &der);
    if (n <= 0)
        return {};
    std::string out(reinterpret_cast<char *>(der), size_t(n));
    OPENSSL_free(der);
    return out;
}

std::string base64(const std::string &bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

// Protocol buffer pieces: a length-delimited field.
std::string varint(uint64_t v)
{
    std::string out;
    do {
        unsigned char b = v & 0x7f;
        v >>= 7;
        if (v)
            b |= 0x80;
        out.push_back(char(b));
    } while (v);
    return out;
}

std::string field(uint32_t number, const std::string &bytes)
{
    return varint((uint64_t(number) << 3) | 2) + varint(bytes.size()) + bytes;
}

std::string le32(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char((v >> (8 * i)) & 0xff);
    return out;
}

std::string sha256(const std::string &bytes)
{
    unsigned char digest[32];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char *>(digest), n);
}

int pack(EVP_PKEY *key, const char *zipPath, const char *outPath)
{
    std::ifstream in(zipPath, std::ios::binary);
    const std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (zip.empty())
        return 1;
    const std::string pub = publicDer(key);
    const std::string signedHeader = field(1, sha256(pub).substr(0, 16));
    const std::string toSign =
        std::string("CRX3 SignedData\0", 16) + le32(uint32_t(signedHeader.size())) + signedHeader + zip;

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(toSign.data()),
                          toSign.size())
               != 1)
        return 1;
    std::string signature(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(toSign.data()), toSign.size())
        != 1)
        return 1;
    signature.resize(length);

    const std::string proof = field(1, pub) + field(2, signature);
    const std::string header = field(2, proof) + field(10000, signedHeader);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << "Cr24" << le32(3) << le32(uint32_t(header.size())) << header << zip;
    return out.good() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "key") == 0) {
        Key key = loadOrMakeKey(argv[2]);
        if (!key)
            return 1;
        std::cout << base64(publicDer(key.get()));
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "crx") == 0) {
        Key key = loadOrMakeKey(argv[2]);
        return key ? pack(key.get(), argv[3], argv[4]) : 1;
    }
    std::cerr << "usage: sorvanel-extension-tool key KEYFILE | crx KEYFILE ZIP OUT\n";
    return 2;
}
