/*
 * Opens a workbook package encrypted inside a compound file: the EncryptionInfo stream's version
 * selects agile decryption (version 4.4, an XML description) or standard decryption (minor version
 * 2, binary fields), and the EncryptedPackage stream is decrypted with a key derived from the
 * password. An empty password is replaced by a fixed default, so a file encrypted without one
 * opens; when that default fails, noPassword is raised, while a wrong given password raises
 * WrongPasswordError. The package's first eight bytes give the plain size, and the decrypted bytes
 * are cut to it.
 */
#include "workbook/detail/Decrypt.h"

#include "workbook/Error.h"
#include "workbook/detail/CompoundFile.h"

#include <QtEndian>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <pugixml.hpp>

#include <cstring>
#include <memory>

namespace workbook::detail {

namespace {

// Both streams must exist; CompoundFile matches their paths ignoring case.
const QString kInfoStream = QStringLiteral("EncryptionInfo");
const QString kPackageStream = QStringLiteral("EncryptedPackage");
// The password the spreadsheet application uses when a file is encrypted without one.
const QString kDefaultPassword = QStringLiteral("VelvetSweatshop");
// Agile packages are encrypted in segments of this many bytes, each with its own IV.
constexpr qsizetype kSegmentSize = 4096;
// The spreadsheet application writes 100,000 hashing rounds; a file asking for more would only
// make every password attempt take seconds.
constexpr int kMaxSpinCount = 100000;

// Every failure but a wrong password raises Error; wrongPassword raises its own type, so a caller
// can tell the two apart.
[[noreturn]] void fail(const QString& description) {
    throw Error(kRejectedReference, description);
}

[[noreturn]] void damagedEncryption(const QString& what) {
    fail(QStringLiteral("The file is damaged and cannot be opened (%1).").arg(what));
}

[[noreturn]] void unsupported(const QString& what) {
    fail(QStringLiteral("The file is encrypted with a method that is not supported (%1).")
             .arg(what));
}

[[noreturn]] void wrongPassword() {
    throw WrongPasswordError(kRejectedReference, QStringLiteral("The password is incorrect."));
}

[[noreturn]] void noPassword() {
    fail(QStringLiteral("The file is encrypted and no password was given."));
}

// Each character becomes two bytes, low byte first: "A" gives 0x41 0x00; a character outside the
// basic plane stays as its two surrogates.
QByteArray utf16le(const QString& s) {
    QByteArray out;
    out.reserve(s.size() * 2);
    for (const QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Round and block numbers are hashed as 4 bytes, low first: 1 gives 01 00 00 00.
QByteArray le32(uint32_t v) {
    char b[4];
    qToLittleEndian<uint32_t>(v, b);
    return QByteArray(b, 4);
}

// A hash function kept open over many rounds of key derivation.
class Hasher {
public:
    // One context serves every round; if it could not be made, every call raises.
    explicit Hasher(const EVP_MD* md) : md_(md), ctx_(EVP_MD_CTX_new()) {}
    ~Hasher() { EVP_MD_CTX_free(ctx_); }
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    // The digest of a followed by b, with the context reset on each call so that no round carries
    // into the next.
    QByteArray operator()(const QByteArray& a, const QByteArray& b = {}) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!ctx_ || EVP_DigestInit_ex(ctx_, md_, nullptr) != 1 ||
            EVP_DigestUpdate(ctx_, a.constData(), size_t(a.size())) != 1 ||
            EVP_DigestUpdate(ctx_, b.constData(), size_t(b.size())) != 1 ||
            EVP_DigestFinal_ex(ctx_, out, &len) != 1)
            fail(QStringLiteral("The file cannot be decrypted (hash function failed)."));
        return QByteArray(reinterpret_cast<const char*>(out), int(len));
    }

private:
    const EVP_MD* md_;
    EVP_MD_CTX* ctx_;
};

// Hyphens are removed and case ignored, so "SHA-512" and "sha512" both give SHA-512; any other
// name is unsupported.
const EVP_MD* hashByName(const QString& name) {
    const QString n = name.toUpper().remove(QLatin1Char('-'));
    if (n == QLatin1String("SHA1"))
        return EVP_sha1();
    if (n == QLatin1String("SHA256"))
        return EVP_sha256();
    if (n == QLatin1String("SHA384"))
        return EVP_sha384();
    if (n == QLatin1String("SHA512"))
        return EVP_sha512();
    if (n == QLatin1String("MD5"))
        return EVP_md5();
    unsupported(QStringLiteral("hash %1").arg(name));
}

// CBC for agile and ECB for standard encryption; key sizes other than 128, 192 and 256 bits are
// unsupported.
const EVP_CIPHER* aes(int keyBits, bool cbc) {
    switch (keyBits) {
    case 128:
        return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 192:
        return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 256:
        return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default:
        unsupported(QStringLiteral("AES key of %1 bits").arg(keyBits));
    }
}

// Padding is turned off, so the output has as many bytes as the input and only whole 16-byte
// blocks are accepted. An empty IV is passed as null, as ECB takes none. The 16 spare bytes leave
// room for the final call, and the result is cut to what was written.
QByteArray decryptBlocks(const EVP_CIPHER* cipher, const QByteArray& key, const QByteArray& iv,
                         const char* data, qsizetype size) {
    if (size % 16 != 0)
        damagedEncryption(QStringLiteral("encrypted data is not whole blocks"));
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    QByteArray out(size + 16, Qt::Uninitialized);
    int len = 0;
    int tail = 0;
    const auto* ivBytes =
        iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData());
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), cipher, nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), ivBytes) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(data), int(size)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &tail) !=
            1)
        damagedEncryption(QStringLiteral("decryption failed"));
    out.truncate(len + tail);
    return out;
}

