/*
 * Keeps accounts and bearer tokens in two SQLite tables over one connection that open() makes, so
 * open() must succeed before the store is used. Account rows are read through _findOne and
 * readAccount. A sign-in finds an account by e-mail or phone, then has the password checked here
 * by checkLogin or elsewhere against the hash from loginHash; both fall back to the dummy hash
 * that open() prepares. Tokens go from issueToken to accountForToken and, once expired, to
 * accountForRefresh, until a revoke call flags their rows.
 */
#include "devserver/dev_account_store.h"

#include "devserver/dev_sqlite.h"

#include "devserver/dev_password_worker.h"
#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

#include <sodium.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace DevServer {

namespace {

using Sqlite::Statement;

// An unsalted digest serves here because a token is 32 random bytes, unlike a password, and the
// same token must give the same digest to be found again.
QString tokenDigest(const QString &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The file holds password hashes and e-mail addresses: made owner-only before SQLite opens it
// (its journal then gets the same mode).
void makeOwnerOnly(const QString &path)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return;
    // Qt also reports the current user's own access in the ReadUser and WriteUser bits, so both
    // are masked out. Mode 0644 leaves the group and other read bits and is narrowed to 0600; mode
    // 0600 leaves nothing and is not touched.
    if (file.exists()
        && (file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
        file.setPermissions(ownerOnly);
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// readAccount reads by position, so a change of order here must be made there too.
constexpr const char *accountColumns
    = "id, name, email, phone, dob, role, roles, business_name, currency";

Account readAccount(const Statement &row)
{
    Account account;
    account.id = row.integer(0);
    account.name = row.text(1);
    account.email = row.text(2);
    account.phone = row.text(3);
    account.dob = row.text(4);
    account.role = row.text(5);
    // A new Account starts with the role "owner"; without the clear, a stored ["staff"] would come
    // back as owner and staff. Text that is no JSON array gives an empty list.
    account.roles.clear();
    const QJsonArray roles = QJsonDocument::fromJson(row.text(6).toUtf8()).array();
    for (const QJsonValue &role : roles)
        account.roles << role.toString();
    account.businessName = row.text(7);
    account.currency = row.text(8);
    return account;
}

} // namespace

QJsonObject Account::toJson() const
{
    // Empty phone, dob and business_name go out as JSON null, not as empty strings.
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("email"), email },
        { QStringLiteral("phone"), phone.isEmpty() ? QJsonValue() : QJsonValue(phone) },
        { QStringLiteral("dob"), dob.isEmpty() ? QJsonValue() : QJsonValue(dob) },
        { QStringLiteral("role"), role },
        { QStringLiteral("roles"), QJsonArray::fromStringList(roles) },
        { QStringLiteral("profile"),
            QJsonObject { { QStringLiteral("business_name"),
                              businessName.isEmpty() ? QJsonValue() : QJsonValue(businessName) },
                { QStringLiteral("currency"), currency } } },
    };
}

AccountStore::AccountStore(Options options)
    : _options(std::move(options))
{ }

AccountStore::~AccountStore()
{
    if (_db)
        sqlite3_close(_db);
}

void AccountStore::open()
{
    // libsodium returns 1 when it is already initialised, so a negative result alone is a failure.
    // This has to come before the random bytes and the hashing below.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    if (!_options.databasePath.isEmpty())
        makeOwnerOnly(_options.databasePath);
    _db = Sqlite::open(_options.databasePath, "account store");
    const char *schema = "CREATE TABLE IF NOT EXISTS accounts ("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " name TEXT NOT NULL, email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                         " phone TEXT, dob TEXT, password_hash TEXT NOT NULL,"
                         " role TEXT NOT NULL, roles TEXT NOT NULL, business_name TEXT,"
                         " currency TEXT NOT NULL);"
                         "CREATE TABLE IF NOT EXISTS tokens ("
                         " digest TEXT PRIMARY KEY, account_id INTEGER NOT NULL,"
                         " expires_at INTEGER NOT NULL, revoked INTEGER NOT NULL DEFAULT 0);";
    Sqlite::exec(_db, schema, "account store");
    // The dummy hash is made from 32 random hex digits that are not kept, at the same cost setting
    // as the account hashes. It differs each time the store is opened.
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    _dummyHash = _hashPassword(QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex()));
}

