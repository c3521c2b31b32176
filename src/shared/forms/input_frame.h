#pragma once

#include <QWidget>

class QHBoxLayout;

// The drawn frame of a text input or drop-down: the theme's fill, radius and padding, with
// the border thickening to the focus colour while the editor inside has focus, and red while
// the field shows an error.
class InputFrame : public QWidget
{
    Q_OBJECT

public:
    explicit InputFrame(QWidget *parent = nullptr);

    // Puts the editor (and optional leading and trailing widgets) into the frame.
    void setEditor(QWidget *editor);
    void setLeading(QWidget *widget);
    void setTrailing(QWidget *widget);
    QWidget *editor() const { return _editor; }

    void setError(bool error);
    bool hasError() const { return _error; }
    bool hasFocusWithin() const { return _focused; }
    QColor borderColor() const;
    qreal borderWidth() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void _watch(QWidget *widget);

    QHBoxLayout *_row;
    QWidget *_editor = nullptr;
    QWidget *_leading = nullptr;
    QWidget *_trailing = nullptr;
    bool _error = false;
    bool _focused = false;
    bool _hovered = false;
};
