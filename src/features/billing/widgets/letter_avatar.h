#pragma once

#include <QWidget>

// A round avatar with the first letter of a name in capitals, or "T" without a name.
class LetterAvatar final : public QWidget
{
    Q_OBJECT

public:
    LetterAvatar(const QString &name, int size, QWidget *parent = nullptr);

    static QString initialFor(const QString &name);
    QString initial() const { return _initial; }
    QSize sizeHint() const override { return { _size, _size }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _initial;
    int _size;
};
