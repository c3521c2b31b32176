#pragma once

#include <QWidget>

// A rounded, lightly filled box for the settings' currency preview line (accent) and the
// database path.
class SettingsTintBox final : public QWidget
{
public:
    SettingsTintBox(bool accent, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _accent;
};
