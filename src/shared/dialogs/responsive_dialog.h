#pragma once

#include "shared/dialogs/overlay_dialog.h"

#include <QList>

class QScrollArea;
class QVBoxLayout;
class ThemedLabel;

// The frame of every add, edit, detail and generate dialog. Below 600 pixels of window width it
// is compact: narrower margins to the window and around the body, and a body of at most 78 %
// of the window's height (85 % otherwise). The body is at most maxWidth wide and scrolls when
// taller; the actions stand right-aligned at the bottom and wrap when the width runs out.
class ResponsiveDialog : public OverlayDialog
{
    Q_OBJECT

public:
    static constexpr int compactBreakpoint = 600;

    struct Params
    {
        QString title {}; // shown in titleLarge, unless titleWidget is given
        QWidget *titleWidget = nullptr; // e.g. a row with an icon
        QWidget *content = nullptr;
        QList<QWidget *> actions {}; // usually Cancel first and the main action last
        int maxWidth = 540;
    };

    ResponsiveDialog(QWidget *context, Params params);
    explicit ResponsiveDialog(QWidget *context);

    void setTitle(const QString &title);
    void setTitleWidget(QWidget *title);
    void setContent(QWidget *content);
    void setActions(const QList<QWidget *> &actions);
    void setMaxWidth(int maxWidth);

    bool isCompact() const;
    int maxWidth() const { return _maxWidth; }
    int bodyMaxHeight() const;
    int windowMargin() const;
    int bodyPadding() const;
    bool hasActionRow() const { return _actionRow != nullptr; }
    QWidget *actionRow() const { return _actionRow; }
    QWidget *content() const { return _content; }
    QScrollArea *scrollArea() const { return _scroll; }
    // The width the body was given in the last layout.
    int bodyWidth() const;

protected:
    void layoutPanel() override;

private:
    void _applyPadding();

    QVBoxLayout *_column;
    QWidget *_titleHolder;
    QWidget *_title = nullptr;
    QScrollArea *_scroll;
    QWidget *_content = nullptr;
    QWidget *_actionRow = nullptr;
    int _maxWidth;
    bool _compact = false;
};
