#pragma once

#include "devserver/dev_account_store.h"

#include <QString>
#include <optional>

namespace DevServer {

// A renter account made when the server starts (--renter EMAIL:PASSWORD:USER_ID). Registration
// only makes owners, so this is how a local trial gets a renter to sign in as. USER_ID is the
// account's number (the application knows the user as "API_" followed by it); it may be given
// as that "API_<n>" form too, so it can be pasted from a tenant record.
struct RenterSpec
{
    QString email;
    QString password;
    qint64 id = 0;
    QString name; // from the e-mail's local part: "mira.sen" gives "Mira Sen"
};

// The spec of "EMAIL:PASSWORD:USER_ID" (the password may hold ":"); absent with the reason
// when it does not read.
std::optional<RenterSpec> parseRenterSpec(const QString &text, QString *error = nullptr);

// Makes the renter's account unless the e-mail already has one with that number (a restart over
// the same file). False, with the reason, when the number or the e-mail belongs to another
// account.
bool ensureRenterAccount(AccountStore &store, const RenterSpec &spec, QString *error = nullptr);

} // namespace DevServer
