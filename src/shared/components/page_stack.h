#pragma once

#include <QStackedWidget>

// Pages pushed over a route's screen: a detail page over its list, with a way back. The frame
// holds each route's screen in one, so a screen (or a dialog over it) pushes with
//
//     PageStack::push(this, new TenantDetailScreen(context, tenantId));
//
// and the page goes back with PageStack::pop(this). The pages above the root are owned by the
// stack and deleted when they are popped; leaving the route drops them all.
class PageStack : public QStackedWidget
{
    Q_OBJECT

public:
    // `root` is the route's screen; it stays at the bottom.
    explicit PageStack(QWidget *root, QWidget *parent = nullptr);

    // The stack that holds `widget`, or else the one in `widget`'s window (a dialog drawn over
    // the window is not inside it); nullptr when there is none.
    static PageStack *of(const QWidget *widget);
    // Pushes `page` on the stack of `from`. Without a stack the page is deleted and false
    // returned.
    static bool push(const QWidget *from, QWidget *page);
    // Pops the top page of the stack that holds `from`; false when there is nothing to pop.
    static bool pop(const QWidget *from);

    void pushPage(QWidget *page);
    // Removes and deletes the top page; the root is never popped.
    bool popPage();
    void popToRoot();
    int depth() const { return count(); }
    QWidget *root() const { return widget(0); }
    QWidget *top() const { return currentWidget(); }

signals:
    void pageChanged(QWidget *page);
};
