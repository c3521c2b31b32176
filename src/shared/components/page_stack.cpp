/*
 * Keeps a route's root page at index 0 and stacks further pages above it, showing the last one.
 * The static calls find the stack from a widget's place in the widget tree, then hand over to the
 * member calls, which announce the page now shown.
 */
#include "shared/components/page_stack.h"

#include <QDebug>

PageStack::PageStack(QWidget *root, QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("pageStack"));
    addWidget(root);
}

PageStack *PageStack::of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<PageStack *>(w))
            return stack;
        if (w->isWindow())
            break;
    }
    // A dialog drawn over the window sits beside the stack: take the window's shown one.
    QWidget *window = widget->window();
    // The walk starts at the parent, so a stack that is itself the window is found only here when
    // passed as the widget.
    if (auto *self = qobject_cast<PageStack *>(window))
        return self;
    for (PageStack *stack : window->findChildren<PageStack *>()) {
        if (stack->isVisible())
            return stack;
    }
    return nullptr;
}

bool PageStack::push(const QWidget *from, QWidget *page)
{
    PageStack *stack = of(from);
    if (!stack) {
        qWarning() << "[PageStack] No page stack to push" << page << "on";
        // The page is consumed even on failure, so callers must not use it after false.
        delete page;
        return false;
    }
    stack->pushPage(page);
    return true;
}

bool PageStack::pop(const QWidget *from)
{
    PageStack *stack = of(from);
    return stack && stack->popPage();
}

void PageStack::pushPage(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    emit pageChanged(page);
}

bool PageStack::popPage()
{
    if (count() <= 1)
        return false;
    QWidget *page = widget(count() - 1);
    // With three pages, index 1 is shown before page 2 leaves, so the stack never picks the next
    // page itself.
    setCurrentIndex(count() - 2);
    removeWidget(page);
    // The pop may come from a click inside the page: let that click finish first.
    page->hide();
    page->deleteLater();
    emit pageChanged(currentWidget());
    return true;
}

void PageStack::popToRoot()
{
    // Emits pageChanged once for each page popped, and not at all when only the root is left.
    while (popPage()) { }
}