QString AccountStore::_hashPassword(const QString &password) const
{
    return hashPassword(password, _options.fastHashing);
}

std::optional<Account> AccountStore::create(const Account &account, const QString &password)
{
    // Checked before hashing, so that a taken address or id does not cost a slow hash.
    if (findByEmail(account.email) || (account.id > 0 && findById(account.id)))
        return std::nullopt;
    return createWithHash(account, _hashPassword(password));
}

std::optional<Account> AccountStore::createWithHash(
    const Account &account, const QString &passwordHash)
{
    // Checked again because callers may come here directly, and the address can be taken while a
    // worker thread computes the hash.
    if (findByEmail(account.email) || (account.id > 0 && findById(account.id)))
        return std::nullopt;
    // A null id lets SQLite pick the number. Roles are stored as compact JSON text, such as
    // ["owner"], which readAccount parses back.
    Statement insert(_db,
        "INSERT INTO accounts (id, name, email, phone, dob, password_hash, role, roles,"
        " business_name, currency) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { account.id > 0 ? QVariant(account.id) : QVariant(), account.name, account.email,
            account.phone, account.dob, passwordHash, account.role,
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(account.roles))
                                  .toJson(QJsonDocument::Compact)),
            account.businessName, account.currency });
    insert.step();
    // The id column is the table's rowid, so this finds the new row whether the id was given or
    // assigned.
    return findById(sqlite3_last_insert_rowid(_db));
}

std::optional<Account> AccountStore::_findOne(const char *where, const QVariant &value) const
{
    // The condition becomes part of the SQL text, so callers pass fixed text with one placeholder,
    // and the value is bound apart from it.
    const QByteArray sql = QByteArray("SELECT ") + accountColumns + " FROM accounts WHERE " + where;
    Statement select(_db, sql.constData(), { value });
    if (!select.step())
        return std::nullopt;
    return readAccount(select);
}

std::optional<Account> AccountStore::findById(qint64 id) const
{
    return _findOne("id = ?", QVariant(id));
}

std::optional<Account> AccountStore::findByEmail(const QString &email) const
{
    return _findOne("email = ? COLLATE NOCASE", QVariant(email.trimmed()));
}

