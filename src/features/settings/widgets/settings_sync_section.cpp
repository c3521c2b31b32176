/*
 * Shows the state of the sync service and lets the user start a pull or a push. The constructor
 * builds the boxes and buttons once; _refresh() then rewrites them from the service, at the end of
 * construction and again on each SyncService::changed. The static helpers turn summaries, skipped
 * records and times into text, and _setChips() replaces the pills in a summary box. A click runs
 * _pull() or _push() as a coroutine, which awaits the service and reports the outcome in a snack
 * bar, while the boxes are left to _refresh(). The service may be null, in which case the section
 * shows "Never Synced" and disabled buttons.
 */
#include "features/settings/widgets/settings_sync_section.h"

#include "core/errors/error_handler.h"
#include "core/network/json_body.h"
#include "core/services/sync/sync_service.h"
#include "features/settings/widgets/settings_section.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/divider.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/theme/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A neutral box for the plain text role, else a tint of the role.
TintBox::ColorSource toneColors(TextRole tone)
{
    if (tone == TextRole::text)
        return TintBox::neutral();
    return TintBox::tinted(
        tone, { .fill = 0.09, .darkFill = 0.16, .border = 0.45, .darkBorder = 0.45 });
}

TextStyle chipStyle(const QColor &color)
{
    TextStyle style = AppTypography::labelSmall(color);
    style.weight = 600;
    return style;
}

TextStyle boxTitleStyle(const QColor &color)
{
    TextStyle style = AppTypography::labelMedium(color);
    style.weight = 600;
    return style;
}

// A pill holding one line of a summary.
class SummaryChip : public ThemedLabel
{
public:
    SummaryChip(const QString &text, QWidget *parent)
        : ThemedLabel(text, &chipStyle, TextRole::primary, parent)
    {
        setObjectName(QStringLiteral("summaryChip"));
        setContentsMargins(10, 4, 10, 4);
        // A fixed size keeps a pill as wide as its text, so the flow wraps pills instead of
        // stretching them.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    // Paints the pill first and lets the label draw its text on top.
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before the base class paints, as a widget can have
            // just one active painter at a time.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // A radius of half the height makes the ends full half circles: a chip 24 high gets a
            // radius of 12.
            path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            // Read on each paint, so a repaint after a theme change picks up the new colours.
            const ThemeData &theme = ThemeController::current();
            p.fillPath(path, AppColors::withAlpha(theme.primary, theme.isDark() ? 0.18 : 0.10));
        }
        ThemedLabel::paintEvent(event);
    }
};

