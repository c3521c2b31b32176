#pragma once

#include "domain/entities/rental_term.h"
#include "shared/components/app_card.h"

#include <QList>
#include <optional>

// The lease's terms in one bordered box: the agreement's own text (and a divider under it),
// then each rental term as a blue check with its title in bold and its description.
class RentalTermsBox : public AppCard
{
    Q_OBJECT

public:
    RentalTermsBox(const std::optional<QString> &termsText, const QList<RentalTerm> &terms,
        QWidget *parent = nullptr);

    // Whether there is anything to show.
    static bool hasContent(const std::optional<QString> &termsText, const QList<RentalTerm> &terms);
};