// Truncates, or pads with 0x36, to the length needed.
QByteArray fitted(QByteArray bytes, qsizetype length) {
    // A 20-byte digest fitted to 16 keeps its first 16 bytes; fitted to 32 it gains twelve bytes
    // of 0x36.
    if (bytes.size() > length)
        bytes.truncate(length);
    while (bytes.size() < length)
        bytes.append('\x36');
    return bytes;
}

// The first eight bytes give the plain size, little-endian; it may not exceed the bytes after
// them: a 4104-byte stream allows at most 4096.
uint64_t packageSize(const QByteArray& package) {
    if (package.size() < 8)
        damagedEncryption(QStringLiteral("encrypted package"));
    const uint64_t size = qFromLittleEndian<uint64_t>(package.constData());
    if (size > uint64_t(package.size() - 8))
        damagedEncryption(QStringLiteral("encrypted package size"));
    return size;
}

// ---- Standard encryption: SHA-1 key derivation, AES in ECB mode ----

struct StandardInfo {
    int keyBits = 128;
    QByteArray salt;
    QByteArray verifier;
    QByteArray verifierHash;
};

// Reads the binary info: the header's length at offset 8, the header from offset 12 with
// algorithm, hash and key size at 8, 12 and 16 within it, then after the header the salt size, a
// 16-byte salt, a 16-byte verifier, a size word and a 32-byte verifier hash. Every word read is
// bounds-checked.
StandardInfo parseStandard(const QByteArray& info) {
    auto at = [&](qsizetype off) {
        if (off + 4 > info.size())
            damagedEncryption(QStringLiteral("encryption information"));
        return qFromLittleEndian<uint32_t>(info.constData() + off);
    };
    const uint32_t headerSize = at(8);
    const qsizetype header = 12;
    const uint32_t algId = at(header + 8);
    const uint32_t hashId = at(header + 12);
    const uint32_t keyBits = at(header + 16);
    if (algId != 0 && algId != 0x660E && algId != 0x660F && algId != 0x6610)
        unsupported(QStringLiteral("algorithm %1").arg(algId, 4, 16, QLatin1Char('0')));
    if (hashId != 0 && hashId != 0x8004)
        unsupported(QStringLiteral("hash %1").arg(hashId, 4, 16, QLatin1Char('0')));
    StandardInfo s;
    // A key size of 0 is taken as 128 bits.
    s.keyBits = keyBits == 0 ? 128 : int(keyBits);
    const qsizetype v = header + qsizetype(headerSize);
    const uint32_t saltSize = at(v);
    // The salt must be 16 bytes and the whole verifier, 72 bytes from v, must lie inside the info.
    if (saltSize != 16 || v + 4 + 16 + 16 + 4 + 32 > info.size())
        damagedEncryption(QStringLiteral("encryption verifier"));
    s.salt = info.mid(v + 4, 16);
    s.verifier = info.mid(v + 20, 16);
    s.verifierHash = info.mid(v + 40, 32);
    return s;
}

