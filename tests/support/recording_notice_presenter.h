/*
 * Stands in for the display of notices: showNotice appends to a public list, and the helpers for
 * the last notice read its newest entry, giving an empty message and false while the list is
 * empty.
 */
#pragma once

#include "core/errors/notice_presenter.h"

#include <QList>

namespace TestSupport {

// Keeps every notice instead of drawing it.
class RecordingNoticePresenter final : public NoticePresenter
{
public:
    struct Notice
    {
        NoticeKind kind;
        QString message;
    };

    void showNotice(NoticeKind kind, const QString &message) override
    {
        notices.append({kind, message});
    }

    QString lastMessage() const { return notices.isEmpty() ? QString() : notices.last().message; }
    bool lastIsError() const { return !notices.isEmpty() && notices.last().kind == NoticeKind::error; }
    void clear() { notices.clear(); }

    QList<Notice> notices;
};

} // namespace TestSupport
