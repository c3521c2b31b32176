#pragma once

#include "shared/forms/form_field.h"

#include <QList>
#include <QVariant>
#include <functional>

class QComboBox;
class InputFrame;

// The labelled drop-down of every form. Values are carried as QVariant so that one control
// serves enumerations, identifiers and numbers alike; an invalid QVariant means "none
// selected", which shows the hint.
class AppDropdown : public FormField
{
    Q_OBJECT

public:
    struct Item
    {
        QVariant value {};
        QString text {};
        QString icon {}; // Material icon name; empty for none
    };
    using Rule = std::function<std::optional<QString>(const QVariant &)>;

    struct Params
    {
        QString label {};
        QVariant value {};
        QList<Item> items {};
        std::function<void(const QVariant &)> onChanged {};
        Rule validator {};
        QString hint {};
        bool isRequired = false;
    };

    explicit AppDropdown(Params params, QWidget *parent = nullptr);

    QVariant value() const;
    template<typename T> std::optional<T> valueAs() const
    {
        const QVariant v = value();
        if (!v.isValid())
            return std::nullopt;
        return v.value<T>();
    }
    // Selects the item with this value; an unknown or invalid value selects none.
    void setValue(const QVariant &value);
    void setItems(const QList<Item> &items);
    QList<Item> items() const { return _items; }
    QComboBox *comboBox() const { return _combo; }
    InputFrame *frame() const { return _frame; }
    QString hint() const;

protected:
    std::optional<QString> runRule() const override;
    void errorStateChanged(bool hasError) override;

private:
    int _indexOf(const QVariant &value) const;
    void _markEmpty();
    // A style sheet mark on the box, restyled when it changes.
    void _setProperty(const QString &name, const QString &value);

    InputFrame *_frame;
    QComboBox *_combo;
    QList<Item> _items;
    std::function<void(const QVariant &)> _onChanged;
    Rule _validator;
};
