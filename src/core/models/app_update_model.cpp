/*
 * Reads a release manifest from JSON into an AppUpdateModel and decides whether the offered file
 * suits a platform. Each field is looked up under several spellings, mostly in the nested release
 * object first and then at the top level; the first value that is neither missing nor null wins
 * and is converted. Text is converted leniently, while flags, numbers and the digest throw
 * ManifestFormatError when they have the wrong type. The compatibility check then compares the
 * normalized platform, extension and download address with a fixed table of rules.
 */
#include "core/models/app_update_model.h"

#include <QRegularExpression>

#include "core/platform/app_info.h"
#include "core/platform/platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One place a field may be found: an object and a key in it.
struct Source
{
    // Borrowed: the object must outlive the lookup, as the two locals in fromJson do.
    const QJsonObject *object;
    QLatin1String key;
};

bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// The first present, non-null value among the sources; undefined when none holds one.
QJsonValue firstOf(std::initializer_list<Source> sources)
{
    // The order of the list is the precedence. An empty string, false or 0 counts as present and
    // ends the search, so a later spelling is not consulted.
    for (const Source &source : sources) {
        const QJsonValue value = source.object->value(source.key);
        if (isPresent(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

[[noreturn]] void unreadable(const char *field, const char *kind)
{
    throw ManifestFormatError(std::string("the release manifest's ") + field + " is not " + kind);
}

// Accepts any JSON type, so a version written as the number 7 reads like the text "7". Arrays and
// objects become compact JSON; null and undefined become an empty string.
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return value.toVariant().toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

bool flagOf(const QJsonValue &value, const char *field)
{
    if (!isPresent(value))
        return false;
    if (!value.isBool())
        unreadable(field, "a boolean");
    return value.toBool();
}

int wholeNumberOf(const QJsonValue &value, const char *field)
{
    if (!isPresent(value))
        return 0;
    if (!value.isDouble())
        unreadable(field, "a number");
    // The fraction is dropped towards zero before the range check, so 12.9 gives 12 and -1.5 gives
    // -1. The check has to precede the cast, since converting an out-of-range double to int is
    // undefined.
    const double cut = std::trunc(value.toDouble());
    if (!std::isfinite(cut) || cut > double(std::numeric_limits<int>::max())
        || cut < double(std::numeric_limits<int>::min()))
        unreadable(field, "a whole number in range");
    return int(cut);
}

// A size in bytes; none when absent or 0.
std::optional<qint64> byteCountOf(const QJsonValue &value, const char *field)
{
    if (!isPresent(value))
        return std::nullopt;
    // A value that is not a number becomes -1 here and is refused below, as is a fraction such as
    // 10.5.
    const double number = value.toDouble(-1.0);
    // Whole numbers are exact in a JSON number up to 2^53.
    if (!value.isDouble() || number != std::trunc(number) || number < 0
        || number > 9007199254740992.0)
        unreadable(field, "a whole number of bytes");
    if (number == 0)
        return std::nullopt;
    return qint64(number);
}

QStringList notesOf(const QJsonValue &value)
{
    // Each array element becomes one note, whatever its type. A single non-empty string becomes a
    // list of one, and anything else gives no notes.
    if (value.isArray()) {
        QStringList notes;
        for (const QJsonValue &note : value.toArray())
            notes << textOf(note);
        return notes;
    }
    if (value.isString() && !value.toString().isEmpty())
        return { value.toString() };
    return {};
}

// The release object: "latestVersion", else "latest", else the top object itself.
QJsonObject releaseObjectOf(const QJsonObject &top)
{
    // "latestVersion" wins when both are present. A null member is skipped like a missing one, but
    // a present value of another type throws instead of falling through to the next key.
    for (const QLatin1String key : { QLatin1String("latestVersion"), QLatin1String("latest") }) {
        const QJsonValue value = top.value(key);
        if (!isPresent(value))
            continue;
        if (!value.isObject())
            unreadable("release member", "an object");
        return value.toObject();
    }
    return top;
}

// Extensions are an allow list written without a leading dot, and matched whole, so "tar.gz" is
// one entry. Refused endings include the dot because they are compared with the end of the
// download address.
struct PlatformRule
{
    QLatin1String name;
    QList<QLatin1String> extensions;
    QList<QLatin1String> refusedEndings;
};

const QList<PlatformRule> &platformRules()
{
    using L = QLatin1String;
    static const QList<PlatformRule> rules {
        { L("windows"), { L("exe"), L("msi"), L("zip") },
            { L(".apk"), L(".dmg"), L(".appimage") } },
        { L("android"), { L("apk") }, { L(".exe"), L(".msi"), L(".dmg") } },
        { L("macos"), { L("dmg"), L("pkg"), L("zip") }, { L(".apk"), L(".exe") } },
        { L("linux"), { L("appimage"), L("deb"), L("tar.gz"), L("zip") },
            { L(".apk"), L(".exe"), L(".dmg") } },
    };
    return rules;
}

} // namespace

QString AppUpdateModel::fallbackSizeText()
{
    return QStringLiteral("34.2 MB");
}

AppUpdateModel AppUpdateModel::fromJson(const QJsonObject &top)
{
    const QJsonObject release = releaseObjectOf(top);
    // When the manifest has no nested release, both pointers see the same members, so the
    // fallbacks at the top level simply repeat the lookup.
    const QJsonObject *r = &release;
    const QJsonObject *t = &top;
    using L = QLatin1String;

    AppUpdateModel model;
    // The two flags are read from the top object only; inside the nested release they have no
    // effect. Absent flags read as false.
    model.updateAvailable = flagOf(
        firstOf({ { t, L("updateAvailable") }, { t, L("update_available") } }), "update flag");
    model.isMandatory = flagOf(
        firstOf({ { t, L("isMandatory") }, { t, L("is_critical_force") } }), "mandatory flag");
    model.releaseNotes = notesOf(firstOf({ { r, L("release_notes") }, { r, L("releaseNotes") },
        { t, L("release_notes") }, { t, L("releaseNotes") } }));

    model.fileSizeFormatted
        = textOf(firstOf({ { r, L("file_size_formatted") }, { r, L("fileSizeFormatted") },
            { t, L("file_size_formatted") }, { t, L("fileSizeFormatted") } }));
    // A missing size and the text "0.0 MB" both give the fallback text. The numeric fileSize is
    // read separately and stays empty when unknown, so the two need not agree.
    if (model.fileSizeFormatted.isEmpty() || model.fileSizeFormatted == QLatin1String("0.0 MB"))
        model.fileSizeFormatted = fallbackSizeText();
    model.fileSize = byteCountOf(firstOf({ { r, L("file_size") }, { r, L("fileSize") },
                                     { t, L("file_size") }, { t, L("fileSize") } }),
        "file size");

    // Trimmed and lowercased because the compatibility check compares exactly with lowercase
    // names; " Windows " becomes "windows".
    model.platform
        = textOf(firstOf({ { r, L("platform") }, { t, L("platform") } })).trimmed().toLower();
    model.fileExtension = textOf(firstOf({ { r, L("file_extension") }, { r, L("fileExtension") },
                                     { t, L("file_extension") }, { t, L("fileExtension") } }))
                              .trimmed()
                              .toLower();
    model.releaseId = textOf(firstOf({ { r, L("id") }, { r, L("release_id") },
        { r, L("releaseId") }, { t, L("release_id") }, { t, L("id") } }));
    // Cleaned on the way in, so the stored name holds at most 32 characters from a small set.
    model.versionName = cleanVersionName(textOf(firstOf({ { r, L("version_name") },
        { r, L("versionName") }, { t, L("latest_version_name") }, { t, L("version_name") } })));
    model.versionCode
        = wholeNumberOf(firstOf({ { r, L("version_code") }, { r, L("versionCode") },
                            { t, L("latest_version_code") }, { t, L("version_code") } }),
            "version code");
    model.minRequiredVersionCode = wholeNumberOf(
        firstOf({ { r, L("min_required_version_code") }, { r, L("minRequiredVersionCode") },
            { t, L("min_required_version_code") } }),
        "minimum version code");
    model.downloadUrl = textOf(firstOf({ { r, L("download_url") }, { r, L("downloadUrl") },
        { t, L("download_url") }, { t, L("downloadUrl") } }));

    const QJsonValue digest = firstOf({ { r, L("sha256") }, { t, L("sha256") } });
    // An absent digest leaves the field at its default. A present one must be a string: textOf
    // would turn a number or an object into text that looks like a digest.
    if (isPresent(digest)) {
        if (!digest.isString())
            unreadable("digest", "a text");
        model.sha256 = digest.toString();
    }
    model.releaseDate = textOf(
        firstOf({ { r, L("release_date") }, { r, L("releaseDate") }, { t, L("release_date") } }));
    return model;
}

QString AppUpdateModel::cleanVersionName(const QString &name)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9.+_-]"));
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    static const QRegularExpression edges(QStringLiteral("^[.+_-]+|[.+_-]+$"));
    QString cleaned = name.trimmed();
    // Removal comes before the dots are collapsed, since it can bring dots together: "1./.2"
    // becomes "1..2" and then "1.2". As a whole, " v1..2/3- " ends as "v1.23".
    cleaned.remove(unsafe);
    cleaned.replace(dots, QStringLiteral("."));
    cleaned.remove(edges);
    cleaned.truncate(32);
    // Cutting at 32 characters can leave a separator at the new end, so the edges are stripped
    // again.
    cleaned.remove(edges);
    return cleaned;
}

bool AppUpdateModel::isCompatibleWithPlatform() const
{
    return isCompatibleWithPlatform(Platform::appInfo().platformName());
}

bool AppUpdateModel::isCompatibleWithPlatform(const QString &runningPlatform) const
{
    const PlatformRule *rule = nullptr;
    for (const PlatformRule &candidate : platformRules()) {
        if (candidate.name == runningPlatform)
            rule = &candidate;
    }
    // A platform without a rule accepts every offer, whatever the manifest names.
    if (!rule)
        return true;
    // An empty platform, extension or address in the manifest is no reason to refuse; only a
    // stated value that conflicts is.
    if (!platform.isEmpty() && platform != runningPlatform)
        return false;
    const auto accepted = [this](QLatin1String extension) { return extension == fileExtension; };
    if (!fileExtension.isEmpty()
        && std::none_of(rule->extensions.cbegin(), rule->extensions.cend(), accepted))
        return false;
    if (downloadUrl.isEmpty())
        return true;
    // Catches an address that contradicts the other fields: on "windows", an extension of "exe"
    // passes above, but an address ending in ".apk" is still refused.
    for (const QLatin1String ending : rule->refusedEndings) {
        if (downloadUrl.endsWith(ending, Qt::CaseSensitive))
            return false;
    }
    return true;
}

AppUpdateModel AppUpdateModel::withoutOffer() const
{
    // Only the two flags are cleared; version, notes and address stay readable in the copy, and
    // this object is unchanged.
    AppUpdateModel copy = *this;
    copy.updateAvailable = false;
    copy.isMandatory = false;
    return copy;
}
