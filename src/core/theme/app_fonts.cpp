#include "core/theme/app_fonts.h"

#include "core/app_resources.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>
#include <future>

// Qt draws text through fontconfig where the build found it; never on Windows.
#if defined(TOLVEX_HAVE_FONTCONFIG) && !defined(Q_OS_WIN)
#define TOLVEX_READS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {
struct Families
{
    bool loaded = false;
    bool ok = true;
    bool fallbacksDeferred = false;
    bool fallbacksLoaded = false;
    QString heading = QStringLiteral("Outfit");
    QString body = QStringLiteral("Inter");
    QString icon = QStringLiteral("Material Icons");
    QStringList fallbacks;
};

Families &families()
{
    static Families f;
    return f;
}

// A shipped face stored uncompressed is handed over where it lies: copying some 3.5 MB of faces
// out of the resources (and faulting in every page of them) was most of start-up's font time,
// while the font database reads only the tables it needs.
QByteArray fontData(const QString &file)
{
    const QResource resource(file);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
        && resource.size() > 0)
        return QByteArray::fromRawData(
            reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
    QFile device(file);
    if (!device.open(QIODevice::ReadOnly))
        return {};
    return device.readAll();
}

QString loadFamily(const QStringList &files, bool &ok)
{
    QString family;
    for (const QString &file : files) {
        const QByteArray data = fontData(file);
        const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
        if (id < 0) {
            qWarning() << "[AppFonts] Could not load" << file;
            ok = false;
            continue;
        }
        const QStringList names = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !names.isEmpty())
            family = names.first();
    }
    return family;
}

// Faces for the Indian scripts, regular and bold (the text weights in between match one of
// them). Latin faces lack these letters, and names in them are everyday data here.
const char *const indianScripts[] = { "Devanagari", "Bengali", "Gujarati", "Gurmukhi", "Kannada",
    "Malayalam", "Oriya", "Tamil", "Telugu" };

std::future<void> &configuration()
{
    static std::future<void> reading;
    return reading;
}

#ifdef TOLVEX_READS_FONTCONFIG
// The system's configuration as fontconfig would read it on first use, less the system's copies
// of the families shipped here. With both present, Qt draws whichever copy it lists last, which
// on a desktop with the Material Icons package was the system's WOFF2 file: decoded on the first
// icon, at a cost of several milliseconds, and a face other than the shipped one.
void readConfiguration()
{
    QByteArray rule = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                      "<fontconfig><selectfont><rejectfont>";
    QList<QByteArray> shipped { "Outfit", "Inter", "Material Icons" };
    for (const char *script : indianScripts)
        shipped << QByteArray("Noto Sans ") + script;
    for (const QByteArray &family : shipped)
        rule += "<pattern><patelt name=\"family\"><string>" + family
            + "</string></patelt></pattern>";
    rule += "</rejectfont></selectfont></fontconfig>";

    FcConfig *config = FcInitLoadConfig();
    if (!config)
        return;
    FcConfigParseAndLoadFromMemory(
        config, reinterpret_cast<const FcChar8 *>(rule.constData()), FcTrue);
    // The current configuration keeps its own reference.
    if (FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    FcConfigDestroy(config);
}
#endif

// Qt reports every fallback face it tries for a script that face does not cover. With one face
// per Indian script behind the text faces, each such line is expected; anything else passes on.
QtMessageHandler previousHandler = nullptr;

void quietFallbackProbes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("  OpenType support missing for")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

const QString &fontFolder()
{
    static const QString folder = QStringLiteral(":/assets/fonts/");
    return folder;
}

QStringList loadFallbackFaces(const QString &prefix, bool &ok)
{
    QStringList families;
    for (const char *script : indianScripts) {
        QStringList files;
        for (const char *weight : { "Regular", "Bold" })
            files << prefix
                    + QStringLiteral("noto/NotoSans%1-%2.ttf")
                          .arg(QLatin1String(script), QLatin1String(weight));
        const QString family = loadFamily(files, ok);
        if (!family.isEmpty() && !families.contains(family))
            families << family;
    }
    return families;
}
} // namespace

void AppFonts::prepare()
{
#ifdef TOLVEX_READS_FONTCONFIG
    if (!families().loaded && !configuration().valid())
        configuration() = std::async(std::launch::async, readConfiguration);
#endif
}

void AppFonts::deferFallbacks()
{
    if (!families().fallbacksLoaded)
        families().fallbacksDeferred = true;
}

bool AppFonts::load()
{
    Families &f = families();
    if (f.loaded)
        return f.ok;
    if (configuration().valid())
        configuration().get();
    AppResources::init();
    f.loaded = true;
    const QString &prefix = fontFolder();
    // One file per weight with the latin and latin-ext subsets joined
    // (scripts/merge_font_subsets.py): Qt keeps only one file of a family, weight and style.
    QStringList outfit, inter;
    for (const char *weight : { "600", "700" })
        outfit << prefix + QStringLiteral("outfit/outfit-%1-normal.ttf").arg(QLatin1String(weight));
    for (const char *weight : { "400", "500", "600" })
        inter << prefix + QStringLiteral("inter/inter-%1-normal.ttf").arg(QLatin1String(weight));
    QStringList loaded;
    if (const QString name = loadFamily(outfit, f.ok); !name.isEmpty()) {
        f.heading = name;
        loaded << name;
    }
    if (const QString name = loadFamily(inter, f.ok); !name.isEmpty()) {
        f.body = name;
        loaded << name;
    }
    if (const QString name
        = loadFamily({ prefix + QStringLiteral("material-icons/MaterialIcons-Regular.ttf") }, f.ok);
        !name.isEmpty()) {
        f.icon = name;
        loaded << name;
    }
    // The faces the font database took, by the names it gives them: a platform that cannot read
    // one of the files shows here (and in the warning above) rather than only on screen.
    qInfo().noquote() << "[AppFonts] Loaded" << loaded.join(QStringLiteral(", "));
    if (!f.fallbacksDeferred)
        loadFallbacks();
    return f.ok;
}

bool AppFonts::loadFallbacks()
{
    Families &f = families();
    if (!f.loaded) {
        f.fallbacksDeferred = false;
        return load();
    }
    if (f.fallbacksLoaded)
        return f.ok;
    f.fallbacksLoaded = true;
    f.fallbacksDeferred = false;
    // A character the text faces lack is looked up in these, in order, before the system's
    // faces: on screen, in style sheets and in PDFs alike.
    f.fallbacks = loadFallbackFaces(fontFolder(), f.ok);
    qInfo().noquote() << "[AppFonts] Loaded" << f.fallbacks.join(QStringLiteral(", "));
    previousHandler = qInstallMessageHandler(quietFallbackProbes);
    QFont::insertSubstitutions(f.heading, f.fallbacks);
    QFont::insertSubstitutions(f.body, f.fallbacks);
    return f.ok;
}

QString AppFonts::headingFamily()
{
    return families().heading;
}
QString AppFonts::bodyFamily()
{
    return families().body;
}
QString AppFonts::iconFamily()
{
    return families().icon;
}
QStringList AppFonts::fallbackFamilies()
{
    return families().fallbacks;
}
