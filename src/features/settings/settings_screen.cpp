#include "features/settings/settings_screen.h"

#include "core/constants/currency_preset.h"
#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "core/errors/started_task.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/platform.h"
#include "core/services/sync/sync_service.h"
#include "core/theme/app_icons.h"
#include "core/utils/validators.h"
#include "domain/entities/text_limits.h"
#include "features/settings/settings_view_model.h"
#include "features/settings/widgets/settings_app_update_section.h"
#include "features/settings/widgets/settings_section.h"
#include "features/settings/widgets/settings_sync_section.h"
#include "features/settings/widgets/update_dialog_opener.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/app_images.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_form.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"
#include "shared/forms/toggle_switch.h"
#include "shared/theme/theme_controller.h"

#include <QClipboard>
#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int maxContentWidth = 960;
constexpr int compactBreakpoint = 600;

QString reasonOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

int wholeNumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// A whole number the user typed outside the range the label names. Empty or other text is not
// refused: saving stores the default for it.
TextRule wholeNumberWithin(const QString &label, int minimum, std::optional<int> maximum)
{
    return [label, minimum, maximum](const QString &text) -> std::optional<QString> {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (maximum && (value < minimum || value > *maximum))
            return QStringLiteral("%1 must be between %2 and %3")
                .arg(label)
                .arg(minimum)
                .arg(*maximum);
        if (value < minimum)
            return label + QStringLiteral(" cannot be negative");
        return std::nullopt;
    };
}

TextRule required(const QString &label)
{
    return [label](const QString &text) {
        return Validators::requiredField(text, label + QStringLiteral(" is required"));
    };
}

TextStyle previewStyle(const QColor &color)
{
    TextStyle style = AppTypography::labelMedium(color);
    style.weight = 600;
    return style;
}

TextStyle monoStyle(const QColor &color)
{
    TextStyle style = AppTypography::bodySmall(color);
    style.family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    style.size = 13;
    return style;
}

QHBoxLayout *headerRow(
    const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new IconGlyph(icon, 26, TextRole::accent, parent), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(title, &AppTypography::titleSmall, TextRole::text, parent));
    auto *sub = new ThemedLabel(subtitle, &AppTypography::bodySmall, TextRole::muted, parent);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return row;
}
} // namespace

