/*
 * Turns a command-line text into a renter's details and makes sure the account store holds that
 * account. parseRenterSpec only checks and splits the text; ensureRenterAccount takes its result
 * and is the one that touches the store, which must be ready for lookups by then. Both report a
 * failure through the same optional error text, which stays untouched on success.
 */
#include "devserver/dev_renter_accounts.h"

#include <QRegularExpression>
#include <QStringList>

namespace DevServer {

namespace {

// Returns false so that a caller can set the reason and leave in one statement; a null error drops
// the reason.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString nameFromEmail(const QString &email)
{
    // Empty parts are skipped, so each word has a first letter to raise. A local part made only of
    // separators leaves no words and gives "Renter".
    QStringList words
        = email.section(u'@', 0, 0)
              .split(QRegularExpression(QStringLiteral("[._+-]+")), Qt::SkipEmptyParts);
    for (QString &word : words)
        word[0] = word[0].toUpper();
    return words.isEmpty() ? QStringLiteral("Renter") : words.join(u' ');
}

} // namespace

std::optional<RenterSpec> parseRenterSpec(const QString &text, QString *error)
{
    const qsizetype first = text.indexOf(u':');
    const qsizetype last = text.lastIndexOf(u':');
    // Both are -1 without a colon and equal with just one; either way a field is missing.
    if (first < 0 || last == first) {
        fail(error, QStringLiteral("expected EMAIL:PASSWORD:USER_ID"));
        return std::nullopt;
    }
    RenterSpec spec;
    spec.email = text.left(first).trimmed();
    spec.password = text.mid(first + 1, last - first - 1);
    QString id = text.mid(last + 1).trimmed();
    if (id.startsWith(QLatin1String("API_")))
        id = id.mid(4);
    bool ok = false;
    spec.id = id.toLongLong(&ok);
    static const QRegularExpression emailPattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    if (!emailPattern.match(spec.email).hasMatch()) {
        fail(error, QStringLiteral("not an e-mail address: ") + spec.email);
        return std::nullopt;
    }
    if (spec.password.size() < 8) {
        fail(error, QStringLiteral("the password must be at least 8 characters"));
        return std::nullopt;
    }
    if (!ok || spec.id <= 0) {
        fail(error, QStringLiteral("USER_ID must be a positive number (or API_<number>)"));
        return std::nullopt;
    }
    spec.name = nameFromEmail(spec.email);
    return spec;
}

bool ensureRenterAccount(AccountStore &store, const RenterSpec &spec, QString *error)
{
    const std::optional<Account> byEmail = store.findByEmail(spec.email);
    const std::optional<Account> byId = store.findById(spec.id);
    // The existing account is left as it is, even if the spec now has another password or name.
    if (byEmail && byEmail->id == spec.id)
        return true;
    if (byEmail)
        return fail(error,
            spec.email + QStringLiteral(" already has account ") + QString::number(byEmail->id));
    // The e-mail is free at this point, so an account found by number must belong to somebody
    // else.
    if (byId)
        return fail(error,
            QStringLiteral("account ") + QString::number(spec.id)
                + QStringLiteral(" already belongs to ") + byId->email);
    Account account;
    account.id = spec.id;
    account.name = spec.name;
    account.email = spec.email;
    account.role = QStringLiteral("renter");
    account.roles = { QStringLiteral("renter") };
    if (!store.create(account, spec.password))
        return fail(error, QStringLiteral("could not create the account of ") + spec.email);
    return true;
}

} // namespace DevServer
