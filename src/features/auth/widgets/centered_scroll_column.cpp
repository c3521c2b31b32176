/*
 * Provides a scroll area whose content is a column of limited width, centred both ways by
 * stretches around it. Callers add their widgets to the column; once it is taller than the view,
 * the stretches shrink away and it scrolls vertically.
 */
#include "features/auth/widgets/centered_scroll_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CenteredScrollColumn::CenteredScrollColumn(int maxWidth, QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; the area scrolls to show the one focused.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(20, 24, 20, 24);
    outer->setSpacing(0);
    outer->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    _columnWidget = new QWidget(content);
    _columnWidget->setObjectName(QStringLiteral("centeredColumn"));
    _columnWidget->setMaximumWidth(maxWidth);
    _columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _column = new QVBoxLayout(_columnWidget);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // The factor 1000 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum; the side stretches then share the rest equally.
    row->addWidget(_columnWidget, 1000);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    // Set last, as Qt wants the layout in place before this call; the area then owns the content.
    setWidget(content);
}
