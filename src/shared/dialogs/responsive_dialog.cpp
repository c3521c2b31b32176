/*
 * Stacks a title, a scrolling body and a row of actions in the panel and works out their sizes
 * itself instead of leaving that to the layout. Each setter swaps one part, deletes the one it
 * replaces and calls relayout(), which comes back to layoutPanel() here. That method sets the
 * padding, measures the parts at the panel's width and gives the body the height that is left.
 * Whether the dialog is compact depends on the host's width, not on its own.
 */
#include "shared/dialogs/responsive_dialog.h"

#include "shared/components/flow_layout.h"
#include "shared/components/themed_label.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Wrapped labels and the flowing action row need a height for the given width; other widgets have
// only their size hint.
int heightAt(QWidget *widget, int width)
{
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(width);
    return widget->sizeHint().height();
}
} // namespace

ResponsiveDialog::ResponsiveDialog(QWidget *context, Params params)
    : OverlayDialog(context, PanelFill::dialog)
    , _maxWidth(params.maxWidth)
{
    // The frame is built before any setter runs, because the setters add to it and lay it out.
    _column = new QVBoxLayout(panel());
    _column->setSpacing(0);
    _column->setSizeConstraint(QLayout::SetNoConstraint);
    _titleHolder = new QWidget(panel());
    auto *titleLayout = new QHBoxLayout(_titleHolder);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_titleHolder);
    _scroll = new QScrollArea(panel());
    // Keeps the scroll area itself out of the Tab order.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _column->addWidget(_scroll, 1);

    if (params.titleWidget)
        setTitleWidget(params.titleWidget);
    else if (!params.title.isEmpty())
        setTitle(params.title);
    if (params.content)
        setContent(params.content);
    setActions(params.actions);
    _applyPadding();
}

ResponsiveDialog::ResponsiveDialog(QWidget *context)
    : ResponsiveDialog(context, Params())
{ }

void ResponsiveDialog::setTitle(const QString &title)
{
    auto *label = new ThemedLabel(title, &AppTypography::titleLarge, TextRole::text);
    label->setWordWrap(true);
    setTitleWidget(label);
}

void ResponsiveDialog::setTitleWidget(QWidget *title)
{
    // The dialog owns its title, so pointers to the old one end here. Null leaves the dialog
    // without a title.
    delete _title;
    _title = title;
    if (title)
        _titleHolder->layout()->addWidget(title);
    relayout();
}

void ResponsiveDialog::setContent(QWidget *content)
{
    if (_content)
        _content->removeEventFilter(this);
    // takeWidget() hands ownership back, so the old content has to be deleted here.
    delete _scroll->takeWidget();
    _content = content;
    if (content) {
        content->setAutoFillBackground(false);
        _scroll->setWidget(content);
        // Lets OverlayDialog::eventFilter() see the content's layout requests, so the dialog grows
        // and shrinks with it.
        content->installEventFilter(this);
    }
    relayout();
}

void ResponsiveDialog::setActions(const QList<QWidget *> &actions)
{
    // The buttons are children of the row and are deleted with it. The pointer is then cleared
    // because an empty list builds no new row.
    delete _actionRow;
    _actionRow = nullptr;
    if (!actions.isEmpty()) {
        _actionRow = new QWidget(panel());
        _actionRow->setObjectName(QStringLiteral("dialogActions"));
        if (actions.size() == 1) {
            auto *row = new QHBoxLayout(_actionRow);
            row->setContentsMargins(0, 0, 0, 0);
            row->addStretch();
            row->addWidget(actions.first());
        } else {
            auto *flow = new FlowLayout(_actionRow, 8, 8);
            for (QWidget *action : actions)
                flow->addWidget(action);
        }
        _column->addWidget(_actionRow);
    }
    _applyPadding();
    relayout();
}

void ResponsiveDialog::setMaxWidth(int maxWidth)
{
    _maxWidth = maxWidth;
    relayout();
}

bool ResponsiveDialog::isCompact() const
{
    // A window exactly 600 wide is not compact.
    return hostSize().width() < compactBreakpoint;
}

int ResponsiveDialog::bodyMaxHeight() const
{
    return int(hostSize().height() * (isCompact() ? 0.78 : 0.85));
}

int ResponsiveDialog::windowMargin() const
{
    return isCompact() ? 12 : 40;
}

int ResponsiveDialog::bodyPadding() const
{
    return isCompact() ? 16 : 24;
}

int ResponsiveDialog::bodyWidth() const
{
    return _scroll->width() - 2 * bodyPadding();
}

void ResponsiveDialog::_applyPadding()
{
    // The column gets only the vertical padding, and the parts carry the horizontal one
    // themselves. The scroll area thus spans the whole panel, with its scroll bar at the panel's
    // edge. The content's own widget margins are overwritten.
    const int pad = bodyPadding();
    _column->setContentsMargins(0, pad, 0, pad);
    _titleHolder->setContentsMargins(pad, 0, pad, _title ? (isCompact() ? 12 : 16) : 0);
    _titleHolder->setVisible(_title != nullptr);
    if (_content)
        _content->setContentsMargins(pad, 0, pad, 0);
    if (_actionRow)
        _actionRow->setContentsMargins(pad, isCompact() ? 16 : 20, pad, 0);
}

void ResponsiveDialog::layoutPanel()
{
    _compact = isCompact();
    // Must come before measuring, since the measured heights include these margins.
    _applyPadding();
    const QSize host = hostSize();
    const int pad = bodyPadding();
    const int margin = windowMargin();
    // With a maximum of 540, a window 1000 wide gives a body of 540 and a panel of 588; one 400
    // wide gives 400 - 24 - 32 = 344 and 376.
    const int bodyW = qMax(0, qMin(_maxWidth, host.width() - 2 * margin - 2 * pad));
    const int panelW = bodyW + 2 * pad;

    int contentH = 0;
    if (_content) {
        // Applies the style first, as it can change fonts and so the height. The content is
        // measured at the panel's width because its margins hold the padding.
        _content->ensurePolished();
        contentH = heightAt(_content, panelW);
    }
    const int titleH = _title ? heightAt(_titleHolder, panelW) : 0;
    const int actionsH = _actionRow ? heightAt(_actionRow, panelW) : 0;
    const int chrome = titleH + actionsH + 2 * pad;
    const int verticalMargin = _compact ? 16 : 24;
    // In a wide window 800 high with 148 of chrome, the share allows 680 but the margins leave 800
    // - 48 - 148 = 604, so 604 is the limit.
    const int bodyLimit = qMin(bodyMaxHeight(), host.height() - 2 * verticalMargin - chrome);
    // Zero when the window is too low for even the title and actions.
    const int bodyH = qMax(0, qMin(contentH, bodyLimit));
    _scroll->setFixedHeight(bodyH);
    _scroll->verticalScrollBar()->setSingleStep(24);
    const int panelH = chrome + bodyH;
    if (isEmbedded()) {
        panel()->setGeometry((width() - panelW) / 2, (height() - panelH) / 2, panelW, panelH);
    } else {
        resize(panelW, panelH);
        panel()->setGeometry(0, 0, panelW, panelH);
    }
}
