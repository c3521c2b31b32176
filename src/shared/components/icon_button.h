#pragma once

#include "shared/components/control_state.h"
#include "shared/components/themed_label.h"

#include <QColor>
#include <QToolButton>
#include <optional>

class QPainter;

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

    // An icon button drawn by a control that paints its own parts (a list's card), as a button
    // made with these values looks in a state.
    struct Look
    {
        QString icon {};
        TextRole role = TextRole::muted;
        QColor color {}; // with the custom role
        int size = 20;
        // A button that opens a menu, with the style sheet that hides (or sizes) its indicator.
        bool menu = false;
        QString styleSheet {};
    };
    using State = ControlState;
    static QSize sizeFor(const Look &look);
    static void paint(QPainter &painter, const QRect &rect, const Look &look, const State &state,
        const std::optional<QColor> &backdrop);

private:
    static IconButton *_templateFor(const Look &look);
    void _refresh();

    QString _icon;
    TextRole _role;
    QColor _custom;
    int _size;
};