// The key for a password, or an empty array when the password does not verify.
QByteArray standardKey(const StandardInfo& s, const QString& password) {
    // The salted password hash goes through 50,000 rounds, each prefixed by its round number, then
    // once more with block number 0.
    Hasher sha1(EVP_sha1());
    QByteArray h = sha1(s.salt, utf16le(password));
    for (uint32_t i = 0; i < 50000; ++i)
        h = sha1(le32(i), h);
    h = sha1(h, le32(0));
    // The hash is XORed into 64 bytes of 0x36 and 64 of 0x5C; the two digests joined give 40
    // bytes, of which keyBits / 8 form the key: 16 for 128-bit AES.
    QByteArray b1(64, '\x36');
    QByteArray b2(64, '\x5C');
    for (int i = 0; i < h.size(); ++i) {
        b1[i] = char(b1[i] ^ h[i]);
        b2[i] = char(b2[i] ^ h[i]);
    }
    const QByteArray key = (sha1(b1) + sha1(b2)).left(s.keyBits / 8);
    // The password verifies when the SHA-1 of the decrypted verifier equals the first 20 bytes of
    // the decrypted 32-byte verifier hash.
    const EVP_CIPHER* cipher = aes(s.keyBits, false);
    const QByteArray verifier = decryptBlocks(cipher, key, {}, s.verifier.constData(), 16);
    const QByteArray hash = decryptBlocks(cipher, key, {}, s.verifierHash.constData(), 32);
    return sha1(verifier) == hash.left(20) ? key : QByteArray();
}

QByteArray decryptStandard(const QByteArray& info, const QByteArray& package,
                           const QString& password) {
    const StandardInfo s = parseStandard(info);
    QByteArray key = standardKey(s, password.isEmpty() ? kDefaultPassword : password);
    if (key.isEmpty())
        password.isEmpty() ? noPassword() : wrongPassword();
    const uint64_t size = packageSize(package);
    // Only whole blocks after the size field are decrypted: 4100 bytes there give 4096.
    const qsizetype body = (package.size() - 8) / 16 * 16;
    QByteArray plain = decryptBlocks(aes(s.keyBits, false), key, {}, package.constData() + 8, body);
    // The decrypted bytes must cover the header's size before being cut to it.
    if (uint64_t(plain.size()) < size)
        damagedEncryption(QStringLiteral("encrypted package size"));
    plain.truncate(qsizetype(size));
    return plain;
}

// ---- Agile encryption: XML description, iterated hash, AES in CBC mode ----

struct CipherParams {
    int keyBits = 0;
    int blockSize = 16;
    int hashSize = 0;
    QString hashName;
    QByteArray salt;
};

// Accepts only AES in CBC mode with 16-byte blocks, a hash size from 1 to 64 bytes and a non-empty
// salt; the key size is checked by asking aes for its cipher, whose result is not kept.
CipherParams readParams(const pugi::xml_node& node) {
    CipherParams p;
    if (!node)
        damagedEncryption(QStringLiteral("encryption information"));
    const QString algorithm = QString::fromUtf8(node.attribute("cipherAlgorithm").value());
    const QString chaining = QString::fromUtf8(node.attribute("cipherChaining").value());
    if (algorithm != QLatin1String("AES"))
        unsupported(algorithm);
    if (chaining != QLatin1String("ChainingModeCBC"))
        unsupported(chaining);
    p.keyBits = node.attribute("keyBits").as_int();
    p.blockSize = node.attribute("blockSize").as_int();
    p.hashSize = node.attribute("hashSize").as_int();
    p.hashName = QString::fromUtf8(node.attribute("hashAlgorithm").value());
    p.salt = QByteArray::fromBase64(node.attribute("saltValue").value());
    if (p.blockSize != 16 || p.hashSize <= 0 || p.hashSize > 64 || p.salt.isEmpty())
        damagedEncryption(QStringLiteral("encryption information"));
    aes(p.keyBits, true);
    return p;
}

// Attribute values are base64; a missing attribute gives empty bytes.
QByteArray attributeBytes(const pugi::xml_node& node, const char* name) {
    return QByteArray::fromBase64(node.attribute(name).value());
}

