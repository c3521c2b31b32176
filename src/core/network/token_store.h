#pragma once

#include <QString>
#include <optional>

// The persisted bearer token: preference "auth_jwt_token", always in the protected form of the
// platform's secret protector (base64 of the protected bytes), never in clear text.
class TokenStore
{
public:
    static QString preferenceKey();
    // Absent when nothing is stored, the store fails, or the value cannot be decrypted.
    static std::optional<QString> load();
    // Throws std::runtime_error when the value cannot be protected; nothing is then written.
    // Throws when the token cannot be protected or the preferences cannot be written.
    static void save(const QString &token);
    // False when the preferences could not be written (the token may still be stored).
    static bool remove();
    // The sentence for a sign-in that could not be stored.
    static QString unwritableMessage();
};
