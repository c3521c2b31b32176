#include "core/database/connection/database_error.h"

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
