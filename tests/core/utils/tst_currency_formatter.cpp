/*
 * Checks how amounts are written in each preset currency, in full and in a short form for large
 * values. The active code and symbol are state shared by all calls: setCurrency changes it, while
 * format, formatCompact and the current getters read it. A test therefore selects its currency
 * first or relies on the rupee that cleanup puts back. In the full form, grouping, digits and
 * symbol position follow the locale found for the code; the short form has a fixed layout of its
 * own.
 */
#include "core/constants/currency_preset.h"
#include "core/utils/currency_formatter.h"
#include "support/core_test_main.h"

#include <QLocale>

namespace {
// The no-break space that some locales put between a number and the symbol after it. It looks like
// an ordinary space in source but does not compare equal to one, so it gets a name.
const QString nbsp = QStringLiteral("\u00A0");
}

class TestCurrencyFormatter : public QObject
{
    Q_OBJECT

private slots:
    // The formatter must not follow the process locale (C on CI, anything on a user's machine).
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("fr_FR"))); }
    // QtTest runs this after every test function and, where there is a table, after every row. An
    // empty code and symbol select the rupee again, so a currency set in one row cannot leak into
    // the next.
    void cleanup() { CurrencyFormatter::setCurrency(QString(), QString()); }

    // Joins the label and locale of each preset into one text, so a single comparison covers their
    // order, wording and locale. A preset that is added, moved or renamed must be changed here
    // too.
    void presetTable()
    {
        QStringList labels;
        for (const CurrencyPreset &p : currencyPresets())
            labels << p.label() + QStringLiteral(" @") + p.locale;
        QCOMPARE(labels,
            QStringList({
                QStringLiteral("INR (₹) - Indian Rupee @en_IN"),
                QStringLiteral("USD ($) - US Dollar @en_US"),
                QStringLiteral("EUR (€) - Euro @de_DE"),
                QStringLiteral("GBP (£) - British Pound @en_GB"),
                QStringLiteral("AED (AED) - UAE Dirham @en_AE"),
                QStringLiteral("SAR (SAR) - Saudi Riyal @ar_SA"),
                QStringLiteral("CAD (CA$) - Canadian Dollar @en_CA"),
                QStringLiteral("AUD (A$) - Australian Dollar @en_AU"),
                QStringLiteral("SGD (S$) - Singapore Dollar @en_SG"),
                QStringLiteral("JPY (¥) - Japanese Yen @ja_JP"),
                QStringLiteral("MYR (RM) - Malaysian Ringgit @en_MY"),
                QStringLiteral("QAR (QAR) - Qatari Riyal @en_QA"),
                QStringLiteral("KWD (KWD) - Kuwaiti Dinar @en_KW"),
                QStringLiteral("Other / Custom Currency @en_US"),
            }));
        // The labels do not show directly that the custom entry has an empty symbol, so that is
        // checked on its own.
        QVERIFY(currencyPresets().last().symbol.isEmpty());
    }

    // Each row holds a code and symbol to select, the locale that must result and six texts for
    // fixed amounts. The amounts themselves are in everyPreset, so they and the column comments
    // must change together.
    void everyPreset_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("full"); // 1,234,567
        QTest::addColumn<QString>("negative"); // -5,000
        QTest::addColumn<QString>("half"); // 2.5, to the paisa
        QTest::addColumn<QString>("large"); // 15,000,000
        QTest::addColumn<QString>("thousands"); // 2,500
        QTest::addColumn<QString>("small"); // 999

        // Indian grouping takes the last three digits and then pairs, so 1234567 becomes
        // 12,34,567. The short form counts in crore: 15,000,000 / 10,000,000 = 1.50 Cr.
        QTest::newRow("INR") << "INR" << QStringLiteral("₹") << "en_IN"
                             << QStringLiteral("₹12,34,567") << QStringLiteral("-₹5,000")
                             << QStringLiteral("₹2.50") << QStringLiteral("₹1.50 Cr")
                             << QStringLiteral("₹2.5 k") << QStringLiteral("₹999");
        // Here the short form counts in millions with two decimals, 15,000,000 / 1,000,000 = 15.00
        // M, and in thousands with one, 2,500 / 1,000 = 2.5 k.
        QTest::newRow("USD") << "USD"
                             << "$"
                             << "en_US"
                             << "$1,234,567"
                             << "-$5,000"
                             << "$2.50"
                             << "$15.00 M"
                             << "$2.5 k"
                             << "$999";
        // The full form uses German separators and puts the symbol last. The short form keeps the
        // symbol in front and a decimal point. 999 is below the smallest short unit, so
        // formatCompact writes it in full and the symbol goes last again.
        QTest::newRow("EUR") << "EUR" << QStringLiteral("€") << "de_DE"
                             << QStringLiteral("1.234.567") + nbsp + QStringLiteral("€")
                             << QStringLiteral("-5.000") + nbsp + QStringLiteral("€")
                             << QStringLiteral("2,50") + nbsp + QStringLiteral("€")
                             << QStringLiteral("€15.00 M") << QStringLiteral("€2.5 k")
                             << QStringLiteral("999") + nbsp + QStringLiteral("€");
        QTest::newRow("GBP") << "GBP" << QStringLiteral("£") << "en_GB"
                             << QStringLiteral("£1,234,567") << QStringLiteral("-£5,000")
                             << QStringLiteral("£2.50") << QStringLiteral("£15.00 M")
                             << QStringLiteral("£2.5 k") << QStringLiteral("£999");
        // A symbol made of letters is joined to the number without a space in this locale, and the
        // minus sign stands before the symbol.
        QTest::newRow("AED") << "AED"
                             << "AED"
                             << "en_AE"
                             << "AED1,234,567"
                             << "-AED5,000"
                             << "AED2.50"
                             << "AED15.00 M"
                             << "AED2.5 k"
                             << "AED999";
        // Saudi Arabia's number format writes Arabic-Indic digits; the compact axis form does not.
        QTest::newRow("SAR") << "SAR"
                             << "SAR"
                             << "ar_SA"
                             << QStringLiteral("١٬٢٣٤٬٥٦٧") + nbsp + QStringLiteral("SAR")
                             << QStringLiteral("\u061C-٥٬٠٠٠") + nbsp + QStringLiteral("SAR")
                             << QStringLiteral("٢٫٥٠") + nbsp + QStringLiteral("SAR")
                             << "SAR15.00 M"
                             << "SAR2.5 k" << QStringLiteral("٩٩٩") + nbsp + QStringLiteral("SAR");
        // The symbol comes from setCurrency and not from the locale, which by itself would write a
        // plain $ for Canadian dollars.
        QTest::newRow("CAD") << "CAD"
                             << "CA$"
                             << "en_CA"
                             << "CA$1,234,567"
                             << "-CA$5,000"
                             << "CA$2.50"
                             << "CA$15.00 M"
                             << "CA$2.5 k"
                             << "CA$999";
        QTest::newRow("AUD") << "AUD"
                             << "A$"
                             << "en_AU"
                             << "A$1,234,567"
                             << "-A$5,000"
                             << "A$2.50"
                             << "A$15.00 M"
                             << "A$2.5 k"
                             << "A$999";
        QTest::newRow("SGD") << "SGD"
                             << "S$"
                             << "en_SG"
                             << "S$1,234,567"
                             << "-S$5,000"
                             << "S$2.50"
                             << "S$15.00 M"
                             << "S$2.5 k"
                             << "S$999";
        // The number of decimals depends on the amount and not on the currency: 2.5 is shown with
        // two places for the yen and the dinar alike.
        QTest::newRow("JPY") << "JPY" << QStringLiteral("¥") << "ja_JP"
                             << QStringLiteral("¥1,234,567") << QStringLiteral("-¥5,000")
                             << QStringLiteral("¥2.50") << QStringLiteral("¥15.00 M")
                             << QStringLiteral("¥2.5 k") << QStringLiteral("¥999");
        QTest::newRow("MYR") << "MYR"
                             << "RM"
                             << "en_MY"
                             << "RM1,234,567"
                             << "-RM5,000"
                             << "RM2.50"
                             << "RM15.00 M"
                             << "RM2.5 k"
                             << "RM999";
        QTest::newRow("QAR") << "QAR"
                             << "QAR"
                             << "en_QA"
                             << "QAR1,234,567"
                             << "-QAR5,000"
                             << "QAR2.50"
                             << "QAR15.00 M"
                             << "QAR2.5 k"
                             << "QAR999";
        QTest::newRow("KWD") << "KWD"
                             << "KWD"
                             << "en_KW"
                             << "KWD1,234,567"
                             << "-KWD5,000"
                             << "KWD2.50"
                             << "KWD15.00 M"
                             << "KWD2.5 k"
                             << "KWD999";
        // The custom choice has no symbol of its own, so the rupee sign stands in.
        QTest::newRow("OTHER") << "OTHER"
                               << ""
                               << "en_US" << QStringLiteral("₹1,234,567")
                               << QStringLiteral("-₹5,000") << QStringLiteral("₹2.50")
                               << QStringLiteral("₹15.00 M") << QStringLiteral("₹2.5 k")
                               << QStringLiteral("₹999");
    }

    void everyPreset()
    {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QFETCH(QString, locale);
        // Must come before the checks, which all read the active currency. No locale is passed: it
        // is looked up from the code, as the next comparison confirms.
        CurrencyFormatter::setCurrency(code, symbol);
        QCOMPARE(CurrencyFormatter::currentLocale(), locale);
        // QTEST compares with the named column of the current row, so these columns need no
        // QFETCH.
        QTEST(CurrencyFormatter::format(1234567), "full");
        QTEST(CurrencyFormatter::format(-5000), "negative");
        QTEST(CurrencyFormatter::format(2.5), "half");
        QTEST(CurrencyFormatter::formatCompact(15'000'000), "large");
        QTEST(CurrencyFormatter::formatCompact(2'500), "thousands");
        QTEST(CurrencyFormatter::formatCompact(999), "small");
    }

    void rounding_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // Whole amounts without decimals; any other to the paisa, so shown figures add up.
        QTest::newRow("whole") << 500.0 << QStringLiteral("₹500");
        QTest::newRow("fifty paise") << 499.5 << QStringLiteral("₹499.50");
        QTest::newRow("one paisa") << 0.01 << QStringLiteral("₹0.01");
        QTest::newRow("below a rupee") << 0.49 << QStringLiteral("₹0.49");
        QTest::newRow("rounded to the paisa") << 1234567.891 << QStringLiteral("₹12,34,567.89");
        QTest::newRow("lakh with paise") << 150000.5 << QStringLiteral("₹1,50,000.50");
        // The double nearest to 1.005 lies slightly below it, so rounding the stored value
        // directly would give 1.00. The amount has to be rounded as the decimal number that was
        // typed.
        QTest::newRow("half a paisa up as typed") << 1.005 << QStringLiteral("₹1.01");
        // Rounding comes before the choice of decimals: 1499.999 becomes 1500.00, which is whole
        // and so is shown without them. Testing the raw amount for wholeness would give ₹1,500.00.
        QTest::newRow("paise that round to a whole") << 1499.999 << QStringLiteral("₹1,500");
        QTest::newRow("negative with paise") << -2.5 << QStringLiteral("-₹2.50");
        // The minus sign must go when the amount rounds to zero, or the text would be -₹0.
        QTest::newRow("below half a paisa is zero") << -0.004 << QStringLiteral("₹0");
        QTest::newRow("zero") << 0.0 << QStringLiteral("₹0");
        QTest::newRow("crore grouping") << 123456789.0 << QStringLiteral("₹12,34,56,789");
    }

    void rounding()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        // No currency is set here, so the rows need the rupee, which is both the start state and
        // what cleanup restores.
        QCOMPARE(CurrencyFormatter::format(amount), expected);
    }

    void compactThresholds_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // The unit is chosen from the amount before rounding. 99,999 is less than a lakh, 100,000,
        // so it is divided by 1,000, and 99.999 with one decimal becomes 100.0 k instead of 1.00
        // L.
        QTest::newRow("INR just below a lakh")
            << "INR" << QStringLiteral("₹") << 99'999.0 << QStringLiteral("₹100.0 k");
        QTest::newRow("INR one lakh")
            << "INR" << QStringLiteral("₹") << 100'000.0 << QStringLiteral("₹1.00 L");
        QTest::newRow("INR lakhs")
            << "INR" << QStringLiteral("₹") << 250'000.0 << QStringLiteral("₹2.50 L");
        // Reaching a threshold exactly is enough to move to the larger unit: 10,000,000 is 1.00 Cr
        // and not 100.00 L.
        QTest::newRow("INR one crore")
            << "INR" << QStringLiteral("₹") << 10'000'000.0 << QStringLiteral("₹1.00 Cr");
        QTest::newRow("INR thousand")
            << "INR" << QStringLiteral("₹") << 1'000.0 << QStringLiteral("₹1.0 k");
        // A negative amount is written in full, although the same amount without its sign is
        // shortened to 2.50 L above.
        QTest::newRow("INR negative is full")
            << "INR" << QStringLiteral("₹") << -250'000.0 << QStringLiteral("-₹2,50,000");
        // The rupee units must be found whatever the case of the code; a case-sensitive match
        // would treat this as another currency and give ₹250.0 k.
        QTest::newRow("inr in lower case")
            << "inr" << QStringLiteral("₹") << 250'000.0 << QStringLiteral("₹2.50 L");
        // The same choice before rounding applies here: 999.999 thousand becomes 1000.0 k, with
        // four digits before the point.
        QTest::newRow("USD below a million") << "USD"
                                             << "$" << 999'999.0 << "$1000.0 k";
        QTest::newRow("USD a million") << "USD"
                                       << "$" << 1'000'000.0 << "$1.00 M";
        // The dollar has no unit between a thousand and a million, so 250,000 stays in thousands.
        QTest::newRow("USD no lakhs") << "USD"
                                      << "$" << 250'000.0 << "$250.0 k";
        QTest::newRow("USD a billion") << "USD"
                                       << "$" << 2'500'000'000.0 << "$2.50 B";
        // 1,125,000 / 1,000,000 is 1.125, which a double holds exactly, so this is a true tie.
        // Rounding half to even would give 1.12.
        QTest::newRow("USD half away from zero") << "USD"
                                                 << "$" << 1'125'000.0 << "$1.13 M";
    }

    void compactThresholds()
    {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        CurrencyFormatter::setCurrency(code, symbol);
        QCOMPARE(CurrencyFormatter::formatCompact(amount), expected);
    }

    void setCurrencyResolvesLocale_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("activeCode");
        QTest::addColumn<QString>("activeSymbol");
        QTest::addColumn<QString>("locale");
        // The code is kept as it was passed, in lower case, while the lookup of its locale ignores
        // case.
        QTest::newRow("lower-case code") << "usd"
                                         << "$"
                                         << "usd"
                                         << "$"
                                         << "en_US";
        // An unknown code also gives en_US, so the row above cannot show by itself that case is
        // ignored; reaching de_DE does.
        QTest::newRow("lower-case euro")
            << "eur" << QStringLiteral("€") << "eur" << QStringLiteral("€") << "de_DE";
        // A code without a preset is still accepted and kept with its symbol; just the locale
        // falls back to en_US.
        QTest::newRow("unknown code") << "XYZ"
                                      << "X"
                                      << "XYZ"
                                      << "X"
                                      << "en_US";
        QTest::newRow("empty restores rupee") << ""
                                              << ""
                                              << "INR" << QStringLiteral("₹") << "en_IN";
    }

    void setCurrencyResolvesLocale()
    {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        // Starts from a currency that no row expects, so a value the second call fails to replace
        // shows up. Starting from the rupee, the empty row would pass even if setCurrency did
        // nothing.
        CurrencyFormatter::setCurrency(QStringLiteral("JPY"), QStringLiteral("¥"));
        CurrencyFormatter::setCurrency(code, symbol);
        QTEST(CurrencyFormatter::currentCode(), "activeCode");
        QTEST(CurrencyFormatter::currentSymbol(), "activeSymbol");
        QTEST(CurrencyFormatter::currentLocale(), "locale");
    }

    void startsAsRupee()
    {
        // cleanup() restores the start state; these are its values.
        QCOMPARE(CurrencyFormatter::currentCode(), QStringLiteral("INR"));
        // The grouping shows that the locale is back to the Indian one as well, not just the code.
        QCOMPARE(CurrencyFormatter::format(1234567), QStringLiteral("₹12,34,567"));
    }

    // A symbol passed to format replaces the active one in that text, while grouping and symbol
    // position still come from the active currency.
    void customSymbol()
    {
        QCOMPARE(CurrencyFormatter::format(1234567, QStringLiteral("Rs.")),
            QStringLiteral("Rs.12,34,567"));
        QCOMPARE(
            CurrencyFormatter::format(-5000, QStringLiteral("Rs.")), QStringLiteral("-Rs.5,000"));
        QCOMPARE(
            CurrencyFormatter::format(1234567, QStringLiteral("₹")), QStringLiteral("₹12,34,567"));
        // With the euro active the symbol belongs after the number, so the passed text must move
        // there too, behind a no-break space, and not simply be put in front.
        CurrencyFormatter::setCurrency(QStringLiteral("EUR"), QStringLiteral("€"));
        QCOMPARE(CurrencyFormatter::format(1500, QStringLiteral("EUR")),
            QStringLiteral("1.500") + nbsp + QStringLiteral("EUR"));
    }
};

TOLVEX_CORE_TEST_MAIN(TestCurrencyFormatter)
#include "tst_currency_formatter.moc"