// The chips of a summary, wrapped onto as many lines as the width needs. Its minimum height is
// that of all its lines, so a page short of room scrolls instead of squeezing the chips.
class ChipFlow : public QWidget
{
public:
    explicit ChipFlow(QWidget *parent)
        : QWidget(parent)
        , _flow(new FlowLayout(this, 8, 8))
    {
        _flow->setAlignment(Qt::AlignLeft);
        _flow->setContentsMargins(0, 0, 0, 0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    FlowLayout *flow() const { return _flow; }
    QSize minimumSizeHint() const override
    {
        // Without a width yet, the flow's preferred width stands in. The hint's own width is 0, so
        // the chips never stop the page from getting narrower.
        const int width = this->width() > 0 ? this->width() : _flow->sizeHint().width();
        return { 0, _flow->heightForWidth(width) };
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // A new width can change the number of lines, and the parent layout must then ask for the
        // minimum height again. Comparing with the last height ends the cycle: updateGeometry()
        // may cause another resize, but with the same height nothing more is requested. The
        // initial -1 makes the first resize count as a change.
        if (_flow->heightForWidth(width()) != _height) {
            _height = _flow->heightForWidth(width());
            updateGeometry();
        }
    }

private:
    FlowLayout *_flow;
    int _height = -1;
};

// Keeps a spinner just left of its button's text. While the sync runs the button has no icon,
// so its text is centred alone; a fixed margin would put the spinner over the text of a narrow
// button.
class SpinnerBesideText final : public QObject
{
public:
    // The button is the parent, so this helper is deleted with it and needs no other owner.
    SpinnerBesideText(AppButton *button, ProgressSpinner *spinner)
        : QObject(button)
        , _button(button)
        , _spinner(spinner)
    {
        button->installEventFilter(this);
    }

    // Only watches: the event goes on to the button. The button already has its new size or font
    // when these events arrive, so place() measures current values.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
            place();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

    // Works out the left edge of the centred text and steps back by the spinner and a gap of 8. A
    // button 200 wide with text 100 wide and a spinner of 16 gives 50 - 16 - 8 = 26. At a width of
    // 130 the sum is -9, and the lower bound of 4 keeps the spinner inside the button.
    void place()
    {
        const int text = _button->fontMetrics().horizontalAdvance(_button->text());
        const int x = (_button->width() - text) / 2 - _spinner->width() - 8;
        _spinner->move(std::max(4, x), (_button->height() - _spinner->height()) / 2);
    }

private:
    AppButton *_button;
    ProgressSpinner *_spinner;
};

// A button whose icon gives way to a small spinner while the sync runs.
ProgressSpinner *addSpinner(AppButton *button)
{
    auto *spinner = new ProgressSpinner(16, button);
    auto *placer = new SpinnerBesideText(button, spinner);
    spinner->hide();
    placer->place();
    return spinner;
}

} // namespace

SettingsSyncSection::SettingsSyncSection(SyncService *sync, QWidget *parent)
    : QWidget(parent)
    , _sync(sync)
{
    setObjectName(QStringLiteral("settingsSyncSection"));
    // Made without a parent because its section is created last; until then the card already
    // serves as parent for the widgets built below.
    AppCard *card = SettingsSection::makeCard();

    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(
        new IconGlyph(QStringLiteral("cloud_sync"), 26, TextRole::accent, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemedLabel(QStringLiteral("Cloud Sync & RealEstate API"),
        &AppTypography::titleSmall, TextRole::text, card));
    auto *subtitle = new ThemedLabel(
        QStringLiteral("Pull cloud records and synchronize bidirectional transactions."),
        &AppTypography::bodySmall, TextRole::muted, card);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    head->addLayout(texts, 1);
    card->contentLayout()->addLayout(head);

    auto *divider = new Divider(card);
    divider->setObjectName(QStringLiteral("syncDivider"));
    card->contentLayout()->addWidget(divider);

    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(new ThemedLabel(
        QStringLiteral("Last Synchronized:"), &AppTypography::bodyMedium, TextRole::text, card));
    timeRow->addStretch(1);
    // The role given here is provisional: _refresh() sets warning or primary along with the text.
    _lastSynced = new ThemedLabel(QString(), &boxTitleStyle, TextRole::accent, card);
    _lastSynced->setObjectName(QStringLiteral("lastSyncedValue"));
    timeRow->addWidget(_lastSynced);
    card->contentLayout()->addLayout(timeRow);

    // Starts neutral and is recoloured with each result. _resultBox must keep pointing to a
    // TintBox, since _refresh() casts it back to one.
    auto *result = new TintBox(toneColors(TextRole::text), 10, card);
    _resultBox = result;
    _resultBox->setObjectName(QStringLiteral("syncResultBox"));
    auto *resultRow = new QHBoxLayout(_resultBox);
    resultRow->setContentsMargins(14, 12, 14, 12);
    resultRow->setSpacing(10);
    _resultIcon = new IconGlyph(QString(), 20, TextRole::success, _resultBox);
    resultRow->addWidget(_resultIcon, 0, Qt::AlignTop);
    _resultMessage
        = new ThemedLabel(QString(), &AppTypography::bodySmall, TextRole::text, _resultBox);
    _resultMessage->setObjectName(QStringLiteral("syncResultMessage"));
    _resultMessage->setWordWrap(true);
    resultRow->addWidget(_resultMessage, 1);
    card->contentLayout()->addWidget(_resultBox);

    // The last argument is filled by the call: it receives the flow that _setChips() later puts
    // the pills into.
    _pulledBox = _buildSummaryBox(
        QStringLiteral("Latest Sync Summary:"), QStringLiteral("table_chart"), _pulledChips);
    _pulledBox->setObjectName(QStringLiteral("pulledSummaryBox"));
    card->contentLayout()->addWidget(_pulledBox);
    _pushedBox = _buildSummaryBox(
        QStringLiteral("Latest Push Summary:"), QStringLiteral("upload"), _pushedChips);
    _pushedBox->setObjectName(QStringLiteral("pushedSummaryBox"));
    card->contentLayout()->addWidget(_pushedBox);

    // The pulled records that were not stored, named, so the user knows what is missing.
    auto *skipped = new TintBox(toneColors(TextRole::text), 10, card);
    skipped->setColors(toneColors(TextRole::warning));
    _skippedBox = skipped;
    _skippedBox->setObjectName(QStringLiteral("skippedRecordsBox"));
    auto *skippedColumn = new QVBoxLayout(_skippedBox);
    skippedColumn->setContentsMargins(14, 12, 14, 12);
    skippedColumn->setSpacing(6);
    auto *skippedHead = new QHBoxLayout;
    skippedHead->setSpacing(8);
    skippedHead->addWidget(
        new IconGlyph(QStringLiteral("warning"), 18, TextRole::warning, _skippedBox));
    _skippedTitle = new ThemedLabel(QString(), &boxTitleStyle, TextRole::text, _skippedBox);
    _skippedTitle->setObjectName(QStringLiteral("skippedRecordsTitle"));
    skippedHead->addWidget(_skippedTitle, 1);
    skippedColumn->addLayout(skippedHead);
    _skippedList
        = new ThemedLabel(QString(), &AppTypography::bodySmall, TextRole::muted, _skippedBox);
    _skippedList->setObjectName(QStringLiteral("skippedRecordsList"));
    _skippedList->setWordWrap(true);
    _skippedList->setContentsMargins(26, 0, 0, 0); // under the title, past the icon
    skippedColumn->addWidget(_skippedList);
    card->contentLayout()->addWidget(_skippedBox);

    // Pulled records kept until their parent arrives: not lost, so counted apart from the
    // skipped ones.
    auto *waiting = new TintBox(toneColors(TextRole::text), 10, card);
    _waitingBox = waiting;
    _waitingBox->setObjectName(QStringLiteral("waitingRecordsBox"));
    auto *waitingRow = new QHBoxLayout(_waitingBox);
    waitingRow->setContentsMargins(14, 12, 14, 12);
    waitingRow->setSpacing(8);
    waitingRow->addWidget(
        new IconGlyph(QStringLiteral("hourglass_empty"), 18, TextRole::muted, _waitingBox));
    _waitingText = new ThemedLabel(QString(), &boxTitleStyle, TextRole::text, _waitingBox);
    _waitingText->setObjectName(QStringLiteral("waitingRecordsText"));
    _waitingText->setWordWrap(true);
    waitingRow->addWidget(_waitingText, 1);
    card->contentLayout()->addWidget(_waitingBox);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _pullButton = AppButton::outlined(
        QStringLiteral("Pull from Cloud"), QStringLiteral("cloud_download"), card);
    _pullButton->setObjectName(QStringLiteral("pullFromCloudButton"));
    _pushButton
        = AppButton::filled(QStringLiteral("Push to Cloud"), QStringLiteral("cloud_upload"), card);
    _pushButton->setObjectName(QStringLiteral("pushToCloudButton"));
    // Equal stretch and an expanding width give both buttons half of the row, whatever the length
    // of their texts.
    for (AppButton *button : { _pullButton, _pushButton }) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    _pullSpinner = addSpinner(_pullButton);
    _pushSpinner = addSpinner(_pushButton);
    card->contentLayout()->addLayout(buttons);

    // The section is the context of the connection, so a click no longer reaches this code once
    // the section is destroyed. The guard from UiAction::run is passed on for the checks after the
    // await.
    connect(_pullButton, &QPushButton::clicked, this, [this] {
        UiAction::run(this, [this](UiAction::Guard guard) { return _pull(guard); },
            { .name = QStringLiteral("Pull from Cloud") });
    });
    connect(_pushButton, &QPushButton::clicked, this, [this] {
        UiAction::run(this, [this](UiAction::Guard guard) { return _push(guard); },
            { .name = QStringLiteral("Push to Cloud") });
    });
    // A sync started elsewhere also reaches this section, as it listens to the service and not to
    // its own buttons.
    if (_sync)
        connect(_sync, &SyncService::changed, this, &SettingsSyncSection::_refresh);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsSection(QStringLiteral("Cloud Sync & Backup"), card, this));
    // Must follow the building of all widgets, since it writes to them without null checks. It
    // also hides the boxes that have nothing to show.
    _refresh();
}

// Builds a titled box with an empty chip area. `chips` is a reference to the caller's pointer and
// is set to the flow inside the box, which belongs to its holder and is valid as long as the box
// lives.
QWidget *SettingsSyncSection::_buildSummaryBox(
    const QString &title, const QString &icon, FlowLayout *&chips)
{
    auto *box = new TintBox(toneColors(TextRole::text), 10, this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new IconGlyph(icon, 18, TextRole::muted, box));
    titleRow->addWidget(new ThemedLabel(title, &boxTitleStyle, TextRole::text, box), 1);
    column->addLayout(titleRow);
    auto *holder = new ChipFlow(box);
    chips = holder->flow();
    column->addWidget(holder);
    return box;
}

// Takes seconds, not milliseconds, and shows them in the local time zone. Zero and negative values
// mean that no sync has happened.
QString SettingsSyncSection::lastSyncedText(qint64 secondsSinceEpoch)
{
    if (secondsSinceEpoch < 1)
        return QStringLiteral("Never Synced");
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Makes one text per table with changes, in the order of the summary. With 3 inserted and 2
// updated, "leases" gives "leases: +3 ins, ~2 upd"; one deletion adds ", -1 del".
QStringList SettingsSyncSection::pulledChips(const PulledSummary &summary)
{
    QStringList chips;
    for (auto it = summary.cbegin(); it != summary.cend(); ++it) {
        const SyncCounts &counts = it.value();
        // A table whose total is zero gets no chip.
        if (counts.total() <= 0)
            continue;
        // The three values go into a single arg() call, so a "%2" inside a table name would stay
        // plain text and not be replaced.
        QString chip
            = QStringLiteral("%1: +%2 ins, ~%3 upd")
                  .arg(it.key(), QString::number(counts.inserted), QString::number(counts.updated));
        if (counts.deleted > 0)
            chip += QStringLiteral(", -%1 del").arg(counts.deleted);
        chips << chip;
    }
    return chips;
}

// With the order b, a and a summary holding a, b and c, the chips come out as b, a, c.
QStringList SettingsSyncSection::pushedChips(const QJsonObject &summary, const QStringList &order)
{
    // The server's order; a key it did not name (or no order at all) follows in sorted order.
    QStringList keys;
    for (const QString &key : order) {
        // Skips names the summary lacks as well as repeated ones, so each key yields one chip.
        if (summary.contains(key) && !keys.contains(key))
            keys << key;
    }
    for (auto it = summary.begin(); it != summary.end(); ++it) {
        if (!keys.contains(it.key()))
            keys << it.key();
    }
    QStringList chips;
    for (const QString &key : std::as_const(keys)) {
        // The values are shown as sent, whatever their JSON type; arrays and objects appear as
        // encoded JSON.
        const QJsonValue value = summary.value(key);
        QString text;
        // Fifteen digits keep large counts readable: 1234567 stays "1234567", while the default of
        // six would give "1.23457e+06". A whole number gets no decimals, so 12.0 is "12".
        if (value.isDouble())
            text = QString::number(value.toDouble(), 'g', 15);
        else if (value.isString())
            text = value.toString();
        else if (value.isBool())
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (value.isNull())
            text = QStringLiteral("null");
        else
            text = QString::fromUtf8(JsonBody::encodeValue(value));
        chips << key + QStringLiteral(": ") + text + QStringLiteral(" records");
    }
    return chips;
}

// Lists at most `limit` records and then one line with the number left out. Five records with a
// limit of 3 give three lines and "and 2 more"; exactly three give no extra line, as the loop ends
// before the test can match.
QStringList SettingsSyncSection::skippedLines(const QList<SkippedRecord> &skipped, int limit)
{
    QStringList lines;
    for (const SkippedRecord &record : skipped) {
        if (lines.size() == limit) {
            lines << QStringLiteral("and %1 more").arg(skipped.size() - limit);
            break;
        }
        // A record without an id is named by its table alone, which avoids an empty pair of
        // quotes.
        const QString which = record.id.isEmpty()
            ? record.table
            : record.table + QStringLiteral(" \"") + record.id + QStringLiteral("\"");
        lines << which + QStringLiteral(": ") + record.reason;
    }
    return lines;
}

// Replaces the chips as a whole instead of comparing old and new. The layout must sit on a parent
// widget, which becomes the parent of the new chips.
void SettingsSyncSection::_setChips(FlowLayout *layout, const QStringList &texts)
{
    // Taking an item out hands it to the caller, and deleting the item does not delete its widget,
    // so both are deleted here. The widget goes first because it is reached through the item.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &text : texts)
        layout->addWidget(new SummaryChip(text, layout->parentWidget()));
    // Needed even at an unchanged width: other chips can need another number of lines, and without
    // a resize ChipFlow would not report its new minimum height.
    layout->parentWidget()->updateGeometry();
}

// Rebuilds the whole display from the service and remembers nothing between calls, so it can run
// at any time and any number of times. Hidden boxes get their texts too, which clears what an
// earlier result left in them.
void SettingsSyncSection::_refresh()
{
    const qint64 last = _sync ? _sync->lastSyncedAt() : 0;
    _lastSynced->setText(lastSyncedText(last));
    _lastSynced->setRole(last < 1 ? TextRole::warning : TextRole::primary);

    // A local copy, so the tests and texts below refer to one and the same result. It has a value
    // only if there is a service, which is why `_sync` needs no further test inside the branch.
    const std::optional<SyncResult> result = _sync ? _sync->lastResult() : std::nullopt;
    _resultBox->setVisible(result.has_value());
    if (result) {
        const TextRole tone = result->success ? TextRole::success : TextRole::error;
        static_cast<TintBox *>(_resultBox)->setColors(toneColors(tone));
        _resultIcon->setName(
            result->success ? QStringLiteral("check_circle") : QStringLiteral("error"));
        _resultIcon->setRole(tone);
        _resultMessage->setText(_sync->shownMessage(*result));
    }

    // The summary is optional within an optional result, so both are tested before it is read.
    // Empty lists still go to _setChips() to remove the chips of an earlier sync.
    const QStringList pulled
        = result && result->pulledSummary ? pulledChips(*result->pulledSummary) : QStringList();
    const bool showPulled = result && result->pulledSummary && !result->pulledSummary->isEmpty();
    _setChips(_pulledChips, pulled);
    _pulledBox->setVisible(showPulled);
    const bool showPushed = result && result->pushedSummary && !result->pushedSummary->isEmpty();
    _setChips(_pushedChips,
        showPushed ? pushedChips(*result->pushedSummary, result->pushedSummaryOrder)
                   : QStringList());
    _pushedBox->setVisible(showPushed);
    const QList<SkippedRecord> skipped = result ? result->skippedRecords : QList<SkippedRecord>();
    _skippedBox->setVisible(!skipped.isEmpty());
    _skippedTitle->setText(SyncService::skippedText(int(skipped.size())));
    // One label holds the whole list, with a line break between records.
    _skippedList->setText(skippedLines(skipped).join(u'\n'));
    // The count comes from the service and not from the last result, so the box can show even when
    // there is no result.
    const int waitingCount = _sync ? _sync->waitingCount() : 0;
    _waitingBox->setVisible(waitingCount > 0);
    _waitingText->setText(SyncService::waitingText(waitingCount));

    // The service does not say here which direction is running, so both buttons are disabled and
    // both spinners turn. This also keeps the user from starting a second sync from this section
    // during the first.
    const bool busy = _sync && _sync->isSyncing();
    _pullButton->setEnabled(_sync && !busy);
    _pushButton->setEnabled(_sync && !busy);
    // An empty name removes the icon, which leaves the text centred as SpinnerBesideText::place()
    // assumes; the icon returns when the sync ends.
    _pullButton->setIconName(busy ? QString() : QStringLiteral("cloud_download"));
    _pushButton->setIconName(busy ? QString() : QStringLiteral("cloud_upload"));
    _pullSpinner->setVisible(busy);
    _pushSpinner->setVisible(busy);
}

// Pulls and reports the outcome. The section or the service may be destroyed while the pull is
// awaited, so both are held through QPointer, which turns null instead of dangling.
QCoro::Task<void> SettingsSyncSection::_pull(UiAction::Guard guard)
{
    QPointer<SettingsSyncSection> self(this);
    QPointer<SyncService> sync = _sync;
    if (!sync)
        co_return;
    const bool pulled = co_await sync->pullFromCloud();
    // The order matters: the section is touched only after the guard has been found to hold. A
    // hidden section shows no snack bar, as the user has moved on; the outcome can still be seen
    // in the result box.
    if (!guard || !self->isVisible() || !sync)
        co_return;
    // Read after the await, so that it is the result as it stands once the pull has ended. Its
    // message is used only if its success flag agrees with the returned value; otherwise, or with
    // no result, a fixed text is shown.
    const std::optional<SyncResult> stored = sync->lastResult();
    if (pulled) {
        ErrorHandler::showSuccessSnackBar(stored && stored->success
                ? sync->shownMessage(*stored)
                : QStringLiteral("Pull & Merge completed successfully!"));
    } else {
        ErrorHandler::showErrorSnackBar(
            stored && !stored->success ? stored->message : QStringLiteral("Pull failed"));
    }
}

// Follows the same course as _pull(), but success is shown as an info snack bar with the stored
// message as it is, without shownMessage().
QCoro::Task<void> SettingsSyncSection::_push(UiAction::Guard guard)
{
    QPointer<SyncService> sync = _sync;
    if (!sync)
        co_return;
    const bool pushed = co_await sync->pushToCloud();
    // Here too the guard comes first, because isVisible() reads the section itself and may run
    // only while it exists.
    if (!guard || !isVisible() || !sync)
        co_return;
    // A missing result or one that contradicts `pushed` falls back to the fixed text, so the snack
    // bar never reports success with the message of a failure.
    const std::optional<SyncResult> stored = sync->lastResult();
    if (pushed) {
        ErrorHandler::showInfoSnackBar(stored && stored->success
                ? stored->message
                : QStringLiteral("Push & Merge completed successfully!"));
    } else {
        ErrorHandler::showErrorSnackBar(
            stored && !stored->success ? stored->message : QStringLiteral("Push failed"));
    }
}
