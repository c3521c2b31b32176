#pragma once

#include <QScrollArea>

class QVBoxLayout;

// One column of at most `maxWidth`, centred in the page, that scrolls when the window is too
// short and stands in the middle when it is tall enough.
class CenteredScrollColumn : public QScrollArea
{
    Q_OBJECT

public:
    CenteredScrollColumn(int maxWidth, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return _column; }
    QWidget *columnWidget() const { return _columnWidget; }

private:
    QWidget *_columnWidget;
    QVBoxLayout *_column;
};
