/*
 * Joins message and extended code into the what() text, while message() and sql() keep the parts
 * separate.
 */
#include "core/database/connection/database_error.h"

#include <QDir>

namespace {
std::string describe(int code, const QString &message)
{
    return QStringLiteral("%1 (code %2)").arg(message).arg(code).toStdString();
}
} // namespace

DatabaseError::DatabaseError(int extendedCode, const QString &message, const QString &sql)
    : std::runtime_error(describe(extendedCode, message))
    , _extendedCode(extendedCode)
    , _message(message)
    , _sql(sql)
{ }

DatabaseError DatabaseError::fileMoved(const QString &path)
{
    // No statement is passed, so sql() stays empty. Callers recognise this error through
    // isFileMoved(); primaryCode() gives 1032 & 0xff = 8.
    return DatabaseError(kFileMoved,
        QStringLiteral("The data file \"%1\" was moved or deleted while the app was open; the "
                       "change was not saved. Restart the app.")
            .arg(QDir::toNativeSeparators(path)));
}
