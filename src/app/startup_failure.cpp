/*
 * Turns the error that stopped start-up into one object the failure page can show. fromError()
 * unpacks the caught exception into a path, a result code and a detail text. cause() sorts that
 * code into one of four groups, and explanation() and advice() choose their wording by that group
 * alone, so the code decides what the user reads while the detail text passes through unchanged.
 */
#include "app/startup_failure.h"

#include "core/database/connection/database_error.h"
#include "core/errors/failure.h"

// _what is built from the members, since the parameters have been moved from by then. That works
// because _filePath and _detail are declared before _what; keep that order.
StartupFailure::StartupFailure(QString filePath, int primaryCode, QString detail)
    : _filePath(std::move(filePath))
    , _primaryCode(primaryCode)
    , _detail(std::move(detail))
    , _what(
          (QStringLiteral("Could not open ") + _filePath + QStringLiteral(": ") + _detail).toUtf8())
{ }

StartupFailure StartupFailure::fromError(const std::exception_ptr &error, const QString &filePath)
{
    // An exception_ptr can only be examined by rethrowing it. A null one throws nothing and falls
    // through to the last return.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DatabaseError &database) {
        // Handlers are tried in order, so the one that keeps the result code stands before the
        // general one, which reports 0.
        return StartupFailure(filePath, database.primaryCode(), QString::fromUtf8(database.what()));
    } catch (const std::exception &other) {
        return StartupFailure(filePath, 0, QString::fromUtf8(other.what()));
    } catch (...) {
        // Nothing to read from it: the unknown error below stands for it.
    }
    return StartupFailure(filePath, 0, QStringLiteral("Unknown error"));
}

StartupFailure::Cause StartupFailure::cause() const
{
    // The cases are primary codes. An extended code such as 267 (11 + 256) would match none of
    // them and end up as `other`.
    switch (_primaryCode) {
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return Cause::damaged;
    case 3: // SQLITE_PERM
    case 8: // SQLITE_READONLY
    case 14: // SQLITE_CANTOPEN
        return Cause::notWritable;
    case 13: // SQLITE_FULL
        return Cause::diskFull;
    default:
        return Cause::other;
    }
}

QString StartupFailure::title() const
{
    return QStringLiteral("Tolvex Ivrel could not open your data");
}

QString StartupFailure::explanation() const
{
    // No default label, so a compiler can warn when a new Cause has no text here; `other` breaks
    // out to the general sentence below.
    switch (cause()) {
    case Cause::damaged:
        return QStringLiteral("The data file is damaged or is not a Tolvex Ivrel data file, so it "
                              "cannot be read. The file was not changed.");
    case Cause::notWritable:
        return QStringLiteral("The data file or its folder cannot be written. The file was not "
                              "changed.");
    case Cause::diskFull:
        return QStringLiteral("The disk that holds the data file is full. The file was not "
                              "changed.");
    case Cause::other:
        break;
    }
    return QStringLiteral("The data file could not be opened. The file was not changed.");
}

QString StartupFailure::advice() const
{
    switch (cause()) {
    case Cause::damaged:
        return QStringLiteral("Restore the file from a backup, or move it to another folder to "
                              "start again with an empty file, then open Tolvex Ivrel again.");
    case Cause::notWritable:
        return QStringLiteral("Make the folder and the file writable for your account, or restore "
                              "the file from a backup, then open Tolvex Ivrel again.");
    case Cause::diskFull:
        return QStringLiteral("Free some space on the disk, then open Tolvex Ivrel again.");
    case Cause::other:
        break;
    }
    return QStringLiteral("Restore the file from a backup, or move it to another folder to start "
                          "again with an empty file, then open Tolvex Ivrel again.");
}
