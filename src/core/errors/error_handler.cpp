#include "core/errors/error_handler.h"

#include "core/database/connection/database_error.h"
#include "core/errors/failure.h"
#include "core/errors/notice_presenter.h"

#include <QDebug>

namespace {

NoticePresenter *installedPresenter = nullptr;

void show(NoticeKind kind, const QString &message)
{
    if (installedPresenter)
        installedPresenter->showNotice(kind, message);
    else
        qWarning().noquote() << "[ErrorHandler] no notice presenter for:" << message;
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
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->message();
    // SQLite's extended code says which constraint refused, whatever the message's wording.
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error)) {
        if (database->isUniqueViolation())
            return uniqueClash;
        if (database->isForeignKeyViolation())
            return foreignKey;
    }
    // Errors that only carry SQLite's text (wrapped or passed on by another layer).
    const QString text = QString::fromUtf8(error.what());
    if (text.contains(QLatin1String("UNIQUE constraint failed")))
        return uniqueClash;
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return foreignKey;
    return QStringLiteral("An unexpected error occurred. Please try again.");
}

QString ErrorHandler::getUserFriendlyMessage(const std::exception_ptr &error)
{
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
        if (error)
            std::rethrow_exception(error);
    } catch (const Failure &failure) {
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

void ErrorHandler::showInfoSnackBar(const QString &message)
{
    show(NoticeKind::info, message);
}
