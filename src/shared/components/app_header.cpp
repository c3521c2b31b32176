#include "shared/components/app_header.h"

#include "shared/components/adaptive_layout.h"
#include "shared/components/themed_label.h"

#include <QVBoxLayout>

PageHeader::PageHeader(Params params, QWidget *parent)
    : QWidget(parent)
    , _action(params.action)
{
    auto *texts = new QWidget(this);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _title = new ThemedLabel(params.title, &AppTypography::displayMedium, TextRole::text, texts);
    _title->setWordWrap(true);
    column->addWidget(_title);
    if (!params.subtitle.isEmpty()) {
        _subtitle
            = new ThemedLabel(params.subtitle, &AppTypography::bodyMedium, TextRole::muted, texts);
        _subtitle->setWordWrap(true);
        column->addWidget(_subtitle);
    }

    _layout = new AdaptiveLayout(this);
    _layout->setBreakpoint(breakpoint);
    _layout->setRowSpacing(16);
    _layout->setColumnSpacing(16);
    _layout->setRowAlignment(Qt::AlignVCenter);
    _layout->addWidget(texts, 1);
    if (_action) {
        _layout->addWidget(_action, 0, Qt::AlignLeft);
        // Beside a wide row of actions the title and its line keep room to read; narrower
        // than that, the actions go under them (a billing desk of three buttons at 900 pixels).
        const int besideActions = _action->sizeHint().width() + 16 + minimumTextWidth;
        _layout->setBreakpoint(qMax(breakpoint, besideActions));
    }
}

bool PageHeader::isStacked() const
{
    return !_layout->isRow();
}
