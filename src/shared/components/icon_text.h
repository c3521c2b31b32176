#pragma once

#include "shared/components/themed_label.h"

#include <QWidget>

class IconGlyph;

// A text after a Material icon drawn from the shipped icon font in the text's colour (the
// telephone before a number, the pin before an address), where an emoji would depend on the
// fonts of the machine.
class IconText : public QWidget
{
    Q_OBJECT

public:
    IconText(const QString &icon, const QString &text, TextStyleFactory style,
        TextRole role = TextRole::text, QWidget *parent = nullptr);

    ThemedLabel *label() const { return _label; }
    IconGlyph *glyph() const { return _glyph; }
    QString text() const { return _label->text(); }

private:
    IconGlyph *_glyph;
    ThemedLabel *_label;
};
