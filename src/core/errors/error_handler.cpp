/*
 * Turns exceptions into sentences for the user and passes notices to one installed presenter. An
 * error is matched from the most specific source to the least: a Failure's own message, then the
 * codes of a DatabaseError, then known SQLite phrases in what(), then a generic sentence. The
 * overloads for an exception_ptr rethrow it to learn its type, and the notice methods all end in
 * the same local function, which logs the message when no presenter is installed.
 */
#include "core/errors/error_handler.h"

#include "core/database/connection/database_error.h"
#include "core/errors/failure.h"
#include "core/errors/notice_presenter.h"
#include "core/platform/document_output.h"

#include <QDebug>
#include <optional>

namespace {

// Borrowed and read without a lock: whoever installs a presenter must remove it before destroying
// it, and calls must not race with a change of it.
NoticePresenter *installedPresenter = nullptr;

void show(NoticeKind kind, const QString &message)
{
    if (installedPresenter)
        installedPresenter->showNotice(kind, message);
    else
        qWarning().noquote() << "[ErrorHandler] no notice presenter for:" << message;
}

// SQLite's primary result codes that say what happened to the file rather than to a record.
constexpr int kReadOnly = 8;
constexpr int kIoError = 10;
constexpr int kCorrupt = 11;
constexpr int kFull = 13;
constexpr int kCantOpen = 14;
constexpr int kNotADatabase = 26;

// Gives nothing for a code that does not concern the file, so that the caller can go on to its
// later checks.
std::optional<QString> storageSentence(int primaryCode)
{
    switch (primaryCode) {
    case kFull:
        return QStringLiteral("The disk is full, so the change was not saved. Free some space on "
                              "the disk and try again.");
    case kReadOnly:
        return QStringLiteral("The database file cannot be written, so the change was not saved. "
                              "Check that the file and its folder are not read-only.");
    case kCantOpen:
        return QStringLiteral("The database file cannot be opened, so the change was not saved. "
                              "Check that its folder exists and can be written.");
    case kCorrupt:
    case kNotADatabase:
        return QStringLiteral("The database file is damaged, so the change was not saved. Restore "
                              "it from a backup.");
    case kIoError:
        return QStringLiteral("The disk could not read or write the database file, so the change "
                              "was not saved. Try again.");
    default:
        return std::nullopt;
    }
}

} // namespace

void ErrorHandler::setPresenter(NoticePresenter *presenter)
{
    installedPresenter = presenter;
}

NoticePresenter *ErrorHandler::presenter()
{
    return installedPresenter;
}

QString ErrorHandler::getUserFriendlyMessage(const std::exception &error)
{
    const QString uniqueClash
        = QStringLiteral("A record with this identifier or period already exists.");
    const QString foreignKey = QStringLiteral(
        "Operation failed: referenced record was not found or dependent records exist.");
    // A Failure is already worded for the user, so it is answered before any text is searched; a
    // message that happened to quote SQLite would otherwise be replaced.
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->message();
    // SQLite's extended code says which constraint refused, whatever the message's wording.
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error)) {
        if (database->isUniqueViolation())
            return uniqueClash;
        if (database->isForeignKeyViolation())
            return foreignKey;
        // Its own sentence names the file.
        if (database->isFileMoved())
            return database->message();
        // SQLite's extended codes keep the primary code in their low byte: a failed read is 266,
        // which is 256 + 10, so it belongs to kIoError. One case here therefore covers a whole
        // family of extended codes.
        if (const std::optional<QString> sentence = storageSentence(database->primaryCode()))
            return *sentence;
    }
    // Errors that only carry SQLite's text (wrapped or passed on by another layer).
    const QString text = QString::fromUtf8(error.what());
    // A DatabaseError that matched nothing above also comes through here, so its text gets a
    // second chance before the generic sentence.
    if (text.contains(QLatin1String("UNIQUE constraint failed")))
        return uniqueClash;
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return foreignKey;
    // Dereferencing is valid only because storageSentence has a case for this code; the same holds
    // for kReadOnly below. Removing either case would leave an empty optional here.
    if (text.contains(QLatin1String("database or disk is full")))
        return *storageSentence(kFull);
    if (text.contains(QLatin1String("attempt to write a readonly database")))
        return *storageSentence(kReadOnly);
    return QStringLiteral("An unexpected error occurred. Please try again.");
}

QString ErrorHandler::getUserFriendlyMessage(const std::exception_ptr &error)
{
    // Rethrowing is the way to reach the object behind an exception_ptr. A null pointer throws
    // nothing and, like an exception not derived from std::exception, ends at the generic sentence
    // below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return getUserFriendlyMessage(e);
    } catch (...) { }
    return QStringLiteral("An unexpected error occurred. Please try again.");
}

QString ErrorHandler::reasonOf(const std::exception_ptr &error)
{
    try {
        // Rethrowing null would be undefined behaviour, hence the check.
        if (error)
            std::rethrow_exception(error);
    } catch (const Failure &failure) {
        // This handler has to stand before the one for std::exception, its base class, or it would
        // never be reached.
        return failure.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) { }
    return QStringLiteral("Unknown error");
}

void ErrorHandler::showErrorSnackBar(const QString &message)
{
    show(NoticeKind::error, message);
}

void ErrorHandler::showErrorSnackBar(const std::exception &error)
{
    show(NoticeKind::error, getUserFriendlyMessage(error));
}

void ErrorHandler::showErrorSnackBar(const std::exception_ptr &error)
{
    show(NoticeKind::error, getUserFriendlyMessage(error));
}

void ErrorHandler::showSuccessSnackBar(const QString &message)
{
    show(NoticeKind::success, message);
}

void ErrorHandler::showDocumentSaved(const DocumentOutcome &outcome)
{
    // An empty sentence means there is no saved file to announce, so no notice appears.
    const QString sentence = outcome.savedSentence();
    if (!sentence.isEmpty())
        show(NoticeKind::success, sentence);
}

void ErrorHandler::showInfoSnackBar(const QString &message)
{
    show(NoticeKind::info, message);
}
