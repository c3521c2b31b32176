#pragma once

#include <QString>
#include <optional>

// The outcome of downloading and launching a release: what the update dialog shows.
struct AppUpdateResult
{
    bool success = false;
    QString message {};
    std::optional<QString> filePath {}; // once the file was written (and still kept)
    bool cancelled = false; // the user stopped the download; nothing is kept

    static AppUpdateResult failure(QString message, std::optional<QString> filePath = std::nullopt)
    {
        return { false, std::move(message), std::move(filePath) };
    }
    static AppUpdateResult wasCancelled()
    {
        return { false, QStringLiteral("Download cancelled."), std::nullopt, true };
    }
};
