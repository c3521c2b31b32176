#pragma once

#include "shared/components/app_card.h"

#include <QColor>

// A key-figure tile: caption and tinted icon on top, the figure (shrunk to fit one line) and a
// short explanation under it. It does not react to clicks. The three lines are painted by the
// card itself in the places its layout keeps for them: a dashboard shows many of these tiles.
class StatCard : public AppCard
{
    Q_OBJECT

public:
    struct Params
    {
        QString title {};
        QString value {}; // already formatted by the caller
        QString subtitle {};
        QString icon {};
        QColor color {};
    };

    explicit StatCard(const Params &params, QWidget *parent = nullptr);

    QString title() const;
    QString value() const;
    QString subtitle() const;
    // The size the figure is drawn at in the current width (at most its full size).
    qreal valueFontSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Params _params;
    class TextSlot *_titleSlot;
    TextSlot *_valueSlot;
    TextSlot *_subtitleSlot;
};
