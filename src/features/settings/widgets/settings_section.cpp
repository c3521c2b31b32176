/*
 * Stacks a title above a card in a widget without outer margins, with makeCard() supplying a card
 * of the common padding, radius and spacing.
 */
#include "features/settings/widgets/settings_section.h"

#include "shared/components/app_card.h"
#include "shared/components/themed_label.h"

#include <QVBoxLayout>

SettingsSection::SettingsSection(const QString &title, AppCard *card, QWidget *parent)
    : QWidget(parent)
    , _card(card)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    _title = new ThemedLabel(title, &AppTypography::titleMedium, TextRole::text, this);
    _title->setObjectName(QStringLiteral("sectionTitle"));
    _title->setContentsMargins(4, 0, 0, 0);
    column->addWidget(_title);
    // The card may come without a parent; from here the section owns it. It must not be null.
    card->setParent(this);
    column->addWidget(card);
}

QString SettingsSection::title() const
{
    return _title->text();
}

// Static, so a subclass can call it while its base is still being constructed.
AppCard *SettingsSection::makeCard(QWidget *parent)
{
    auto *card = new AppCard({ .padding = QMargins(20, 20, 20, 20), .borderRadius = 14 }, parent);
    card->contentLayout()->setSpacing(16);
    return card;
}
