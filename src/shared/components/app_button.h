#pragma once

#include <QPushButton>
#include <optional>

class QPainter;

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

    // A button drawn by a control that paints its own parts (a list's card): the look of a
    // button made with these values, in a state, with the size it would ask for.
    struct Look
    {
        Variant variant = Variant::outlined;
        QString text {};
        QString icon {};
        bool compact = false;
    };
    struct State
    {
        bool hovered = false;
        bool pressed = false;
        bool focused = false;
        bool active = true; // in the active window
    };
    static QSize sizeFor(const Look &look);
    static QSize minimumSizeFor(const Look &look);
    // `backdrop`: the opaque colour under the button, when that is all there is under it.
    static void paint(QPainter &painter, const QRect &rect, const Look &look, const State &state,
        const std::optional<QColor> &backdrop);

private:
    static AppButton *_templateFor(const Look &look);
    void _refresh();
    void _repolish();

    Variant _variant;
    QString _icon;
};
