// `co_await reply` for a QNetworkReply: resumes the awaiting coroutine once the reply finished.
#include "qcoronetworkreply.h"

namespace QCoro::detail {

QCoroNetworkReply::WaitForFinishedOperation::WaitForFinishedOperation(QPointer<QNetworkReply> reply)
    : mReply(reply)
{
}

bool QCoroNetworkReply::WaitForFinishedOperation::await_ready() const noexcept
{
    return !mReply || mReply->isFinished();
}

void QCoroNetworkReply::WaitForFinishedOperation::await_suspend(std::coroutine_handle<> awaitingCoroutine)
{
    // Single shot: a reply emits finished once, and the connection must not outlive this await.
    QObject::connect(
        mReply, &QNetworkReply::finished, mReply,
        [awaitingCoroutine]() mutable { awaitingCoroutine.resume(); }, Qt::SingleShotConnection);
}

QNetworkReply *QCoroNetworkReply::WaitForFinishedOperation::await_resume() const noexcept
{
    return mReply.data();
}

} // namespace QCoro::detail
