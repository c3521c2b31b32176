#pragma once

#include "shared/components/themed_label.h"

#include <QColor>
#include <QToolButton>

// A flat button showing one Material icon in a colour role (or a fixed colour) that follows the
// theme; its tooltip is also its accessible name.
class IconButton : public QToolButton
{
    Q_OBJECT

public:
    IconButton(const QString &icon, const QString &tooltip, TextRole role = TextRole::muted,
        QWidget *parent = nullptr, int size = 20);

    void setIconName(const QString &icon);
    QString iconName() const { return _icon; }
    void setRole(TextRole role);
    void setColor(const QColor &color); // a fixed colour; the role becomes custom
    QColor color() const { return ThemedLabel::colorFor(_role, _custom); }

private:
    void _refresh();

    QString _icon;
    TextRole _role;
    QColor _custom;
    int _size;
};
