#pragma once

#include <QDialog>
#include <QPointer>

// The base of the application's dialogs. Given a context widget, the dialog is drawn inside
// that widget's window: a dimmed layer over the whole window with the dialog's panel centred
// on it, following the window's size. Without a context it is an ordinary dialog window.
// Open it with open(); it never runs a nested event loop.
class OverlayDialog : public QDialog
{
    Q_OBJECT

public:
    enum class PanelFill { dialog, raised };

    explicit OverlayDialog(QWidget *context, PanelFill fill = PanelFill::dialog);

    // The surface that holds the dialog's content; give it a layout.
    QWidget *panel() const { return _panel; }
    bool isEmbedded() const { return !_host.isNull(); }
    // The size the dialog's layout follows: its window's, or the screen's when on its own.
    QSize hostSize() const;
    // Whether a click on the dimmed layer outside the panel closes the dialog (rejected).
    void setDismissOnBarrierTap(bool dismiss) { _dismissOnBarrierTap = dismiss; }
    bool dismissesOnBarrierTap() const { return _dismissOnBarrierTap; }
    PanelFill panelFill() const { return _fill; }
    // The width the default layout gives the panel when the window leaves room; 0 follows the
    // panel's size hint.
    void setPanelWidth(int width) { _panelWidth = width; }

protected:
    // Places the panel for the current host size. The default centres the panel at its
    // size hint, kept inside the window with a margin.
    virtual void layoutPanel();
    void relayout();

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _updateShadow();

    QPointer<QWidget> _host;
    QWidget *_panel;
    PanelFill _fill;
    bool _dismissOnBarrierTap = true;
    bool _relayoutQueued = false;
    int _panelWidth = 0;
    QRect _shadowedPanel; // where the last paint put the panel's shadow
};
