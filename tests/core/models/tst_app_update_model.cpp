/*
 * Feeds small JSON replies to AppUpdateModel::fromJson and compares one resulting field per row,
 * which pins down the keys it accepts, their order of precedence, the defaults and the values it
 * refuses. A reply may hold the release in a member of its own or be the release itself, and many
 * rows settle which of the two places wins. Further tests cover the cleaning of version names and
 * the decision whether a release suits a platform. That last one fills a model by hand and parses
 * nothing.
 */
#include "support/core_test_main.h"

#include "core/models/app_update_model.h"

#include <QJsonDocument>

namespace {
// A text that is not valid JSON becomes an empty object here, just like "{}", so a typing error in
// a row would test the defaults instead of the intended value.
AppUpdateModel read(const QByteArray &json)
{
    return AppUpdateModel::fromJson(QJsonDocument::fromJson(json).object());
}

// The field under test as a variant; an absent digest is an invalid variant.
QVariant fieldOf(const AppUpdateModel &m, const QString &field)
{
    if (field == "updateAvailable")
        return m.updateAvailable;
    if (field == "isMandatory")
        return m.isMandatory;
    if (field == "releaseId")
        return m.releaseId;
    if (field == "versionName")
        return m.versionName;
    if (field == "versionCode")
        return m.versionCode;
    if (field == "minRequiredVersionCode")
        return m.minRequiredVersionCode;
    if (field == "downloadUrl")
        return m.downloadUrl;
    if (field == "sha256")
        return m.sha256 ? QVariant(*m.sha256) : QVariant();
    // Joined so that a list fits into one expected text: the notes "Faster sync" and "2" give
    // "Faster sync|2". An empty list gives an empty text.
    if (field == "releaseNotes")
        return m.releaseNotes.join(QLatin1Char('|'));
    if (field == "releaseDate")
        return m.releaseDate;
    if (field == "platform")
        return m.platform;
    if (field == "fileExtension")
        return m.fileExtension;
    if (field == "fileSizeFormatted")
        return m.fileSizeFormatted;
    // A misspelt field name in a row yields this text, which no row expects, so the row fails
    // instead of passing unnoticed.
    return QStringLiteral("<unknown field>");
}
} // namespace

