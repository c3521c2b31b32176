/*
 * Builds a QLineEdit or a QPlainTextEdit inside an InputFrame and hides the difference from
 * callers. The constructor sets either _line or _multi, never both, and the accessors choose by
 * testing _line. A text change goes to valueChanged(), which lets FormField recheck messages
 * already shown, and FormField calls back into runRule() and errorStateChanged(). With a tap
 * action the field also filters its editor's events, and a read-only one then acts like a button.
 */
#include "shared/forms/app_text_field.h"

#include "domain/entities/text_limits.h"
#include "shared/components/icon_glyph.h"
#include "shared/forms/input_frame.h"
#include "shared/theme/theme_controller.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

AppTextField::AppTextField(Params params, QWidget *parent)
    : FormField(params.label, params.isRequired, parent)
    , _prefix(params.prefixIcon)
    , _validator(std::move(params.validator))
    , _maxLength(params.maxLength)
    , _onTap(std::move(params.onTap))
    , _onChanged(std::move(params.onChanged))
    , _keyboard(params.keyboardType)
    , _readOnly(params.readOnly)
{
    _frame = new InputFrame(this);
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (_keyboard == KeyboardType::number)
        hints = Qt::ImhDigitsOnly;
    else if (_keyboard == KeyboardType::decimal)
        hints = Qt::ImhFormattedNumbersOnly;

    QWidget *editor = nullptr;
    // A maxLines of zero or less also gives the one-line editor.
    if (params.maxLines <= 1) {
        _line = new QLineEdit(_frame);
        _line->setProperty("inputRole", QStringLiteral("inner"));
        _line->setPlaceholderText(params.hint);
        _line->setText(params.text);
        _line->setReadOnly(_readOnly);
        _line->setInputMethodHints(hints);
        _line->setFrame(false);
        // textEdited fires for the user's edits only, while textChanged fires for setText() as
        // well, so a text set by code does not call _onChanged here but still rechecks messages.
        // The initial text was set before these connections and triggers neither.
        connect(_line, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (_onChanged)
                _onChanged(text);
        });
        connect(_line, &QLineEdit::textChanged, this, &AppTextField::valueChanged);
        editor = _line;
    } else {
        _multi = new QPlainTextEdit(_frame);
        _multi->setProperty("inputRole", QStringLiteral("inner"));
        _multi->setPlaceholderText(params.hint);
        _multi->setPlainText(params.text);
        _multi->setReadOnly(_readOnly);
        _multi->setInputMethodHints(hints);
        _multi->setFrameShape(QFrame::NoFrame);
        // Tab moves to the next field instead of entering a tab character.
        _multi->setTabChangesFocus(true);
        _multi->document()->setDocumentMargin(0);
        _multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        const int lineHeight
            = QFontMetrics(AppTypography::bodyMedium(QColor()).font()).lineSpacing();
        // The height is fixed, so longer text scrolls: three lines at a spacing of 17 px give 3 *
        // 17 + 4 = 55 px.
        _multi->setFixedHeight(lineHeight * params.maxLines + 4);
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
            if (_onChanged && _multi->document()->isModified())
                _onChanged(_multi->toPlainText());
            valueChanged();
        });
        editor = _multi;
    }
    _frame->setEditor(editor);
    if (_prefix)
        _frame->setLeading(_prefix);
    if (!params.suffixIcon.isEmpty()) {
        _suffix = new IconGlyph(params.suffixIcon, 20, TextRole::muted, _frame);
        _frame->setTrailing(_suffix);
    }
    if (_onTap) {
        editor->installEventFilter(this);
        if (_line)
            _line->setCursor(_readOnly ? Qt::PointingHandCursor : Qt::IBeamCursor);
        // A press that reaches the frame itself, such as one on its padding, does not pass through
        // the editor's event filter, so it is taken from the frame's signal.
        connect(_frame, &InputFrame::clicked, this, [this] {
            if (_readOnly)
                _tap();
        });
    }
    controlLayout()->addWidget(_frame);
}

QString AppTextField::text() const
{
    return _line ? _line->text() : _multi->toPlainText();
}

void AppTextField::setText(const QString &text)
{
    if (_line)
        _line->setText(text);
    else
        _multi->setPlainText(text);
}

QString AppTextField::hint() const
{
    return _line ? _line->placeholderText() : _multi->placeholderText();
}

QWidget *AppTextField::editor() const
{
    if (_line)
        return _line;
    return _multi;
}

std::optional<QString> AppTextField::runRule() const
{
    const QString value = text();
    // The limit goes first, so the rule is not asked about a text that is too long.
    if (std::optional<QString> tooLong = TextLimits::check(value, _maxLength))
        return tooLong;
    if (!_validator)
        return std::nullopt;
    return _validator(value);
}

void AppTextField::errorStateChanged(bool hasError)
{
    _frame->setError(hasError);
}

void AppTextField::_tap()
{
    if (_onTap) {
        // The copy keeps the callable and what it captured alive until the call returns, even if
        // the action destroys this field.
        const auto action = _onTap;
        action();
    }
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor()) {
        // An editable field taps on release and lets the event go on, so the editor still handles
        // the mouse normally.
        if (event->type() == QEvent::MouseButtonRelease && !_readOnly)
            _tap();
        // A read-only field taps on the press and consumes it. Passed on, it could reach the
        // frame, whose clicked signal would tap a second time.
        if (event->type() == QEvent::MouseButtonPress && _readOnly) {
            _tap();
            return true;
        }
        if (event->type() == QEvent::KeyPress && _readOnly) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // These keys let a read-only field be opened from the keyboard; others, such as Tab,
            // go on to the editor so that focus can still move.
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                _tap();
                return true;
            }
        }
    }
    return FormField::eventFilter(watched, event);
}
