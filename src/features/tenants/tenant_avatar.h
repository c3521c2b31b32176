#pragma once

#include <QWidget>

// The round avatar of a tenant: the first character of the full name in capitals, or "T".
class TenantAvatar : public QWidget
{
    Q_OBJECT

public:
    TenantAvatar(const QString &fullName, int size, QWidget *parent = nullptr);

    static QString initialFor(const QString &fullName);
    QString initial() const { return _initial; }
    void setDiameter(int size);

    QSize sizeHint() const override { return { _size, _size }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _initial;
    int _size;
};
