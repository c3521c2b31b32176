#pragma once

#include <QString>
#include <exception>

// Start-up stopped at the database: which file, what happened to it (SQLite's primary result
// code, 0 when the failure did not come from SQLite) and the engine's own words for the
// details. The file is never changed on this path.
class StartupFailure : public std::exception
{
public:
    enum class Cause { damaged, notWritable, diskFull, other };

    StartupFailure(QString filePath, int primaryCode, QString detail);
    // From the error the database step raised; `filePath` may be empty when it is not known.
    static StartupFailure fromError(const std::exception_ptr &error, const QString &filePath);

    const QString &filePath() const { return _filePath; }
    int primaryCode() const { return _primaryCode; }
    const QString &detail() const { return _detail; }
    Cause cause() const;

    // What the start-up page says: the headline, what happened, and what the user can do.
    QString title() const;
    QString explanation() const;
    QString advice() const;

    const char *what() const noexcept override { return _what.constData(); }

private:
    QString _filePath;
    int _primaryCode;
    QString _detail;
    QByteArray _what;
};
