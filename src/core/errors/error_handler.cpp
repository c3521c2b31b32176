#include "core/errors/error_handler.h"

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
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->message();
    // The database layer's errors carry SQLite's own message in their text.
    const QString text = QString::fromUtf8(error.what());
    if (text.contains(QLatin1String("UNIQUE constraint failed")))
        return QStringLiteral("A record with this identifier or period already exists.");
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return QStringLiteral(
            "Operation failed: referenced record was not found or dependent records exist.");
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
