#include "features/settings/widgets/settings_sync_section.h"

#include "features/settings/widgets/settings_section.h"
#include "shared/components/app_card.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SettingsSyncSection::SettingsSyncSection(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsSyncSection"));
    AppCard *card = SettingsSection::makeCard();
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(
        new IconGlyph(QStringLiteral("cloud_sync"), 26, TextRole::accent, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemedLabel(
        QStringLiteral("Cloud Sync"), &AppTypography::titleSmall, TextRole::text, card));
    auto *line = new ThemedLabel(
        QStringLiteral("Your records are kept on this device. Pushing and pulling them with the "
                       "cloud will be offered here."),
        &AppTypography::bodySmall, TextRole::muted, card);
    line->setWordWrap(true);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsSection(QStringLiteral("Cloud Sync & Backup"), card, this));
}
