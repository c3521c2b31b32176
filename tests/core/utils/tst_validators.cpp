/*
 * Checks the form-field validators, which take the text as typed and return either nothing, when
 * it is acceptable, or the message to show. The tables therefore fix the exact wording as well as
 * the verdict. Blank text counts as missing: it is an error for a required field, phone number,
 * day or amount, but is accepted for an email address.
 */
#include "core/utils/validators.h"
#include "support/core_test_main.h"

using Result = std::optional<QString>;

namespace {
// An absent message stands for success, so has_value() on a validator's result asks whether the
// text was refused.
const Result accepted = std::nullopt;
}

class TestValidators : public QObject
{
    Q_OBJECT

private slots:
    void requiredField_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Result>("message");
        QTest::addColumn<Result>("expected");
        const Result byDefault = QStringLiteral("This field is required");
        // An empty Result in the message column asks for the default wording; a message given
        // there replaces it, as in the later rows.
        QTest::newRow("null") << QString() << Result() << byDefault;
        QTest::newRow("empty") << QString("") << Result() << byDefault;
        QTest::newRow("three blanks") << QString("   ") << Result() << byDefault;
        QTest::newRow("tab and newline") << QString("\t\n") << Result() << byDefault;
        QTest::newRow("one letter") << QString("x") << Result() << accepted;
        QTest::newRow("own message") << QString(" ") << Result("Please select a tenant.")
                                     << Result("Please select a tenant.");
        // The caller's message is used on failure only, so a filled field still returns nothing.
        QTest::newRow("own message, value given") << QString("Asha") << Result("Name?") << accepted;
    }

    void requiredField()
    {
        QFETCH(QString, value);
        QFETCH(Result, message);
        QTEST(Validators::requiredField(value, message), "expected");
    }

    void email_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty is optional") << "" << true;
        QTest::newRow("null is optional") << QString() << true;
        QTest::newRow("blanks are optional") << "   " << true;
        QTest::newRow("plain") << "asha@example.com" << true;
        QTest::newRow("dots and hyphens before @") << "asha.k-rao_1@mail.example.co" << true;
        QTest::newRow("subdomains") << "a@b.c.example.in" << true;
        QTest::newRow("blanks around are trimmed") << "  asha@example.com  " << true;
        QTest::newRow("two-letter last label") << "a@example.in" << true;
        QTest::newRow("four-letter last label") << "a@example.info" << true;
        // The last label must have two to four letters: info passes, while email with five and c
        // with one do not.
        QTest::newRow("five-letter last label") << "a@example.email" << false;
        QTest::newRow("one-letter last label") << "a@example.c" << false;
        QTest::newRow("blank inside") << "asha rao@example.com" << false;
        QTest::newRow("no @") << "asha.example.com" << false;
        QTest::newRow("no domain dot") << "asha@localhost" << false;
        QTest::newRow("two @") << "a@b@example.com" << false;
        // Two dots in a row leave an empty label between them, which is refused.
        QTest::newRow("dot in domain label") << "a@exa.mple..com" << false;
        // Dots, hyphens and underscores are allowed before the @, but a plus sign is not.
        QTest::newRow("plus sign") << "asha+rent@example.com" << false;
        QTest::newRow("upper case") << "ASHA@EXAMPLE.COM" << true;
    }

    void email()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QCOMPARE(Validators::email(value),
            valid ? accepted : Result("Please enter a valid email address"));
    }

    void phone_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Result>("expected");
        const Result invalid = QStringLiteral("Please enter a valid 10-digit phone number");
        QTest::newRow("null") << QString() << Result("Phone number is required");
        QTest::newRow("blanks") << QString("  ") << Result("Phone number is required");
        // Spaces, brackets, plus signs and hyphens do not count towards the length, which leaves
        // 919876543210, twelve characters. Ten is a minimum and not an exact length, so a country
        // code may stay.
        QTest::newRow("country code and brackets") << QString("+91 (98765) 43210") << accepted;
        QTest::newRow("ten digits") << QString("9876543210") << accepted;
        // Without the hyphen 987654321 is left, one short of ten.
        QTest::newRow("nine after removing hyphen") << QString("98765-4321") << invalid;
        QTest::newRow("ten letters") << QString("abcdefghij") << accepted;
        // The text is not blank, so it gets past the required check; with the separators gone
        // nothing is left, and the answer is the invalid message instead.
        QTest::newRow("separators only") << QString("+-()- ( )") << invalid;
        QTest::newRow("long number") << QString("0091 98765 43210 123") << accepted;
    }

    void phone()
    {
        QFETCH(QString, value);
        QTEST(Validators::phone(value), "expected");
    }

    void dayOfMonth_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Result>("expected");
        const Result range = QStringLiteral("Day must be between 1 and 31");
        QTest::newRow("null") << QString() << Result("Due day is required");
        QTest::newRow("blank") << QString(" ") << Result("Due day is required");
        QTest::newRow("padded 31") << QString(" 31 ") << accepted;
        QTest::newRow("1") << QString("1") << accepted;
        QTest::newRow("0") << QString("0") << range;
        QTest::newRow("32") << QString("32") << range;
        // Text that is not a whole number gets the range message as well; there is no separate one
        // for it.
        QTest::newRow("fraction") << QString("5.5") << range;
        QTest::newRow("word") << QString("five") << range;
        QTest::newRow("negative") << QString("-3") << range;
    }

    void dayOfMonth()
    {
        QFETCH(QString, value);
        QTEST(Validators::dayOfMonth(value), "expected");
    }

    void positiveNumber_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Result>("expected");
        const Result invalid = QStringLiteral("Please enter a valid number");
        QTest::newRow("null") << QString() << Result("Rent Amount is required");
        QTest::newRow("blanks") << QString("   ") << Result("Rent Amount is required");
        QTest::newRow("grouped with decimals") << QString("1,500.50") << accepted;
        // Commas are ignored wherever they stand, so Indian and western grouping both work: this
        // reads as 150000.
        QTest::newRow("indian grouping") << QString("1,50,000") << accepted;
        QTest::newRow("padded") << QString(" 250 ") << accepted;
        // Zero is accepted; the refusal starts below it.
        QTest::newRow("zero") << QString("0") << accepted;
        QTest::newRow("negative") << QString("-1") << Result("Rent Amount cannot be negative");
        QTest::newRow("letters") << QString("abc") << invalid;
        // Not blank, yet no digits remain without the commas, so it is an invalid number and not a
        // missing one.
        QTest::newRow("only commas") << QString(",,") << invalid;
        QTest::newRow("two points") << QString("1.2.3") << invalid;
        QTest::newRow("not a number") << QString("NaN") << invalid;
        QTest::newRow("infinity") << QString("Infinity") << invalid;
        QTest::newRow("inf") << QString("inf") << invalid;
    }

    void positiveNumber()
    {
        QFETCH(QString, value);
        // The field name passed here begins the required and negative messages; the invalid-number
        // message does not use it.
        QTEST(Validators::positiveNumber(value, QStringLiteral("Rent Amount")), "expected");
    }
};

TOLVEX_CORE_TEST_MAIN(TestValidators)
#include "tst_validators.moc"
