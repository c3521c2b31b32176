#include "shared/forms/app_dropdown.h"

#include "core/theme/app_icons.h"
#include "shared/components/icon_glyph.h"
#include "shared/forms/input_frame.h"
#include "shared/theme/theme_controller.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// The list opens as wide as the whole field (the frame with its arrow), not only the text part.
class FieldComboBox final : public QComboBox
{
public:
    explicit FieldComboBox(QWidget *frame)
        : QComboBox(frame)
        , _frame(frame)
    { }

    void showPopup() override
    {
        QComboBox::showPopup();
        QWidget *popup = view()->window();
        const QPoint origin = _frame->mapToGlobal(QPoint(0, 0));
        popup->setGeometry(
            origin.x(), popup->y(), qMax(popup->width(), _frame->width()), popup->height());
    }

private:
    QWidget *_frame;
};
} // namespace

AppDropdown::AppDropdown(Params params, QWidget *parent)
    : FormField(params.label, params.isRequired, parent)
    , _onChanged(std::move(params.onChanged))
    , _validator(std::move(params.validator))
{
    _frame = new InputFrame(this);
    _combo = new FieldComboBox(_frame);
    _combo->setProperty("inputRole", QStringLiteral("inner"));
    _combo->setItemDelegate(new QStyledItemDelegate(_combo));
    _combo->setPlaceholderText(params.hint);
    _combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _combo->setMinimumContentsLength(4);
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
    connect(_combo, &QComboBox::currentIndexChanged, this, [this] { _markEmpty(); });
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
    for (const Item &item : items) {
        if (item.icon.isEmpty())
            _combo->addItem(item.text);
        else
            _combo->addItem(AppIcons::icon(item.icon, iconColor, 18), item.text);
    }
    _combo->setCurrentIndex(-1);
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
}

void AppDropdown::_markEmpty()
{
    const QString empty
        = _combo->currentIndex() < 0 ? QStringLiteral("true") : QStringLiteral("false");
    if (_combo->property("empty").toString() == empty)
        return;
    _combo->setProperty("empty", empty);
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
