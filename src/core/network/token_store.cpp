/*
 * Stores the session token through two platform services: the secret protector transforms it and
 * the preferences keep the result as text. save runs UTF-8, protect, base64 and write; load undoes
 * these steps in reverse. load reports every failure as an absent token, while save throws, so a
 * caller learns that the sign-in was not kept.
 */
#include "core/network/token_store.h"

#include "core/errors/failure.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/secret_protector.h"

#include <stdexcept>

QString TokenStore::preferenceKey()
{
    return QStringLiteral("auth_jwt_token");
}

std::optional<QString> TokenStore::load()
{
    // An exception from either service ends as an absent token too, so callers of load need no
    // handler.
    try {
        const std::optional<QString> stored = Platform::preferences().getString(preferenceKey());
        if (!stored || stored->isEmpty())
            return std::nullopt;
        // Without the abort option invalid characters would be skipped and damaged bytes passed
        // on. With it, malformed text decodes to nothing and the next test catches it.
        const QByteArray bytes
            = QByteArray::fromBase64(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (bytes.isEmpty())
            return std::nullopt;
        const std::optional<QByteArray> plain = Platform::secretProtector().unprotect(bytes);
        if (!plain)
            return std::nullopt;
        return QString::fromUtf8(*plain);
    } catch (...) {
        return std::nullopt;
    }
}

void TokenStore::save(const QString &token)
{
    // Protection comes before the write, so a failure here leaves the stored preference untouched.
    const QByteArray protectedBytes = Platform::secretProtector().protect(token.toUtf8());
    if (protectedBytes.isEmpty())
        throw std::runtime_error("the session token could not be protected for storage");
    if (!Platform::preferences().setString(
            preferenceKey(), QString::fromLatin1(protectedBytes.toBase64())))
        throw Failure(unwritableMessage());
}

bool TokenStore::remove()
{
    return Platform::preferences().remove(preferenceKey());
}

QString TokenStore::unwritableMessage()
{
    return QStringLiteral("This app's settings file cannot be written, so your sign-in was not "
                          "kept. Check that your user folder is not full or read-only.");
}
