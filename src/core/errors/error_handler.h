#pragma once

#include <QString>

#include <exception>

class NoticePresenter;
struct DocumentOutcome;

// Error and success notices, and the sentence a user sees for an error. Notices go to the
// process-wide presenter the main window installs (tests install a recording one).
class ErrorHandler
{
public:
    ErrorHandler() = delete;

    // Not owned; nullptr removes it. Without a presenter a notice is only logged.
    static void setPresenter(NoticePresenter *presenter);
    static NoticePresenter *presenter();

    // A Failure's own message; SQLite's unique and foreign-key refusals, a full disk, a file that
    // cannot be written or opened, a file moved or deleted under the app, a damaged file and a
    // disk error as sentences that name the cause; otherwise a generic sentence. Never throws.
    static QString getUserFriendlyMessage(const std::exception &error);
    static QString getUserFriendlyMessage(const std::exception_ptr &error);
    // The error's own words: a Failure's message, another exception's what(). Never throws.
    static QString reasonOf(const std::exception_ptr &error);

    // A sentence is shown unchanged; an error as its user-friendly sentence.
    static void showErrorSnackBar(const QString &message);
    static void showErrorSnackBar(const std::exception &error);
    static void showErrorSnackBar(const std::exception_ptr &error);
    static void showSuccessSnackBar(const QString &message);
    // "Saved <file name>." when the document went to a file; nothing for a printer or a cancel.
    static void showDocumentSaved(const DocumentOutcome &outcome);
    static void showInfoSnackBar(const QString &message);
};
