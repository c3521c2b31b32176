#pragma once

#include <QPushButton>

// A push button in one of the theme's looks, with an optional leading Material icon whose
// colour follows the look and the theme.
class AppButton : public QPushButton
{
    Q_OBJECT

public:
    enum class Variant { filled, outlined, text, destructive, accent };

    AppButton(
        Variant variant, const QString &text, const QString &icon = {}, QWidget *parent = nullptr);

    static AppButton *filled(
        const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
    static AppButton *outlined(
        const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
    static AppButton *textButton(
        const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
    static AppButton *destructive(
        const QString &text, const QString &icon = {}, QWidget *parent = nullptr);

    Variant variant() const { return _variant; }
    void setVariant(Variant variant);
    void setIconName(const QString &icon);
    QString iconName() const { return _icon; }
    // Smaller padding for buttons inside rows and footers.
    void setCompact(bool compact);
    // The colour the button's text and icon take in the theme in force.
    QColor foregroundColor() const;
    // The fill of filled kinds; transparent for outlined and text buttons.
    QColor fillColor() const;

private:
    void _refresh();
    void _repolish();

    Variant _variant;
    QString _icon;
};
