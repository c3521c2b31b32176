/*
 * Builds the window shown when the data file could not be opened. The constructor reads all texts
 * from the StartupFailure once, lays them out in a centred card and connects the buttons;
 * afterwards only the details label and its button's text change. Quitting is left to whoever
 * connects to quitRequested(), as the page does not end the program itself.
 */
#include "app/startup_failure_page.h"

#include "core/platform/platform.h"
#include "core/platform/shell_launcher.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Plain text matters here: a path or an engine message may hold characters such as `<`, which
// automatic detection could take for markup. The object name lets style sheets and lookups find
// the label.
ThemedLabel *paragraph(const QString &text, TextStyleFactory style, TextRole role,
    const QString &name, QWidget *parent)
{
    auto *label = new ThemedLabel(text, std::move(style), role, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Only the path is kept, for _openFolder(); the other texts go straight into labels, so `failure`
// need not outlive the constructor.
StartupFailurePage::StartupFailurePage(const StartupFailure &failure, QWidget *parent)
    : QWidget(parent)
    , _filePath(failure.filePath())
{
    setObjectName(QStringLiteral("startupFailurePage"));
    setWindowTitle(QStringLiteral("Tolvex Ivrel"));
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumSize(480, 420);
    resize(720, 560);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // Pairs with the stretch added last to `outer`: together they keep the card in the middle
    // vertically.
    outer->addStretch(1);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *icon = new IconGlyph(QStringLiteral("error_outline"), 40, TextRole::error, body);
    column->addWidget(icon, 0, Qt::AlignLeft);
    column->addWidget(paragraph(failure.title(), &AppTypography::titleLarge, TextRole::text,
        QStringLiteral("startupFailureTitle"), body));
    column->addWidget(paragraph(failure.explanation(), &AppTypography::bodyMedium, TextRole::text,
        QStringLiteral("startupFailureExplanation"), body));

    column->addWidget(paragraph(QStringLiteral("File"), &AppTypography::labelMedium,
        TextRole::muted, QStringLiteral("startupFailureFileCaption"), body));
    // An empty path is a valid input, so the page says so in words and does not leave a blank line
    // under the caption.
    const QString shownPath = _filePath.isEmpty()
        ? QStringLiteral("(the location of the data file could not be determined)")
        : QDir::toNativeSeparators(_filePath);
    ThemedLabel *file = paragraph(shownPath, &AppTypography::bodyMedium, TextRole::text,
        QStringLiteral("startupFailureFile"), body);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(file);

    column->addWidget(paragraph(failure.advice(), &AppTypography::bodyMedium, TextRole::muted,
        QStringLiteral("startupFailureAdvice"), body));

    _detail = paragraph(failure.detail(), &AppTypography::bodySmall, TextRole::muted,
        QStringLiteral("startupFailureDetail"), body);
    _detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Hidden explicitly, so that showing the page does not show it too; only _toggleDetails()
    // brings it up.
    _detail->hide();
    column->addWidget(_detail);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _detailsButton = AppButton::textButton(QStringLiteral("Show details"), {}, body);
    _detailsButton->setObjectName(QStringLiteral("startupFailureDetailsButton"));
    connect(_detailsButton, &QPushButton::clicked, this, &StartupFailurePage::_toggleDetails);
    buttons->addWidget(_detailsButton);
    buttons->addStretch(1);
    // Without a path there is no folder to open, so the button is not made and _openFolder() is
    // reached only with a path.
    if (!_filePath.isEmpty()) {
        auto *folder = AppButton::outlined(
            QStringLiteral("Open Folder"), QStringLiteral("folder_open"), body);
        folder->setObjectName(QStringLiteral("startupFailureOpenFolder"));
        connect(folder, &QPushButton::clicked, this, &StartupFailurePage::_openFolder);
        buttons->addWidget(folder);
    }
    auto *quit = AppButton::filled(QStringLiteral("Quit"), {}, body);
    quit->setObjectName(QStringLiteral("startupFailureQuit"));
    // Signal to signal: the click is passed on as it is.
    connect(quit, &QPushButton::clicked, this, &StartupFailurePage::quitRequested);
    buttons->addWidget(quit);
    column->addSpacing(8);
    column->addLayout(buttons);

    auto *card = new AppCard({ .child = body, .padding = QMargins(28, 28, 28, 24) }, this);
    card->setMaximumWidth(640);
    // Centred by stretches, not by alignment: an aligned item gets its plain size hint, and the
    // wrapped paragraphs need the height that goes with their width.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The card takes nearly all the width until it meets its maximum of 640. At the opening width
    // of 720 the margins leave 672, so the card gets 640 and each side 16.
    row->addWidget(card, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}

void StartupFailurePage::_toggleDetails()
{
    // isVisible() is also false while the page itself is hidden. From a click the page is on
    // screen, so it tells the label's own state.
    const bool show = !_detail->isVisible();
    _detail->setVisible(show);
    _detailsButton->setText(show ? QStringLiteral("Hide details") : QStringLiteral("Show details"));
}

void StartupFailurePage::_openFolder()
{
    // absolutePath() is the directory part, worked out from the text alone, so the file need not
    // exist.
    const QString folder = QFileInfo(_filePath).absolutePath();
    const ShellLaunchResult result = Platform::shellLauncher().openFile(folder);
    // A failure is only logged; the page stays as it was and the button can be pressed again.
    if (!result.isOpened())
        qWarning().noquote() << "[StartupFailurePage] Could not open the folder" << folder
                             << result.detail;
}