SettingsScreen::SettingsScreen(SettingsViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("settingsScreen"));
    const AppSettings settings = _viewModel.settings();
    _selectedCurrencyCode = QString::fromLatin1(otherCurrency);
    for (const CurrencyPreset &preset : currencyPresets()) {
        if (preset.code.toUpper() == settings.currencyCode.toUpper()) {
            _selectedCurrencyCode = preset.code;
            break;
        }
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    pageRow->addStretch(1);
    _content = new QWidget(page);
    _content->setObjectName(QStringLiteral("settingsContent"));
    _content->setMaximumWidth(maxContentWidth);
    _content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pageRow->addWidget(_content, 1000);
    pageRow->addStretch(1);
    scroll->setWidget(page);

    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(28, 24, 28, 32);
    column->setSpacing(24);

    _saveButton = AppButton::filled(QStringLiteral("Save Settings"), QStringLiteral("save"));
    _saveButton->setObjectName(QStringLiteral("saveSettingsButton"));
    _pageHeader = new PageHeader(
        {
            .title = QStringLiteral("Settings & Preferences"),
            .subtitle = QStringLiteral(
                "Customize business details, billing defaults, themes, and data management"),
            .action = _saveButton,
        },
        _content);
    column->addWidget(_pageHeader);

    _businessSection = _buildBusinessSection(_content);
    column->addWidget(_businessSection);
    column->addWidget(_buildAppearanceSection(_content));
    _syncSection = new SettingsSyncSection(SyncService::instance(), _content);
    column->addWidget(_syncSection);
    _updateSection
        = new SettingsAppUpdateSection({
                                           .onCheck = [this] { _startCheck(false); },
                                           .onAfterDialog = [this] { _startVersionAndCheck(); },
                                       },
            _content);
    column->addWidget(_updateSection);
    column->addWidget(_buildDatabaseCard(_content));
    column->addWidget(_buildAboutCard(_content));
    column->addStretch(1);

    connect(_saveButton, &QPushButton::clicked, this, &SettingsScreen::_startSave);
    connect(&_viewModel, &SettingsViewModel::changed, this, &SettingsScreen::_refreshFromViewModel);
    connect(&Platform::appLifecycle(), &AppLifecycle::foregroundChanged, this,
        &SettingsScreen::_onForegroundChanged);

    _refreshCurrencyPreview();
    _refreshFromViewModel();
    _refreshVersion();
    _refreshUpdateSection();

    _startVersionAndCheck();
    StartedTask::logFailures(
        _viewModel.loadDatabasePath(), QStringLiteral("[Settings] Reading the database path"));
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::setProviderScope(ProviderScope *providers)
{
    _syncSection->setProviderScope(providers);
}

void SettingsScreen::setRenterView(bool renter)
{
    _renterView = renter;
    _businessSection->setVisible(!renter);
    _saveButton->setVisible(!renter);
    if (ThemedLabel *subtitle = _pageHeader->subtitleLabel())
        subtitle->setText(renter
                ? QStringLiteral("Theme, cloud sync, app updates and data management")
                : QStringLiteral(
                    "Customize business details, billing defaults, themes, and data management"));
}

QWidget *SettingsScreen::_buildBusinessSection(QWidget *parent)
{
    const AppSettings settings = _viewModel.settings();
    AppCard *card = SettingsSection::makeCard();
    QVBoxLayout *form = card->contentLayout();

    _businessNameField = new AppTextField(
        {
            .label = QStringLiteral("Property Management / Business Name"),
            .hint = QStringLiteral("e.g. Zelmar Property Management"),
            .text = settings.businessName,
            .maxLength = TextLimits::name,
        },
        card);
    _businessNameField->setObjectName(QStringLiteral("businessNameField"));
    form->addWidget(_businessNameField);

    QList<AppDropdown::Item> items;
    for (const CurrencyPreset &preset : currencyPresets())
        items.append({ .value = preset.code, .text = preset.label() });
    _currencyDropdown = new AppDropdown(
        {
            .label = QStringLiteral("System Currency (Source of Truth)"),
            .value = _selectedCurrencyCode,
            .items = items,
            .onChanged = [this](const QVariant &value) { _onCurrencyChosen(value); },
        },
        card);
    _currencyDropdown->setObjectName(QStringLiteral("currencyDropdown"));
    form->addWidget(_currencyDropdown);

    auto follow = [this](const QString &) { _refreshCurrencyPreview(); };
    const QString codeLabel = QStringLiteral("Custom Currency Code (ISO)");
    const QString symbolLabel = QStringLiteral("Custom Currency Symbol");
    _currencyCodeField = new AppTextField({
        .label = codeLabel,
        .hint = QStringLiteral("e.g. CHF, NZD, ZAR"),
        .text = settings.currencyCode,
        .validator = required(codeLabel),
        .onChanged = follow,
        .isRequired = true,
    });
    _currencyCodeField->setObjectName(QStringLiteral("currencyCodeField"));
    _currencySymbolField = new AppTextField({
        .label = symbolLabel,
        .hint = QStringLiteral("e.g. CHF, R, kr"),
        .text = settings.currencySymbol,
        .validator = required(symbolLabel),
        .onChanged = follow,
        .isRequired = true,
    });
    _currencySymbolField->setObjectName(QStringLiteral("currencySymbolField"));
    _customCurrencyRow = new AdaptiveFormRow(
        { .children = { _currencyCodeField, _currencySymbolField }, .breakpoint = 480 }, card);
    _customCurrencyRow->setObjectName(QStringLiteral("customCurrencyRow"));
    form->addWidget(_customCurrencyRow);

    auto *preview
        = new TintBox(TintBox::tinted(TextRole::success,
                          { .fill = 0.08, .darkFill = 0.14, .border = 0.30, .darkBorder = 0.30 }),
            10, card);
    auto *previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(12, 10, 12, 10);
    previewRow->setSpacing(8);
    previewRow->addWidget(new IconGlyph(QStringLiteral("verified"), 18, TextRole::success, preview),
        0, Qt::AlignVCenter);
    _previewLabel = new ThemedLabel(QString(), &previewStyle, TextRole::text, preview);
    _previewLabel->setObjectName(QStringLiteral("currencyPreview"));
    _previewLabel->setWordWrap(true);
    previewRow->addWidget(_previewLabel, 1);
    form->addWidget(preview);

    _dueDayField = new AppTextField({
        .label = QStringLiteral("Default Rent Due Day (1-31)"),
        .hint = QStringLiteral("5"),
        .text = QString::number(settings.defaultRentDueDay),
        .validator = wholeNumberWithin(QStringLiteral("Due day"), 1, 31),
        .keyboardType = AppTextField::KeyboardType::number,
    });
    _dueDayField->setObjectName(QStringLiteral("dueDayField"));
    _gracePeriodField = new AppTextField({
        .label = QStringLiteral("Default Grace Period (Days)"),
        .hint = QStringLiteral("5"),
        .text = QString::number(settings.defaultGracePeriodDays),
        .validator = wholeNumberWithin(QStringLiteral("Grace period"), 0, std::nullopt),
        .keyboardType = AppTextField::KeyboardType::number,
    });
    _gracePeriodField->setObjectName(QStringLiteral("gracePeriodField"));
    form->addWidget(new AdaptiveFormRow(
        { .children = { _dueDayField, _gracePeriodField }, .breakpoint = 480 }, card));

    _lateFeeField = new MoneyField(
        {
            .label = QStringLiteral("Default Late Payment Fee"),
            .text = QString::number(std::llround(settings.defaultLateFee)),
            .isRequired = true,
            .currencySymbol = settings.currencySymbol.trimmed(),
        },
        card);
    _lateFeeField->setObjectName(QStringLiteral("lateFeeField"));
    form->addWidget(_lateFeeField);

    auto *section = new SettingsSection(QStringLiteral("Business & Profile Details"), card, parent);
    section->setObjectName(QStringLiteral("businessSection"));
    return section;
}

QWidget *SettingsScreen::_buildAppearanceSection(QWidget *parent)
{
    AppCard *card = SettingsSection::makeCard();
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    _darkIcon = new IconGlyph(QStringLiteral("light_mode"), 24, TextRole::accent, card);
    _darkIcon->setObjectName(QStringLiteral("darkModeIcon"));
    row->addWidget(_darkIcon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(
        QStringLiteral("Dark Mode"), &AppTypography::titleSmall, TextRole::text, card));
    auto *sub
        = new ThemedLabel(QStringLiteral("Toggle between sleek dark theme and crisp light theme"),
            &AppTypography::bodySmall, TextRole::muted, card);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    _darkSwitch = new ToggleSwitch(card);
    _darkSwitch->setObjectName(QStringLiteral("darkModeSwitch"));
    _darkSwitch->setAccessibleName(QStringLiteral("Dark Mode"));
    row->addWidget(_darkSwitch, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(row);
    connect(_darkSwitch, &ToggleSwitch::clicked, this, [this] {
        // The switch follows the flag the view model holds; a failed store becomes a notice.
        SettingsViewModel &model = _viewModel;
        UiAction::run(this,
            [&model](UiAction::Guard) -> QCoro::Task<void> { co_await model.toggleDarkMode(); },
            { .name = QStringLiteral("[Settings] Switching the theme") });
    });
    auto *section = new SettingsSection(QStringLiteral("Appearance & Theme"), card, parent);
    section->setObjectName(QStringLiteral("appearanceSection"));
    return section;
}

QWidget *SettingsScreen::_buildDatabaseCard(QWidget *parent)
{
    AppCard *card = SettingsSection::makeCard(parent);
    card->setObjectName(QStringLiteral("databaseCard"));
    QHBoxLayout *head = headerRow(QStringLiteral("storage"), QStringLiteral("Local Database Path"),
        QStringLiteral("SQLite offline storage file location"), card);
    _copyPathButton = new QToolButton(card);
    _copyPathButton->setObjectName(QStringLiteral("copyPathButton"));
    _copyPathButton->setToolTip(QStringLiteral("Copy path"));
    _copyPathButton->setAccessibleName(QStringLiteral("Copy path"));
    _copyPathButton->setCursor(Qt::PointingHandCursor);
    _copyPathButton->setIconSize(QSize(20, 20));
    auto refreshIcon = [this] {
        _copyPathButton->setIcon(
            AppIcons::icon(QStringLiteral("content_copy"), ThemeController::roles().mutedText, 20));
    };
    refreshIcon();
    connect(
        &ThemeController::instance(), &ThemeController::themeChanged, _copyPathButton, refreshIcon);
    head->addWidget(_copyPathButton, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(head);

    auto *box = new TintBox(TintBox::neutral(), 10, card);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 10, 12, 10);
    _databasePathLabel
        = new ThemedLabel(_viewModel.databasePath(), &monoStyle, TextRole::text, box);
    _databasePathLabel->setObjectName(QStringLiteral("databasePath"));
    _databasePathLabel->setWordWrap(true);
    _databasePathLabel->setTextInteractionFlags(
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    boxRow->addWidget(_databasePathLabel, 1);
    card->contentLayout()->addWidget(box);
    connect(_copyPathButton, &QToolButton::clicked, this, &SettingsScreen::_copyDatabasePath);
    return card;
}

QWidget *SettingsScreen::_buildAboutCard(QWidget *parent)
{
    AppCard *card = SettingsSection::makeCard(parent);
    card->setObjectName(QStringLiteral("aboutCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    _aboutLogoHolder = new QWidget(card);
    auto *logoLayout = new QHBoxLayout(_aboutLogoHolder);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    auto placeLogo = [this, logoLayout] {
        if (QLayoutItem *old = logoLayout->takeAt(0)) {
            delete old->widget();
            delete old;
        }
        const ThemeData &theme = ThemeController::current();
        logoLayout->addWidget(
            AppImages::appLogoImage(10, 44, theme.isDark(), theme.primary, _aboutLogoHolder));
    };
    placeLogo();
    connect(
        &ThemeController::instance(), &ThemeController::themeChanged, _aboutLogoHolder, placeLogo);
    row->addWidget(_aboutLogoHolder, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _aboutTitle = new ThemedLabel(QString(), &AppTypography::titleSmall, TextRole::text, card);
    _aboutTitle->setObjectName(QStringLiteral("aboutTitle"));
    texts->addWidget(_aboutTitle);
    auto *line
        = new ThemedLabel(QStringLiteral("Clean architecture SQLite local storage \u2022 Cloud "
                                         "sync ready."),
            &AppTypography::bodySmall, TextRole::muted, card);
    line->setWordWrap(true);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

QString SettingsScreen::appVersion() const
{
    return _viewModel.appVersion();
}

QString SettingsScreen::buildNumber() const
{
    return _viewModel.buildNumber();
}

QString SettingsScreen::databasePath() const
{
    return _viewModel.databasePath();
}

bool SettingsScreen::isCheckingUpdate() const
{
    return _viewModel.isCheckingUpdate();
}

const std::optional<AppUpdateModel> &SettingsScreen::availableUpdate() const
{
    return _viewModel.availableUpdate();
}

QString SettingsScreen::previewText() const
{
    return _previewLabel->text();
}

QString SettingsScreen::lateFeePrefix() const
{
    const auto *label = qobject_cast<const QLabel *>(_lateFeeField->prefixWidget());
    return label ? label->text() : QString();
}

QString SettingsScreen::aboutTitle() const
{
    return _aboutTitle->text();
}

void SettingsScreen::chooseCurrency(const QString &code)
{
    _currencyDropdown->setValue(code);
    _onCurrencyChosen(code);
}

void SettingsScreen::_onCurrencyChosen(const QVariant &value)
{
    if (!value.isValid() || value.toString().isEmpty())
        return;
    _selectedCurrencyCode = value.toString();
    if (_selectedCurrencyCode != QLatin1String(otherCurrency)) {
        for (const CurrencyPreset &preset : currencyPresets()) {
            if (preset.code == _selectedCurrencyCode) {
                _currencyCodeField->setText(preset.code);
                _currencySymbolField->setText(preset.symbol);
                break;
            }
        }
    }
    _refreshCurrencyPreview();
}

void SettingsScreen::_refreshCurrencyPreview()
{
    _customCurrencyRow->setVisible(_selectedCurrencyCode == QLatin1String(otherCurrency));
    const QString code = _currencyCodeField->text().trimmed();
    const QString symbol = _currencySymbolField->text().trimmed();
    _previewLabel->setText(QStringLiteral("Active Currency: ") + code + QStringLiteral(" (")
        + symbol + QStringLiteral(") \u2022 Live Preview: ") + symbol
        + QStringLiteral("25,000 / mo"));
    if (auto *label = qobject_cast<QLabel *>(_lateFeeField->prefixWidget()))
        label->setText(symbol);
}

void SettingsScreen::_refreshFromViewModel()
{
    const bool dark = _viewModel.settings().isDarkMode;
    _darkSwitch->setOn(dark);
    _darkIcon->setName(dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"));
    _databasePathLabel->setText(_viewModel.databasePath());
    _refreshVersion();
    _refreshUpdateSection();
}

void SettingsScreen::_refreshVersion()
{
    _aboutTitle->setText(QStringLiteral("Tolvex Ivrel v") + _viewModel.appVersion()
        + QStringLiteral(" (Build ") + _viewModel.buildNumber() + QStringLiteral(")"));
}

void SettingsScreen::_refreshUpdateSection()
{
    _updateSection->setState({
        .version = _viewModel.appVersion(),
        .buildNumber = _viewModel.buildNumber(),
        .isChecking = _viewModel.isCheckingUpdate(),
        .availableUpdate = _viewModel.availableUpdate(),
    });
}

void SettingsScreen::_copyDatabasePath()
{
    QGuiApplication::clipboard()->setText(_viewModel.databasePath());
    ErrorHandler::showSuccessSnackBar(QStringLiteral("Database path copied to clipboard"));
}

void SettingsScreen::_onForegroundChanged(bool foreground)
{
    if (foreground)
        _startVersionAndCheck();
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    const int side = event->size().width() < compactBreakpoint ? 16 : 28;
    _content->layout()->setContentsMargins(side, side == 16 ? 16 : 24, side, 32);
    QWidget::resizeEvent(event);
}

void SettingsScreen::_startSave()
{
    UiAction::run(this,
        [this](UiAction::Guard guard) -> QCoro::Task<void> { co_await _saveSettings(guard); },
        {
            .name = QStringLiteral("[Settings] Saving the settings"),
            .busy = [this](bool busy) { _saveButton->setEnabled(!busy); },
        });
}

void SettingsScreen::_startCheck(bool silent)
{
    const QString name = QStringLiteral("[Settings] Checking for updates");
    if (silent) {
        StartedTask::logFailures(_checkUpdate(true), name);
        return;
    }
    UiAction::run(this,
        [this](UiAction::Guard) -> QCoro::Task<void> { co_await _checkUpdate(false); },
        { .name = name });
}

void SettingsScreen::_startVersionAndCheck()
{
    StartedTask::logFailures(_initAppVersionAndCheckUpdate(),
        QStringLiteral("[Settings] Reading the version and checking for updates"));
}

QCoro::Task<void> SettingsScreen::_initAppVersionAndCheckUpdate()
{
    try {
        _viewModel.refreshAppVersion();
    } catch (...) {
        qWarning() << "[Settings] Could not read the running version";
    }
    co_await _checkUpdate(true);
}

QCoro::Task<void> SettingsScreen::_checkUpdate(bool silent)
{
    QPointer<SettingsScreen> self(this);
    AppUpdateModel result;
    try {
        result = co_await _viewModel.checkForUpdate();
    } catch (...) {
        if (silent)
            co_return;
        // Shown by the action that asked, in the check's own words.
        throw Failure(QStringLiteral("Update check failed: ") + reasonOf(std::current_exception()));
    }
    if (!self)
        co_return;
    if (result.updateAvailable) {
        if (silent)
            co_return;
        const QString version = _viewModel.appVersion();
        co_await UpdateDialogOpener::open(this, version, result);
        if (!self)
            co_return;
        co_await _initAppVersionAndCheckUpdate();
        co_return;
    }
    if (!silent)
        ErrorHandler::showSuccessSnackBar(QStringLiteral("Your application is up to date!"));
}

QCoro::Task<void> SettingsScreen::_saveSettings(UiAction::Guard guard)
{
    if (!AppForm::validate(_content))
        co_return;
    {
        const AppSettings current = _viewModel.settings();
        QString lateFee = _lateFeeField->text();
        lateFee.remove(QLatin1Char(','));
        const AppSettings next = current.copyWith({
            .businessName = _businessNameField->text().trimmed(),
            .currencyCode = _currencyCodeField->text().trimmed().toUpper(),
            .currencySymbol = _currencySymbolField->text().trimmed(),
            .defaultGracePeriodDays = wholeNumberOr(_gracePeriodField->text(), 5),
            .defaultLateFee = MoneyField::parse(lateFee).value_or(500.0),
            .defaultRentDueDay = wholeNumberOr(_dueDayField->text(), 5),
        });
        co_await _viewModel.updateSettings(next);
    }
    if (guard)
        ErrorHandler::showSuccessSnackBar(QStringLiteral("Settings saved successfully."));
}