// Matches the local name whatever the prefix: "p:encryptedKey" and "encryptedKey" both match
// "encryptedKey". The first match is returned, else a null node.
pugi::xml_node childNamed(const pugi::xml_node& node, const char* localName) {
    for (pugi::xml_node c : node.children()) {
        const char* n = c.name();
        const char* colon = std::strchr(n, ':');
        if (std::strcmp(colon ? colon + 1 : n, localName) == 0)
            return c;
    }
    return {};
}

// The salted password hash goes through spinCount rounds; that hash with each of three fixed block
// keys, fitted to the key size, decrypts one attribute in CBC with the salt as IV. The decrypted
// verifier input, cut to the salt's size, must hash to the decrypted verifier value, cut to
// hashSize; only then is the decrypted key value, cut to the key size, returned, else empty bytes.
QByteArray agileKey(const pugi::xml_node& encryptedKey, const QString& password) {
    const CipherParams p = readParams(encryptedKey);
    const int spinCount = encryptedKey.attribute("spinCount").as_int();
    // A missing spinCount reads as 0, giving no rounds; a negative one is damage.
    if (spinCount < 0)
        damagedEncryption(QStringLiteral("spin count"));
    if (spinCount > kMaxSpinCount)
        unsupported(QStringLiteral("a spin count of %1, above %2")
                        .arg(QString::fromUtf8(encryptedKey.attribute("spinCount").value()))
                        .arg(kMaxSpinCount));
    Hasher hash(hashByName(p.hashName));
    QByteArray h = hash(p.salt, utf16le(password));
    for (int i = 0; i < spinCount; ++i)
        h = hash(le32(uint32_t(i)), h);
    const qsizetype keyBytes = p.keyBits / 8;
    auto derived = [&](const char* blockKey) {
        return fitted(hash(h, QByteArray(blockKey, 8)), keyBytes);
    };
    const EVP_CIPHER* cipher = aes(p.keyBits, true);
    const QByteArray iv = fitted(p.salt, p.blockSize);
    auto decryptAttr = [&](const char* blockKey, const char* attr) {
        const QByteArray enc = attributeBytes(encryptedKey, attr);
        return decryptBlocks(cipher, derived(blockKey), iv, enc.constData(), enc.size());
    };
    const QByteArray input =
        decryptAttr("\xFE\xA7\xD2\x76\x3B\x4B\x9E\x79", "encryptedVerifierHashInput")
            .left(p.salt.size());
    const QByteArray expected =
        decryptAttr("\xD7\xAA\x0F\x6D\x30\x61\x34\x4E", "encryptedVerifierHashValue")
            .left(p.hashSize);
    if (hash(input).left(p.hashSize) != expected)
        return {};
    return decryptAttr("\x14\x6E\x0B\xE7\xAB\xAC\xD0\xD6", "encryptedKeyValue").left(keyBytes);
}

// Without an integrity element nothing is checked. Its HMAC key and value are decrypted with the
// package key, each IV being the keyData salt hashed with a fixed block key; the HMAC covers the
// whole encrypted stream, size field included, and must match in its first hashSize bytes.
void checkIntegrity(const pugi::xml_node& integrity, const CipherParams& data,
                    const QByteArray& key, const QByteArray& package) {
    if (!integrity)
        return;
    Hasher hash(hashByName(data.hashName));
    const EVP_CIPHER* cipher = aes(data.keyBits, true);
    auto decryptAttr = [&](const char* blockKey, const char* attr) {
        const QByteArray iv = fitted(hash(data.salt, QByteArray(blockKey, 8)), data.blockSize);
        const QByteArray enc = attributeBytes(integrity, attr);
        return decryptBlocks(cipher, key, iv, enc.constData(), enc.size()).left(data.hashSize);
    };
    const QByteArray hmacKey = decryptAttr("\x5F\xB2\xAD\x01\x0C\xB9\xE1\xF6", "encryptedHmacKey");
    const QByteArray expected =
        decryptAttr("\xA0\x67\x7F\x02\xB2\x2C\x84\x33", "encryptedHmacValue");
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    if (!HMAC(hashByName(data.hashName), hmacKey.constData(), int(hmacKey.size()),
              reinterpret_cast<const unsigned char*>(package.constData()), size_t(package.size()),
              mac, &macLen) ||
        QByteArray(reinterpret_cast<const char*>(mac), int(macLen)).left(data.hashSize) != expected)
        damagedEncryption(QStringLiteral("integrity check failed"));
}

