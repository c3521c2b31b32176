#pragma once

#include <QWidget>

class AppCard;
class ThemedLabel;

// One block of the settings page: its title above its card.
class SettingsSection : public QWidget
{
    Q_OBJECT

public:
    SettingsSection(const QString &title, AppCard *card, QWidget *parent = nullptr);

    QString title() const;
    AppCard *card() const { return _card; }

    // The card every settings block uses.
    static AppCard *makeCard(QWidget *parent = nullptr);

private:
    ThemedLabel *_title;
    AppCard *_card;
};
