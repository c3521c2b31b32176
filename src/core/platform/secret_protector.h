#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Encrypts a value so that only this operating-system account can read it back.
// A value that cannot be decrypted reads as absent; there is never a clear-text fallback.
class SecretProtector
{
public:
    virtual ~SecretProtector() = default;
    // Empty on failure: the caller must then store nothing.
    virtual QByteArray protect(const QByteArray &plain) = 0;
    virtual std::optional<QByteArray> unprotect(const QByteArray &stored) = 0;
};

// Windows: DPAPI for the current account. Elsewhere: libsodium secretbox with a random key kept
// in a file created readable only by the owner (0600, in a 0700 folder). A key file that others
// can read is never used: it is replaced, losing only what it protected.
class SystemSecretProtector final : public SecretProtector
{
public:
    SystemSecretProtector();
    explicit SystemSecretProtector(const QString &keyFilePath);

    QByteArray protect(const QByteArray &plain) override;
    std::optional<QByteArray> unprotect(const QByteArray &stored) override;

    QString keyFilePath() const { return _keyFilePath; }

private:
    std::optional<QByteArray> _loadKey(bool createWhenMissing);

    QString _keyFilePath;
};