QString AccountStore::phoneDigits(const QString &phone)
{
    // The prefix is dropped at twelve digits alone: 919876543210 becomes 9876543210, while the
    // ten-digit 9123456789 keeps its 91.
    QString digits;
    for (const QChar c : phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    // India's country code in front of a ten-digit number.
    if (digits.size() == 12 && digits.startsWith(QLatin1String("91")))
        digits.remove(0, 2);
    return digits;
}

bool AccountStore::samePhone(const QString &a, const QString &b)
{
    const QString digits = phoneDigits(a);
    return !digits.isEmpty() && digits == phoneDigits(b);
}

std::optional<Account> AccountStore::findByPhone(const QString &phone) const
{
    if (phoneDigits(phone).isEmpty())
        return std::nullopt;
    // Stored numbers keep the form they were typed in, so the comparison is made here; a dev
    // server holds few accounts.
    Statement select(_db, "SELECT id, phone FROM accounts WHERE phone IS NOT NULL AND phone <> ''");
    while (select.step()) {
        if (samePhone(select.text(1), phone))
            return findById(select.integer(0));
    }
    return std::nullopt;
}

bool AccountStore::_verify(const QByteArray &hash, const QString &password) const
{
    ++_passwordChecks;
    return passwordMatches(hash, password);
}

bool AccountStore::verifyPassword(qint64 id, const QString &password) const
{
    Statement select(_db, "SELECT password_hash FROM accounts WHERE id = ?", { id });
    if (!select.step())
        return false;
    return _verify(select.text(0).toLatin1(), password);
}

bool AccountStore::checkLogin(const std::optional<Account> &account, const QString &password) const
{
    if (account)
        return verifyPassword(account->id, password);
    // The result is dropped: a missing account is refused whatever the password.
    _verify(_dummyHash.toLatin1(), password);
    return false;
}

void AccountStore::setPasswordHash(qint64 id, const QString &passwordHash)
{
    Statement update(
        _db, "UPDATE accounts SET password_hash = ? WHERE id = ?", { passwordHash, id });
    update.step();
}

QByteArray AccountStore::loginHash(const std::optional<Account> &account) const
{
    // Counted here because the caller does the actual check outside _verify. If the account's row
    // is gone by now, the dummy hash is returned as well.
    ++_passwordChecks;
    if (account) {
        Statement select(_db, "SELECT password_hash FROM accounts WHERE id = ?", { account->id });
        if (select.step())
            return select.text(0).toLatin1();
    }
    return _dummyHash.toLatin1();
}

void AccountStore::setPassword(qint64 id, const QString &password)
{
    // The hash is computed on the calling thread and blocks it; setPasswordHash takes one made
    // elsewhere. Tokens already issued are left as they are.
    Statement update(
        _db, "UPDATE accounts SET password_hash = ? WHERE id = ?", { _hashPassword(password), id });
    update.step();
}

int AccountStore::accountCount() const
{
    Statement count(_db, "SELECT COUNT(*) FROM accounts");
    count.step();
    return int(count.integer(0));
}

QString AccountStore::issueToken(qint64 accountId)
{
    unsigned char random[32];
    randombytes_buf(random, sizeof random);
    // 32 bytes give 43 characters without padding. The table gets just the digest, so this text
    // cannot be read back later.
    const QString token = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(random), sizeof random)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    Statement insert(_db, "INSERT INTO tokens (digest, account_id, expires_at) VALUES (?, ?, ?)",
        { tokenDigest(token), accountId, nowSeconds() + _options.tokenLifetimeSeconds });
    insert.step();
    return token;
}

std::optional<qint64> AccountStore::accountForToken(const QString &token) const
{
    if (token.isEmpty())
        return std::nullopt;
    // The comparison is strict: a token issued at second 1000 with a lifetime of 3600 expires at
    // 4600, so it works at 4599 and is refused at 4600.
    Statement select(_db,
        "SELECT account_id FROM tokens WHERE digest = ? AND revoked = 0"
        " AND expires_at > ?",
        { tokenDigest(token), nowSeconds() });
    if (!select.step())
        return std::nullopt;
    return select.integer(0);
}

std::optional<qint64> AccountStore::accountForRefresh(const QString &token) const
{
    if (token.isEmpty())
        return std::nullopt;
    // With the default window of 1209600 seconds, a token that expired at 4600 can be exchanged
    // through second 1214199. A token that is still valid passes as well.
    Statement select(_db,
        "SELECT account_id FROM tokens WHERE digest = ? AND revoked = 0"
        " AND expires_at > ?",
        { tokenDigest(token), nowSeconds() - _options.refreshWindowSeconds });
    if (!select.step())
        return std::nullopt;
    return select.integer(0);
}

void AccountStore::revokeToken(const QString &token)
{
    // The row stays, flagged; an unknown token matches no row and changes nothing.
    Statement update(_db, "UPDATE tokens SET revoked = 1 WHERE digest = ?", { tokenDigest(token) });
    update.step();
}

void AccountStore::revokeTokensOf(qint64 accountId)
{
    Statement update(_db, "UPDATE tokens SET revoked = 1 WHERE account_id = ?", { accountId });
    update.step();
}

void AccountStore::expireAllTokens()
{
    // One second back is already expired for accountForToken, yet inside any refresh window longer
    // than a second.
    Statement update(
        _db, "UPDATE tokens SET expires_at = ? WHERE revoked = 0", { nowSeconds() - 1 });
    update.step();
}

} // namespace DevServer
