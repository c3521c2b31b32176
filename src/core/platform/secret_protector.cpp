/*
 * Encrypts and decrypts small secrets with one of two implementations chosen at compile time. On
 * Windows the system's data protection calls manage the key, and _loadKey gives none. Elsewhere
 * _loadKey supplies a key from a file for both directions: protect may create it, unprotect may
 * not, since a new key could open nothing stored before. There the stored bytes are the nonce
 * followed by the authenticated ciphertext, and both methods depend on that layout.
 */
#include "core/platform/secret_protector.h"

#include "core/platform/private_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include "core/platform/windows_api.h"

// After windows.h, whose types it uses; the blank line keeps the formatter from sorting it first.
#include <dpapi.h>
#else
#include <sodium.h>
#endif

namespace {
QString defaultKeyFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(QStringLiteral("secret.key"));
}
} // namespace

SystemSecretProtector::SystemSecretProtector()
    : SystemSecretProtector(defaultKeyFilePath())
{ }

SystemSecretProtector::SystemSecretProtector(const QString &keyFilePath)
    : _keyFilePath(keyFilePath)
{ }

#ifdef Q_OS_WIN

QByteArray SystemSecretProtector::protect(const QByteArray &plain)
{
    DATA_BLOB in { static_cast<DWORD>(plain.size()),
        reinterpret_cast<BYTE *>(const_cast<char *>(plain.constData())) };
    DATA_BLOB out {};
    // Never a dialog of the system's own: the token is stored or not, without asking the user.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return {};
    QByteArray result(reinterpret_cast<const char *>(out.pbData), static_cast<int>(out.cbData));
    // The system allocated the output buffer, so it is released with LocalFree, after its bytes
    // have been copied into the result.
    LocalFree(out.pbData);
    return result;
}

std::optional<QByteArray> SystemSecretProtector::unprotect(const QByteArray &stored)
{
    DATA_BLOB in { static_cast<DWORD>(stored.size()),
        reinterpret_cast<BYTE *>(const_cast<char *>(stored.constData())) };
    DATA_BLOB out {};
    if (!CryptUnprotectData(
            &in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray result(reinterpret_cast<const char *>(out.pbData), static_cast<int>(out.cbData));
    LocalFree(out.pbData);
    return result;
}

std::optional<QByteArray> SystemSecretProtector::_loadKey(bool)
{
    return std::nullopt;
}

#else

// The flag also decides about a key of the wrong size: with false it stays on the disk and nullopt
// comes back. A key open to others is removed either way.
std::optional<QByteArray> SystemSecretProtector::_loadKey(bool createWhenMissing)
{
    // sodium_init gives 0 the first time and 1 when it has run already; only a negative result
    // means that the library cannot be used.
    if (sodium_init() < 0)
        return std::nullopt;
    if (QFileInfo::exists(_keyFilePath)) {
        // A key that others could read protects nothing: it is replaced, and the token it
        // protected is lost (the user signs in again).
        if (PrivateFiles::othersMayOpen(_keyFilePath)) {
            qWarning() << "[SecretProtector] The key file was readable by others; it is replaced";
            if (!QFile::remove(_keyFilePath))
                return std::nullopt;
        } else {
            QFile file(_keyFilePath);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            const QByteArray key = file.readAll();
            if (key.size() == crypto_secretbox_KEYBYTES)
                return key;
            // A damaged key opens nothing; a new one lets the next sign-in be stored again.
            file.close();
            if (!createWhenMissing || !QFile::remove(_keyFilePath))
                return std::nullopt;
        }
    }
    if (!createWhenMissing)
        return std::nullopt;
    if (!PrivateFiles::ensureOwnFolder(QFileInfo(_keyFilePath).absolutePath()))
        return std::nullopt;
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    // Owner-only from the moment the file exists, before the key touches the disk.
    QFile file(_keyFilePath);
    if (!PrivateFiles::createNew(file))
        return std::nullopt;
    const bool written = file.write(key) == key.size() && file.flush();
    file.close();
    // A key cut short would have the wrong size on the next load, and one open to others would be
    // replaced then. Whatever was encrypted with either could not be read back, so neither is
    // handed out.
    if (!written || PrivateFiles::othersMayOpen(_keyFilePath)) {
        QFile::remove(_keyFilePath);
        return std::nullopt;
    }
    return key;
}

QByteArray SystemSecretProtector::protect(const QByteArray &plain)
{
    const auto key = _loadKey(true);
    if (!key) {
        qWarning() << "[SecretProtector] No key available; nothing is stored";
        return {};
    }
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    // Each call draws a new nonce, because using one twice with the same key would break the
    // encryption. It is not secret itself and is stored in front of the ciphertext.
    randombytes_buf(nonce.data(), static_cast<size_t>(nonce.size()));
    // With libsodium's 24-byte nonce and 16-byte tag, 100 bytes of plain text are stored as 140.
    QByteArray cipher(plain.size() + crypto_secretbox_MACBYTES, Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(cipher.data()),
        reinterpret_cast<const unsigned char *>(plain.constData()),
        static_cast<unsigned long long>(plain.size()),
        reinterpret_cast<const unsigned char *>(nonce.constData()),
        reinterpret_cast<const unsigned char *>(key->constData()));
    return nonce + cipher;
}

std::optional<QByteArray> SystemSecretProtector::unprotect(const QByteArray &stored)
{
    const auto key = _loadKey(false);
    if (!key)
        return std::nullopt;
    // Anything shorter has no room for the nonce and the tag, and the size of plain below would
    // turn negative. Exactly 40 bytes is an encrypted empty value.
    if (stored.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray nonce = stored.left(crypto_secretbox_NONCEBYTES);
    const QByteArray cipher = stored.mid(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipher.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // Nonzero when the tag does not fit the bytes: they were altered, or another key made them.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
            reinterpret_cast<const unsigned char *>(cipher.constData()),
            static_cast<unsigned long long>(cipher.size()),
            reinterpret_cast<const unsigned char *>(nonce.constData()),
            reinterpret_cast<const unsigned char *>(key->constData()))
        != 0)
        return std::nullopt;
    return plain;
}

#endif
