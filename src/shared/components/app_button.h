#pragma once

#include <QPushButton>

class ProgressSpinner;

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

    // While busy the button is disabled and a small spinner turns where its icon was, the label
    // staying where it stood; afterwards the icon and the button come back.
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    // Made at the first busy spell; null before.
    ProgressSpinner *busySpinner() const { return _spinner; }
    // Where the icon is drawn, in the button's coordinates.
    QRect iconRect() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _refresh();
    void _repolish();
    void _placeSpinner();

    Variant _variant;
    QString _icon;
    bool _busy = false;
    ProgressSpinner *_spinner = nullptr; // a child
};
