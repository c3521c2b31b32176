#pragma once

#include <QString>
#include <stdexcept>

// A refusal or failure reported by SQLite. Keeps the extended result code (unique clash 2067,
// primary-key clash 1555, foreign-key refusal 787, trigger refusal 1811, ...) and SQLite's own
// message; what() holds that message, e.g. "UNIQUE constraint failed: bills.agreement_id, ...".
class DatabaseError : public std::runtime_error
{
public:
    // Codes used for failures that do not come from SQLite itself.
    static constexpr int kMisuse = 21; // SQLITE_MISUSE
    // SQLITE_READONLY_DBMOVED: the open file is no longer where it was opened.
    static constexpr int kFileMoved = 1032;

    // The refusal of a write to a file that was moved or deleted after it was opened; its
    // message names the file and is meant for the user.
    static DatabaseError fileMoved(const QString &path);

    DatabaseError(int extendedCode, const QString &message, const QString &sql = {});

    int extendedCode() const { return _extendedCode; }
    int primaryCode() const { return _extendedCode & 0xff; }
    const QString &message() const { return _message; }
    // The statement that failed, when there was one (never its values).
    const QString &sql() const { return _sql; }

    bool isConstraintViolation() const { return primaryCode() == 19; }
    bool isUniqueViolation() const { return _extendedCode == 2067 || _extendedCode == 1555; }
    bool isForeignKeyViolation() const { return _extendedCode == 787 || _extendedCode == 1811; }
    bool isFileMoved() const { return _extendedCode == kFileMoved; }

private:
    int _extendedCode;
    QString _message;
    QString _sql;
};
