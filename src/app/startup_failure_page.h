#pragma once

#include "app/startup_failure.h"

#include <QWidget>

class AppButton;
class ThemedLabel;

// Shown instead of the application when start-up could not open the data file: which file,
// that it was not changed, and what the user can do; the engine's own words only under "Show
// details". Its buttons open the file's folder and quit.
class StartupFailurePage : public QWidget
{
    Q_OBJECT

public:
    explicit StartupFailurePage(const StartupFailure &failure, QWidget *parent = nullptr);

signals:
    void quitRequested();

private:
    void _toggleDetails();
    void _openFolder();

    QString _filePath;
    ThemedLabel *_detail = nullptr;
    AppButton *_detailsButton = nullptr;
};
