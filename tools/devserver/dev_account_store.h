#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

struct sqlite3;

namespace DevServer {

struct Account
{
    qint64 id = 0;
    QString name;
    QString email;
    QString phone;
    QString dob;
    QString role = QStringLiteral("owner");
    QStringList roles { QStringLiteral("owner") };
    QString businessName;
    QString currency = QStringLiteral("INR");

    // The user object the account API hands out.
    QJsonObject toJson() const;
};

// Accounts and bearer tokens in SQLite: a file when given one (owner-only, 0600), else in memory.
// Passwords are kept only as libsodium password hashes and tokens only as SHA-256 digests.
class AccountStore
{
public:
    struct Options
    {
        QString databasePath; // empty: in memory
        bool fastHashing = false; // the library's minimum cost, for tests
        qint64 tokenLifetimeSeconds = 3600;
        // How long an expired token may still be exchanged for a new one.
        qint64 refreshWindowSeconds = 14 * 24 * 3600;
    };

    explicit AccountStore(Options options);
    ~AccountStore();
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    // Throws std::runtime_error when the store cannot be opened.
    void open();

    // Fails (absent) when the e-mail address is already taken. An account id above 0 is kept
    // (and fails when taken); otherwise the store numbers the account.
    std::optional<Account> create(const Account &account, const QString &password);
    // The same with the password already hashed (hashPassword), e.g. on a worker thread.
    std::optional<Account> createWithHash(const Account &account, const QString &passwordHash);
    std::optional<Account> findById(qint64 id) const;
    std::optional<Account> findByEmail(const QString &email) const;
    // Matches by digits: spaces, dashes, brackets and a leading "+91" or "91" do not count.
    std::optional<Account> findByPhone(const QString &phone) const;
    bool verifyPassword(qint64 id, const QString &password) const;
    // The sign-in check: the account's hash, or a dummy hash of the same cost when there is no
    // such account, so the time of a refusal does not tell which accounts exist.
    bool checkLogin(const std::optional<Account> &account, const QString &password) const;
    // How many password hashes were checked so far.
    int passwordChecks() const { return _passwordChecks; }
    void setPassword(qint64 id, const QString &password);
    void setPasswordHash(qint64 id, const QString &passwordHash);
    // What a sign-in checks the password against: the account's hash, or the dummy hash when
    // there is no such account. Counts as one check.
    QByteArray loginHash(const std::optional<Account> &account) const;
    bool fastHashing() const { return _options.fastHashing; }
    int accountCount() const;

    // A new random bearer token for the account.
    QString issueToken(qint64 accountId);
    // The account of a token that is valid now.
    std::optional<qint64> accountForToken(const QString &token) const;
    // The account of a token that may be exchanged: not revoked, expired at most the window ago.
    std::optional<qint64> accountForRefresh(const QString &token) const;
    void revokeToken(const QString &token);
    void revokeTokensOf(qint64 accountId);
    // Every token issued so far expires now; they can still be refreshed.
    void expireAllTokens();

    qint64 tokenLifetimeSeconds() const { return _options.tokenLifetimeSeconds; }

    // The digits that identify a phone number ("+91 98765-43210" gives "9876543210"); empty when
    // the text holds none.
    static QString phoneDigits(const QString &phone);
    static bool samePhone(const QString &a, const QString &b);

private:
    QString _hashPassword(const QString &password) const;
    std::optional<Account> _findOne(const char *where, const QVariant &value) const;

    bool _verify(const QByteArray &hash, const QString &password) const;

    Options _options;
    sqlite3 *_db = nullptr;
    QString _dummyHash;
    mutable int _passwordChecks = 0;
};

} // namespace DevServer