// The XML follows the info's first eight bytes. keyData gives the package's cipher, hash and salt;
// the key comes from the password key encryptor.
QByteArray decryptAgile(const QByteArray& info, const QByteArray& package,
                        const QString& password) {
    pugi::xml_document doc;
    const QByteArray xml = info.mid(8);
    if (!doc.load_buffer(xml.constData(), size_t(xml.size())))
        damagedEncryption(QStringLiteral("encryption information"));
    const pugi::xml_node encryption = doc.document_element();
    const CipherParams data = readParams(childNamed(encryption, "keyData"));
    pugi::xml_node encryptedKey;
    // When several encryptors carry the password URI, the last one's key is used.
    for (pugi::xml_node e : childNamed(encryption, "keyEncryptors").children()) {
        if (std::strcmp(e.attribute("uri").value(),
                        "http://schemas.microsoft.com/office/2006/keyEncryptor/password") == 0)
            encryptedKey = childNamed(e, "encryptedKey");
    }
    if (!encryptedKey)
        unsupported(QStringLiteral("no password key"));
    QByteArray key = agileKey(encryptedKey, password.isEmpty() ? kDefaultPassword : password);
    if (key.isEmpty())
        password.isEmpty() ? noPassword() : wrongPassword();
    // The key must have the size keyData asks for, since it decrypts the package with keyData's
    // cipher.
    if (key.size() != data.keyBits / 8)
        damagedEncryption(QStringLiteral("key size"));
    // Integrity is checked before any of the package is decrypted.
    checkIntegrity(childNamed(encryption, "dataIntegrity"), data, key, package);

    const uint64_t size = packageSize(package);
    const EVP_CIPHER* cipher = aes(data.keyBits, true);
    Hasher hash(hashByName(data.hashName));
    QByteArray plain;
    plain.reserve(qsizetype(size) + 16);
    uint32_t segment = 0;
    // Segments start after the size field; segment i takes an IV from the keyData salt and i, and
    // the loop stops once the plain size is reached. With 5000 encrypted bytes, segment 0 takes
    // 4096 and segment 1 the 896 bytes of whole blocks in the remaining 904.
    for (qsizetype off = 8; off < package.size() && uint64_t(plain.size()) < size;
         off += kSegmentSize, ++segment) {
        const qsizetype n = std::min(kSegmentSize, package.size() - off) / 16 * 16;
        const QByteArray iv = fitted(hash(data.salt, le32(segment)), data.blockSize);
        plain += decryptBlocks(cipher, key, iv, package.constData() + off, n);
    }
    if (uint64_t(plain.size()) < size)
        damagedEncryption(QStringLiteral("encrypted package size"));
    plain.truncate(qsizetype(size));
    return plain;
}

} // namespace

// The signature check comes first; a container that fails to parse counts as not encrypted rather
// than raising.
bool isEncryptedPackage(const QByteArray& fileBytes) {
    if (!CompoundFile::isCompoundFile(fileBytes))
        return false;
    try {
        const CompoundFile cf(fileBytes);
        return cf.hasStream(kInfoStream) && cf.hasStream(kPackageStream);
    } catch (const Error&) {
        return false;
    }
}

QByteArray decryptPackage(const QByteArray& fileBytes, const QString& password) {
    const CompoundFile cf(fileBytes);
    if (!cf.hasStream(kInfoStream) || !cf.hasStream(kPackageStream))
        damagedEncryption(QStringLiteral("no encrypted workbook package"));
    const QByteArray info = cf.stream(kInfoStream);
    const QByteArray package = cf.stream(kPackageStream);
    if (info.size() < 8)
        damagedEncryption(QStringLiteral("encryption information"));
    // Version 4.4 is agile, any major version from 2 to 4 with minor 2 is standard, and every
    // other version is unsupported.
    const uint16_t major = qFromLittleEndian<uint16_t>(info.constData());
    const uint16_t minor = qFromLittleEndian<uint16_t>(info.constData() + 2);
    if (major == 4 && minor == 4)
        return decryptAgile(info, package, password);
    if (major >= 2 && major <= 4 && minor == 2)
        return decryptStandard(info, package, password);
    unsupported(QStringLiteral("version %1.%2").arg(major).arg(minor));
}

} // namespace workbook::detail
