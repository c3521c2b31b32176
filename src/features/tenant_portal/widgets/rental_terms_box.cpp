/*
 * Stacks the agreement's free text and the list of rental terms in one card, all built in the
 * constructor. hasContent lets a caller ask beforehand whether the same two inputs would produce
 * anything, so its tests have to match the ones used while building.
 */
#include "features/tenant_portal/widgets/rental_terms_box.h"

#include "shared/components/divider.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace { } // namespace

bool RentalTermsBox::hasContent(
    const std::optional<QString> &termsText, const QList<RentalTerm> &terms)
{
    // Text made only of spaces counts as none: an empty list with "  " gives false, and a single
    // term gives true whatever the text is. The optional is checked before it is read.
    return !terms.isEmpty() || (termsText && !termsText->trimmed().isEmpty());
}

RentalTermsBox::RentalTermsBox(
    const std::optional<QString> &termsText, const QList<RentalTerm> &terms, QWidget *parent)
    : AppCard(parent)
{
    setObjectName(QStringLiteral("termsBox"));
    QVBoxLayout *column = contentLayout();
    column->setSpacing(14);
    // The same test as in hasContent. If only one of them changed, a box reported as having
    // content could come out empty.
    if (termsText && !termsText->trimmed().isEmpty()) {
        auto *text = new ThemedLabel(
            termsText->trimmed(), &AppTypography::bodyMedium, TextRole::text, this);
        text->setObjectName(QStringLiteral("termsText"));
        text->setWordWrap(true);
        column->addWidget(text);
        // Belongs to the text above it, so a box with terms alone starts directly with the first
        // term.
        auto *line = new Divider(this);
        line->setObjectName(QStringLiteral("termsDivider"));
        column->addWidget(line);
    }
    for (const RentalTerm &term : terms) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *check = new IconGlyph(QStringLiteral("check_circle"), 18, TextRole::accent, this);
        // Held at the top so that the check stays beside the title when the description wraps over
        // several lines.
        row->addWidget(check, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new ThemedLabel(term.title, &AppTypography::labelLarge, TextRole::text, this);
        title->setObjectName(QStringLiteral("termTitle"));
        title->setWordWrap(true);
        texts->addWidget(title);
        auto *description
            = new ThemedLabel(term.description, &AppTypography::bodySmall, TextRole::muted, this);
        description->setObjectName(QStringLiteral("termDescription"));
        description->setWordWrap(true);
        texts->addWidget(description);
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
}