class TestAppUpdateModel : public QObject
{
    Q_OBJECT

private slots:
    // What the server names is stored and shown as a plain version, never as a path.
    void versionNamesAreCleaned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("plain") << "1.2.0"
                               << "1.2.0";
        // Hyphen, plus and dots between other characters survive the cleaning, so versions with a
        // suffix stay whole.
        QTest::newRow("pre-release and build") << "1.2.0-beta+3"
                                               << "1.2.0-beta+3";
        // Not only the slashes go but also the dots they would leave in front, so the result
        // cannot begin with "..".
        QTest::newRow("a path upwards") << "../../x"
                                        << "x";
        // Without its slashes the text would read "v1..2"; the expected "v1.2" has the two dots
        // drawn together into one.
        QTest::newRow("a path inside") << "v1/../2"
                                       << "v1.2";
        // Characters are dropped one by one and tags are not understood: the brackets, the slash
        // and the blanks go, while the letter b of both tags stays, giving "b2.0b".
        QTest::newRow("markup and blanks") << "  <b>2.0</b> "
                                           << "b2.0b";
        QTest::newRow("backslashes") << "..\\..\\evil"
                                     << "evil";
        // Forty characters are cut to the first 32; a long name is shortened, not refused.
        QTest::newRow("too long") << QString(40, u'9') << QString(32, u'9');
    }
    void versionNamesAreCleaned()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        QCOMPARE(AppUpdateModel::cleanVersionName(name), cleaned);
        // Checked again through fromJson, so that the model is known to store the cleaned name and
        // not the raw one.
        const QJsonObject reply { { "latest", QJsonObject { { "version_name", name } } } };
        QCOMPARE(AppUpdateModel::fromJson(reply).versionName, cleaned);
    }

    void readsEachFieldByItsKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        // Once a release object is there, its own name wins over the one beside it at the top.
        QTest::newRow("latestVersion is the release object")
            << QByteArray(R"({"latestVersion":{"version_name":"2.0"},"version_name":"1.0"})")
            << "versionName" << QVariant("2.0");
        QTest::newRow("latest when latestVersion is absent")
            << QByteArray(R"({"latest":{"version_name":"2.1"}})") << "versionName"
            << QVariant("2.1");
        QTest::newRow("latestVersion before latest")
            << QByteArray(R"({"latestVersion":{"versionName":"a"},"latest":{"versionName":"b"}})")
            << "versionName" << QVariant("a");
        // Null counts as absent, so the search goes on to the next key. A text or a list in the
        // same place is an error instead, as valueOfTheWrongKindIsUnreadable shows.
        QTest::newRow("a null latestVersion falls to latest")
            << QByteArray(R"({"latestVersion":null,"latest":{"version_name":"b"}})")
            << "versionName" << QVariant("b");
        QTest::newRow("the top object is the release without either")
            << QByteArray(R"({"version_name":"3.0"})") << "versionName" << QVariant("3.0");
        // An empty release object is still accepted as the release; it names no version, so the
        // top keys are asked, the more specific one first.
        QTest::newRow("top latest_version_name before top version_name")
            << QByteArray(R"({"latest":{},"latest_version_name":"4.0","version_name":"5.0"})")
            << "versionName" << QVariant("4.0");

        // The keys are written in the reverse of their rank, so taking the first one in the text
        // would give "c" and fail.
        QTest::newRow("release id before release_id and releaseId")
            << QByteArray(R"({"latest":{"releaseId":"c","release_id":"b","id":"a"}})")
            << "releaseId" << QVariant("a");
        // The whole release is searched before the top: releaseId ranks last inside the release
        // and still beats both top keys.
        QTest::newRow("release releaseId before the top keys")
            << QByteArray(R"({"latest":{"releaseId":"r"},"release_id":"t1","id":"t2"})")
            << "releaseId" << QVariant("r");
        // The order at the top differs from the one in the release: here release_id comes before
        // id, while inside the release id comes first. One shared key list for both places would
        // break this row or the one on id above.
        QTest::newRow("top release_id when the release names none")
            << QByteArray(R"({"latest":{"version_name":"x"},"release_id":"t1","id":"t2"})")
            << "releaseId" << QVariant("t1");
        QTest::newRow("top id last")
            << QByteArray(R"({"latest":{},"id":"t2"})") << "releaseId" << QVariant("t2");
        QTest::newRow("a null value is skipped")
            << QByteArray(R"({"latest":{"id":null,"releaseId":"c"}})") << "releaseId"
            << QVariant("c");
        // Ids may come as numbers and are kept as text, whereas a number as digest is refused.
        QTest::newRow("a number read as its text")
            << QByteArray(R"({"latest":{"id":12}})") << "releaseId" << QVariant("12");

        // Cut, not rounded, which would give 13. A file size with a fraction is refused instead.
        QTest::newRow("version code cut to its whole part")
            << QByteArray(R"({"version_code":12.9})") << "versionCode" << QVariant(12);
        QTest::newRow("release versionCode before top latest_version_code")
            << QByteArray(R"({"latest":{"versionCode":7},"latest_version_code":9})")
            << "versionCode" << QVariant(7);
        QTest::newRow("no version code is 0") << QByteArray("{}") << "versionCode" << QVariant(0);
        QTest::newRow("minimum version code from the top")
            << QByteArray(R"({"latest":{},"min_required_version_code":3})")
            << "minRequiredVersionCode" << QVariant(3);

        QTest::newRow("updateAvailable before update_available")
            << QByteArray(R"({"updateAvailable":true,"update_available":false})")
            << "updateAvailable" << QVariant(true);
        QTest::newRow("update_available alone")
            << QByteArray(R"({"update_available":true})") << "updateAvailable" << QVariant(true);
        // The flag is read at the top only. Neither the same flag inside the release nor a high
        // version code makes an update available.
        QTest::newRow("no flag offers nothing, whatever else it names")
            << QByteArray(R"({"latest":{"updateAvailable":true,"version_code":99}})")
            << "updateAvailable" << QVariant(false);
        QTest::newRow("is_critical_force is the mandatory flag")
            << QByteArray(R"({"is_critical_force":true})") << "isMandatory" << QVariant(true);

        // The entries need not be texts: the number 2 becomes the note "2".
        QTest::newRow("notes from a list, each as text")
            << QByteArray(R"({"release_notes":["Faster sync",2]})") << "releaseNotes"
            << QVariant("Faster sync|2");
        QTest::newRow("notes from one text")
            << QByteArray(R"({"releaseNotes":"One fix"})") << "releaseNotes" << QVariant("One fix");
        QTest::newRow("an empty text gives no notes")
            << QByteArray(R"({"releaseNotes":""})") << "releaseNotes" << QVariant("");
        // Notes are more lenient than the flags and codes: a value of the wrong kind gives an
        // empty list and does not throw.
        QTest::newRow("notes of another kind give none")
            << QByteArray(R"({"release_notes":5})") << "releaseNotes" << QVariant("");
        QTest::newRow("release notes before top notes")
            << QByteArray(R"({"latest":{"releaseNotes":["r"]},"release_notes":["t"]})")
            << "releaseNotes" << QVariant("r");

        // Platform and extension are normalised while reading, so the compatibility check can
        // compare them with lower-case names.
        QTest::newRow("platform trimmed and in lower case")
            << QByteArray(R"({"platform":" Windows "})") << "platform" << QVariant("windows");
        QTest::newRow("extension in lower case")
            << QByteArray(R"({"latest":{"fileExtension":" MSI"}})") << "fileExtension"
            << QVariant("msi");
        QTest::newRow("download address, camel key")
            << QByteArray(R"({"downloadUrl":"files/a.exe"})") << "downloadUrl"
            << QVariant("files/a.exe");
        QTest::newRow("release date from the top")
            << QByteArray(R"({"latest":{},"release_date":"2026-11-20"})") << "releaseDate"
            << QVariant("2026-11-20");
        QTest::newRow("digest from the release")
            << QByteArray(R"({"latest":{"sha256":"ab"},"sha256":"cd"})") << "sha256"
            << QVariant("ab");
        // A missing digest must stay distinct from an empty one, hence an invalid variant and not
        // an empty text.
        QTest::newRow("no digest") << QByteArray("{}") << "sha256" << QVariant();
    }
    void readsEachFieldByItsKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        QCOMPARE(fieldOf(read(json), field), expected);
    }

    void sizeTextFallsBack_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QByteArray("{}") << "34.2 MB";
        QTest::newRow("empty") << QByteArray(R"({"file_size_formatted":""})") << "34.2 MB";
        // A size of "0.0 MB" is treated like a missing one and replaced by the fixed text.
        QTest::newRow("zero") << QByteArray(R"({"fileSizeFormatted":"0.0 MB"})") << "34.2 MB";
        QTest::newRow("a real size")
            << QByteArray(R"({"latest":{"file_size_formatted":"12.5 MB"}})") << "12.5 MB";
        // A bare number is taken over as its digits; no unit is added and the fallback is not
        // used.
        QTest::newRow("a number") << QByteArray(R"({"file_size_formatted":80})") << "80";
    }
    void sizeTextFallsBack()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(read(json).fileSizeFormatted, expected);
    }

    void theFileSizeIsAWholeNumberOfBytes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("in the release")
            << QByteArray(R"({"latest":{"file_size":2000000}})") << qint64(2000000);
        QTest::newRow("camel case at the top")
            << QByteArray(R"({"fileSize":35861299})") << qint64(35861299);
        QTest::newRow("absent") << QByteArray("{}") << qint64(-1);
        // Zero counts as no size at all and is not an error, unlike a negative number.
        QTest::newRow("zero names nothing") << QByteArray(R"({"file_size":0})") << qint64(-1);
    }
    void theFileSizeIsAWholeNumberOfBytes()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        // -1 can stand for "none" without confusion, because a negative size in the reply throws
        // and so never reaches the field.
        QCOMPARE(read(json).fileSize.value_or(-1), expected);
    }

    // An absent value has a default, but one that is present with the wrong kind makes the whole
    // reply unreadable: fromJson throws and no half-filled model comes back.
    void valueOfTheWrongKindIsUnreadable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("flag as text") << QByteArray(R"({"updateAvailable":"yes"})");
        QTest::newRow("mandatory as number") << QByteArray(R"({"is_critical_force":1})");
        QTest::newRow("release member as text") << QByteArray(R"({"latestVersion":"2.0"})");
        QTest::newRow("release member as list") << QByteArray(R"({"latest":[]})");
        // Digits in a text are not converted to a number, although the reverse, a number read as
        // text, is allowed for ids.
        QTest::newRow("version code as text") << QByteArray(R"({"latest":{"version_code":"12"}})");
        QTest::newRow("minimum code as flag")
            << QByteArray(R"({"min_required_version_code":true})");
        // 1e20 is beyond even a 64-bit integer, and converting such a double is undefined in C++,
        // so the range has to be checked before the conversion.
        QTest::newRow("version code out of range") << QByteArray(R"({"version_code":1e20})");
        QTest::newRow("digest as number") << QByteArray(R"({"sha256":123})");
        QTest::newRow("file size as text") << QByteArray(R"({"file_size":"2 MB"})");
        QTest::newRow("file size with a fraction") << QByteArray(R"({"file_size":1.5})");
        QTest::newRow("negative file size") << QByteArray(R"({"file_size":-1})");
    }
    void valueOfTheWrongKindIsUnreadable()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ManifestFormatError, read(json));
    }

    void compatibilityWithThePlatform_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("compatible");
        // An empty text means the release does not name that property, and what is not named does
        // not exclude it.
        QTest::newRow("nothing named") << "windows"
                                       << ""
                                       << ""
                                       << "" << true;
        QTest::newRow("another platform") << "windows"
                                          << "android"
                                          << ""
                                          << "" << false;
        QTest::newRow("own platform and exe") << "windows"
                                              << "windows"
                                              << "exe"
                                              << "" << true;
        // The extension alone is enough to refuse a release that names no platform.
        QTest::newRow("apk on windows") << "windows"
                                        << ""
                                        << "apk"
                                        << "" << false;
        QTest::newRow("zip on windows") << "windows"
                                        << ""
                                        << "zip"
                                        << "" << true;
        // With no extension named, the ending of the address decides.
        QTest::newRow("dmg address") << "windows"
                                     << ""
                                     << ""
                                     << "https://x/setup.dmg" << false;
        // The address is compared as written: ".dmg" in the row above is refused on windows, while
        // ".DMG" is not recognised and passes.
        QTest::newRow("endings count letter case") << "windows"
                                                   << ""
                                                   << ""
                                                   << "https://x/setup.DMG" << true;
        QTest::newRow("appimage address") << "windows"
                                          << ""
                                          << ""
                                          << "https://x/a.appimage" << false;
        QTest::newRow("exe address on windows") << "windows"
                                                << ""
                                                << ""
                                                << "https://x/a.exe" << true;
        QTest::newRow("tar.gz on linux") << "linux"
                                         << ""
                                         << "tar.gz"
                                         << "" << true;
        QTest::newRow("exe on linux") << "linux"
                                      << ""
                                      << "exe"
                                      << "" << false;
        QTest::newRow("exe address on macos") << "macos"
                                              << ""
                                              << "pkg"
                                              << "https://x/a.exe" << false;
        QTest::newRow("apk on android") << "android"
                                        << ""
                                        << "apk"
                                        << "" << true;
        // For a running system without rules of its own nothing is refused, not even a platform
        // that differs from it, which is refused on windows above.
        QTest::newRow("another running platform accepts all") << "freebsd"
                                                              << "windows"
                                                              << "exe"
                                                              << "https://x/a.apk" << true;
    }
    void compatibilityWithThePlatform()
    {
        QFETCH(QString, running);
        QFETCH(QString, platform);
        QFETCH(QString, extension);
        QFETCH(QString, url);
        QFETCH(bool, compatible);
        // Filled directly, so nothing is trimmed or put in lower case on the way; the rows must
        // give values in the form fromJson would store.
        AppUpdateModel model;
        model.platform = platform;
        model.fileExtension = extension;
        model.downloadUrl = url;
        // The running platform is passed in and not asked of the system, so the rows for all
        // platforms give the same result on any machine.
        QCOMPARE(model.isCompatibleWithPlatform(running), compatible);
    }
};

TOLVEX_CORE_TEST_MAIN(TestAppUpdateModel)
#include "tst_app_update_model.moc"
