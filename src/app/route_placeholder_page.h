#pragma once

#include <QWidget>

// Stands in for a screen that is not built yet: the route's title and a short line.
class RoutePlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    RoutePlaceholderPage(const QString &title, const QString &message, QWidget *parent = nullptr);

    QString title() const { return _title; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void _restyle();

    QString _title;
    class QLabel *_icon = nullptr;
    class QLabel *_heading = nullptr;
    class QLabel *_message = nullptr;
};
