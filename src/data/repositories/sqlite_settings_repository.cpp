/*
 * Keeps the application settings as key and text pairs in "app_settings". Loading collects the
 * rows into a hash and lays them over a default AppSettings; saving turns the record back into
 * pairs and writes them in one transaction. Unlike the record repositories, it does not put its
 * changes in the sync queue. The keys in fromRows and toRows must stay the same, or a saved
 * setting would not be found again.
 */
#include "data/repositories/sqlite_settings_repository.h"

#include "data/database/app_database.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The fallback covers a missing key as well as text that is not an int or does not fit one: "5"
// gives 5, "5.5" and "" give the fallback. A stored "0" is kept as 0.
int intOr(const QHash<QString, QString> &values, const QString &key, int fallback)
{
    bool ok = false;
    const int value = values.value(key).toInt(&ok);
    return values.contains(key) && ok ? value : fallback;
}

double realOr(const QHash<QString, QString> &values, const QString &key, double fallback)
{
    bool ok = false;
    const double value = values.value(key).toDouble(&ok);
    return values.contains(key) && ok ? value : fallback;
}

// Shortest text that reads back as the same number; a whole number keeps one decimal place.
QString realText(double value)
{
    // 50 comes out as "50" and becomes "50.0", while 12.5 stays "12.5". The letters tested below
    // keep the suffix off exponents, "nan" and "inf", where it would make the text unreadable as a
    // number.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n')
        && !text.contains(u'i'))
        text += u".0"_s;
    return text;
}

} // namespace

AppSettings SqliteSettingsRepository::fromRows(const QHash<QString, QString> &values)
{
    AppSettings s;
    s.businessName = values.value(u"business_name"_s, s.businessName);
    s.currencySymbol = values.value(u"currency_symbol"_s, s.currencySymbol);
    s.currencyCode = values.value(u"currency_code"_s, s.currencyCode);
    s.defaultRentDueDay = intOr(values, u"default_rent_due_day"_s, s.defaultRentDueDay);
    s.defaultGracePeriodDays = intOr(values, u"default_grace_period"_s, s.defaultGracePeriodDays);
    s.defaultLateFee = realOr(values, u"default_late_fee"_s, s.defaultLateFee);
    s.dueGenMonths = intOr(values, u"due_gen_months"_s, s.dueGenMonths);
    // Only the exact text "true" turns this on. A missing row gives false, not the default of
    // AppSettings as for the fields above.
    s.isDarkMode = values.value(u"is_dark_mode"_s) == u"true"_s;
    return s;
}

QList<std::pair<QString, QString>> SqliteSettingsRepository::toRows(const AppSettings &s)
{
    return {
        { u"business_name"_s, s.businessName },
        { u"currency_symbol"_s, s.currencySymbol },
        { u"currency_code"_s, s.currencyCode },
        { u"default_rent_due_day"_s, QString::number(s.defaultRentDueDay) },
        { u"default_grace_period"_s, QString::number(s.defaultGracePeriodDays) },
        { u"default_late_fee"_s, realText(s.defaultLateFee) },
        { u"due_gen_months"_s, QString::number(s.dueGenMonths) },
        { u"is_dark_mode"_s, s.isDarkMode ? u"true"_s : u"false"_s },
    };
}

QCoro::Task<AppSettings> SqliteSettingsRepository::getSettings()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT key, value FROM app_settings"_s);
    QHash<QString, QString> values;
    for (const QVariantMap &row : rows) {
        const QVariant value = row.value(u"value"_s);
        // A NULL value is treated like a missing row, so the default applies; inserted, it would
        // become empty text and blank out a name or symbol.
        if (!value.isNull())
            values.insert(row.value(u"key"_s).toString(), value.toString());
    }
    co_return fromRows(values);
}

QCoro::Task<void> SqliteSettingsRepository::saveSettings(AppSettings settings)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = toRows(settings);
    // One transaction for all pairs, so a failure cannot leave old and new settings mixed. Rows
    // with keys that toRows does not list are left alone.
    const auto writeAll = [rows](Transaction &tx) {
        for (const auto &[key, value] : rows)
            tx.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)"_s,
                QVariantList { key, value });
    };
    co_await db.transaction(writeAll);
}
