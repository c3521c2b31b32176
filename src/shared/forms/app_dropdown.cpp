#include "shared/forms/app_dropdown.h"

#include "core/theme/app_icons.h"
#include "shared/components/icon_glyph.h"
#include "shared/forms/input_frame.h"
#include "shared/theme/theme_controller.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace {
// The list opens as wide as the whole field (the frame with its arrow), not only the text part.
// Its list view and delegate are made when it first opens: a form holds many fields, most never
// opened, and each view costs as much to make and style as the field itself.
class FieldComboBox final : public QComboBox
{
public:
    explicit FieldComboBox(QWidget *frame)
        : QComboBox(frame)
        , _frame(frame)
    { }

    // Rows of one height are laid out from the first one's size: a list of thousands is not
    // measured entry by entry each time its font or style changes.
    void setUniformRows(bool uniform)
    {
        _uniformRows = uniform;
        _applyRows();
    }

    // What QComboBox gives for AdjustToMinimumContentsLengthWithIcon with four characters:
    // setting that policy (or a minimum length) makes the list view at once.
    QSize sizeHint() const override { return _hint(); }
    QSize minimumSizeHint() const override { return _hint(); }

    // QComboBox hands a new font to its list view at once, which makes the view; one not made yet
    // takes the font when it is made.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange && !findChild<QAbstractItemView *>()) {
            QWidget::changeEvent(event);
            return;
        }
        QComboBox::changeEvent(event);
        // A new style makes the list view when the box first gets one.
        if (event->type() == QEvent::StyleChange)
            _applyRows();
    }

    void showPopup() override
    {
        if (!_delegateSet) {
            _delegateSet = true;
            setItemDelegate(new QStyledItemDelegate(this));
            view()->window()->setFont(font());
        }
        _restyleList();
        QComboBox::showPopup();
        QWidget *popup = view()->window();
        const QPoint origin = _frame->mapToGlobal(QPoint(0, 0));
        popup->setGeometry(
            origin.x(), popup->y(), qMax(popup->width(), _frame->width()), popup->height());
    }

private:
    // The list's frame keeps a band above and below its rows, as tall as the style's menu margin
    // for this box. It is measured once, when the list is made, which happens while the box is
    // first styled: the margin read then (8 px) is not the one the styled box has (none), and
    // the list opened later is sized without it, so its rows no longer fit and scroll arrows
    // cover the last one. The frame is made to measure again each time before the list opens
    // (also catching a box that became long since, or short again, and opens another way).
    void _restyleList()
    {
        QEvent restyle(QEvent::StyleChange);
        QCoreApplication::sendEvent(view()->parentWidget(), &restyle);
    }

    void _applyRows()
    {
        if (auto *list = findChild<QListView *>())
            list->setUniformItemSizes(_uniformRows);
    }

    QSize _hint() const
    {
        constexpr int minimumCharacters = 4;
        const QFontMetrics &metrics = fontMetrics();
        const QSize icon = iconSize();
        QSize hint(
            minimumCharacters * metrics.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
            qMax(qMax(qCeil(QFontMetricsF(metrics).height()), 14) + 2, icon.height() + 2));
        if (!placeholderText().isEmpty())
            hint.setWidth(qMax(hint.width(), metrics.boundingRect(placeholderText()).width()));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, hint, this);
    }

    QWidget *_frame;
    bool _delegateSet = false;
    bool _uniformRows = false;
};

// More entries than this open as a list below the field instead of a menu (see the style sheet).
constexpr qsizetype kLongList = 250;
} // namespace

AppDropdown::AppDropdown(Params params, QWidget *parent)
    : FormField(params.label, params.isRequired, parent)
    , _onChanged(std::move(params.onChanged))
    , _validator(std::move(params.validator))
{
    _frame = new InputFrame(this);
    _combo = new FieldComboBox(_frame);
    _combo->setProperty("inputRole", QStringLiteral("inner"));
    _combo->setPlaceholderText(params.hint);
    _combo->setCursor(Qt::PointingHandCursor);
    _frame->setEditor(_combo);
    auto *arrow = new IconGlyph(QStringLiteral("expand_more"), 20, TextRole::muted, _frame);
    _frame->setTrailing(arrow);
    connect(_frame, &InputFrame::clicked, _combo, [this] {
        if (_combo->isEnabled())
            _combo->showPopup();
    });
    setItems(params.items);
    setValue(params.value);
    connect(_combo, &QComboBox::currentIndexChanged, this, [this] {
        _markEmpty();
        valueChanged();
    });
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        if (_onChanged && index >= 0 && index < _items.size())
            _onChanged(_items[index].value);
    });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] {
        const QVariant current = value();
        setItems(_items);
        setValue(current);
    });
    controlLayout()->addWidget(_frame);
}

void AppDropdown::setItems(const QList<Item> &items)
{
    const QSignalBlocker block(_combo);
    const QColor iconColor = ThemeController::roles().mutedText;
    _items = items;
    _combo->clear();
    const bool anyIcon = std::any_of(
        items.cbegin(), items.cend(), [](const Item &item) { return !item.icon.isEmpty(); });
    if (!anyIcon) {
        // In one go: a list of thousands (every open bill) added one by one costs the model a
        // signal and the box a size change each.
        QStringList texts;
        texts.reserve(items.size());
        for (const Item &item : items)
            texts << item.text;
        _combo->addItems(texts);
    } else {
        for (const Item &item : items) {
            if (item.icon.isEmpty())
                _combo->addItem(item.text);
            else
                _combo->addItem(AppIcons::icon(item.icon, iconColor, 18), item.text);
        }
    }
    _combo->setCurrentIndex(-1);
    // With or without icons, every row then has the same height.
    const bool allIcons = std::all_of(
        items.cbegin(), items.cend(), [](const Item &item) { return !item.icon.isEmpty(); });
    static_cast<FieldComboBox *>(_combo)->setUniformRows(!anyIcon || allIcons);
    _setProperty(QStringLiteral("longList"),
        items.size() > kLongList ? QStringLiteral("true") : QStringLiteral("false"));
}

int AppDropdown::_indexOf(const QVariant &value) const
{
    if (!value.isValid())
        return -1;
    for (int i = 0; i < _items.size(); ++i) {
        if (_items[i].value == value)
            return i;
    }
    return -1;
}

void AppDropdown::setValue(const QVariant &value)
{
    const QSignalBlocker block(_combo);
    _combo->setCurrentIndex(_indexOf(value));
    _markEmpty();
    valueChanged();
}

void AppDropdown::_markEmpty()
{
    _setProperty(QStringLiteral("empty"),
        _combo->currentIndex() < 0 ? QStringLiteral("true") : QStringLiteral("false"));
}

void AppDropdown::_setProperty(const QString &name, const QString &value)
{
    const QByteArray key = name.toLatin1();
    if (_combo->property(key.constData()).toString() == value)
        return;
    _combo->setProperty(key.constData(), value);
    // Before its first polish the style sheet has not styled it yet and reads the mark then.
    if (!_combo->testAttribute(Qt::WA_WState_Polished))
        return;
    _combo->style()->unpolish(_combo);
    _combo->style()->polish(_combo);
}

QVariant AppDropdown::value() const
{
    const int index = _combo->currentIndex();
    return index >= 0 && index < _items.size() ? _items[index].value : QVariant();
}

QString AppDropdown::hint() const
{
    return _combo->placeholderText();
}

std::optional<QString> AppDropdown::runRule() const
{
    if (!_validator)
        return std::nullopt;
    return _validator(value());
}

void AppDropdown::errorStateChanged(bool hasError)
{
    _frame->setError(hasError);
}
