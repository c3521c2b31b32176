#include "shared/components/stat_card.h"

#include "core/theme/app_icons.h"
#include "shared/components/icon_tile.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int valueSize = 24;
} // namespace

// One line of figure text that shrinks its font until it fits the width.
class FitText final : public QWidget
{
public:
    FitText(const QString &text, QWidget *parent)
        : QWidget(parent)
        , _text(text)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(style(valueSize).font()).height() + 2);
        connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
            qOverload<>(&QWidget::update));
    }
    QString text() const { return _text; }
    qreal fittedSize() const
    {
        qreal size = valueSize;
        while (size > 8 && QFontMetricsF(style(size).font()).horizontalAdvance(_text) > width())
            size -= 0.5;
        return size;
    }
    QSize sizeHint() const override
    {
        return { QFontMetrics(style(valueSize).font()).horizontalAdvance(_text), height() };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const TextStyle s = style(fittedSize());
        p.setFont(s.font());
        p.setPen(s.color);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _text);
    }

private:
    static TextStyle style(qreal size)
    {
        return AppTypography::financialNumber(ThemeController::roles().text, 700, size);
    }
    QString _text;
};

StatCard::StatCard(const Params &params, QWidget *parent)
    : AppCard({ .padding = { 18, 16, 18, 16 } }, parent)
{
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    _title = new ThemedLabel(params.title, &AppTypography::labelLarge, TextRole::muted, this);
    _title->setElide(true);
    top->addWidget(_title, 1, Qt::AlignVCenter);
    top->addWidget(
        new IconTile(params.icon, params.color, 38, { .iconSize = 20, .radius = 10 }, this), 0,
        Qt::AlignTop);
    contentLayout()->addLayout(top);
    contentLayout()->addSpacing(2);
    _value = new FitText(params.value, this);
    contentLayout()->addWidget(_value);
    _subtitle = new ThemedLabel(params.subtitle, &AppTypography::bodySmall, TextRole::muted, this);
    _subtitle->setElide(true);
    contentLayout()->addWidget(_subtitle);
    contentLayout()->setSpacing(6);
}

QString StatCard::title() const
{
    return _title->text();
}
QString StatCard::value() const
{
    return _value->text();
}
QString StatCard::subtitle() const
{
    return _subtitle->text();
}
qreal StatCard::valueFontSize() const
{
    return _value->fittedSize();
}
