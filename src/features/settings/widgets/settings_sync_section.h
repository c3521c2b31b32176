#pragma once

#include <QWidget>

// The cloud-sync block of the settings page. It reaches the sync service on its own; the page
// hands it nothing and expects nothing back. This first form only says where sync will live.
class SettingsSyncSection : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsSyncSection(QWidget *parent = nullptr);
};
