#pragma once

#include "core/platform/document_output.h"

class QWidget;

// Documents for a desktop session: the system print dialog, and a save dialog that proposes the
// documents folder and the sanitised suggested name. Dialogs are opened, never exec()'d.
class WidgetDocumentOutput final : public DocumentOutput
{
public:
    // Dialogs are parented to the active window, or to `fallbackParent` when none is active.
    explicit WidgetDocumentOutput(QWidget *fallbackParent = nullptr);

    QCoro::Task<DocumentOutcome> printPages(
        const PrintablePages &pages, const QString &jobName) override;
    QCoro::Task<DocumentOutcome> saveBytes(
        const QByteArray &bytes, const QString &suggestedName, const QString &mimeType) override;

private:
    QWidget *_parent() const;

    QWidget *_fallbackParent;
};
