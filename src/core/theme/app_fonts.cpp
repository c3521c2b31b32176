#include "core/theme/app_fonts.h"

#include "core/app_resources.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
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
    // The family of each shipped face (by its path under the fonts folder) that fontconfig read
    // from the folder beside the program; empty where the faces come from the resources.
    QHash<QString, QString> folderFaces;
    // Where no fontconfig reads that folder: the folder the faces are added from by path, empty
    // where they come from the resources. A face added from memory on Windows is drawn by
    // DirectWrite through GDI's realisation of it, and under Wine that reading fails once GDI
    // has let the realisation go: the face has no glyphs then, and its text falls back to a
    // system face (a serif one there). A face added from a file is read from the file.
    QString facesFiles;
#ifndef TOLVEX_READS_FONTCONFIG
    bool facesFilesChosen = false;
#endif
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

const QString &fontFolder()
{
    static const QString folder = QStringLiteral(":/assets/fonts/");
    return folder;
}

// The family of the faces in `files` (paths under the fonts folder): taken from the folder
// beside the program where fontconfig read them there, else loaded from the resources.
QString loadFamily(const QStringList &files, bool &ok)
{
    QString family;
    for (const QString &file : files) {
        // Checked against the database's list: looking a name up by itself goes through
        // fontconfig's substitution rules, costlier than the whole list.
        static const QStringList listed
            = families().folderFaces.isEmpty() ? QStringList() : QFontDatabase::families();
        const QString known = families().folderFaces.value(file);
        if (!known.isEmpty() && listed.contains(known)) {
            if (family.isEmpty())
                family = known;
            continue;
        }
        int id = -1;
        if (!families().facesFiles.isEmpty())
            id = QFontDatabase::addApplicationFont(
                QDir::toNativeSeparators(QDir(families().facesFiles).filePath(file)));
        // A face the folder spoilt still comes from the resources.
        if (id < 0) {
            const QByteArray data = fontData(fontFolder() + file);
            id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
        }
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

// The shipped faces by family, as paths under the fonts folder. One file per weight with the
// latin and latin-ext subsets joined (scripts/merge_font_subsets.py): Qt keeps only one file of a
// family, weight and style.
QStringList headingFaces()
{
    return { QStringLiteral("outfit/outfit-600-normal.ttf"),
        QStringLiteral("outfit/outfit-700-normal.ttf") };
}
QStringList bodyFaces()
{
    return { QStringLiteral("inter/inter-400-normal.ttf"),
        QStringLiteral("inter/inter-500-normal.ttf"),
        QStringLiteral("inter/inter-600-normal.ttf") };
}
QStringList iconFaces()
{
    return { QStringLiteral("material-icons/MaterialIcons-Regular.ttf") };
}
QStringList fallbackFaces(const char *script)
{
    QStringList files;
    for (const char *weight : { "Regular", "Bold" })
        files << QStringLiteral("noto/NotoSans%1-%2.ttf")
                     .arg(QLatin1String(script), QLatin1String(weight));
    return files;
}

std::future<QHash<QString, QString>> &configuration()
{
    static std::future<QHash<QString, QString>> reading;
    return reading;
}

QStringList shippedFaces()
{
    QStringList files = headingFaces() + bodyFaces() + iconFaces();
    for (const char *script : indianScripts)
        files += fallbackFaces(script);
    return files;
}

#ifndef TOLVEX_READS_FONTCONFIG
// `folder` when every shipped face is a file in it, else nothing.
QString wholeFacesFolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    for (const QString &face : shippedFaces()) {
        if (!QFileInfo(QDir(folder).filePath(face)).isFile())
            return {};
    }
    return folder;
}
#endif

#ifdef TOLVEX_READS_FONTCONFIG
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The shipped faces fontconfig took from `folder`, by path under it, with their families; empty
// unless it took every one of them.
QHash<QString, QString> facesRead(
    FcConfig *config, const QString &folder, const QStringList &expected)
{
    QHash<QString, QString> byPath;
    if (FcFontSet *set = FcConfigGetFonts(config, FcSetApplication)) {
        QHash<QString, QString> byFile;
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *file = nullptr;
            FcChar8 *family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch
                && FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                byFile.insert(QFile::decodeName(reinterpret_cast<const char *>(file)),
                    QString::fromUtf8(reinterpret_cast<const char *>(family)));
        }
        for (const QString &face : expected) {
            const QString family = byFile.value(QDir(folder).filePath(face));
            if (family.isEmpty())
                return {};
            byPath.insert(face, family);
        }
    }
    return byPath;
}

// The system's configuration as fontconfig would read it on first use, less the system's copies
// of the families shipped here. With both present, Qt draws whichever copy it lists last, which
// on a desktop with the Material Icons package was the system's WOFF2 file: decoded on the first
// icon, at a cost of several milliseconds, and a face other than the shipped one.
// With every shipped face as a file in `folder`, they join it from there (as fontconfig's
// application faces, read from its cache after the first start), and the result says which
// family each one has. Else, and where fontconfig took fewer than all of them, the configuration
// leaves the folder out and load() reads the faces from the resources.
QHash<QString, QString> readConfiguration(const QString &folder)
{
    const QStringList shippedFiles = shippedFaces();
    bool useFolder = !folder.isEmpty();
    for (const QString &face : shippedFiles)
        useFolder = useFolder && QFileInfo(QDir(folder).filePath(face)).isFile();
    for (;; useFolder = false) {
        QByteArray rule = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                          "<fontconfig><selectfont><rejectfont>";
        QList<QByteArray> shipped { "Outfit", "Inter", "Material Icons" };
        for (const char *script : indianScripts)
            shipped << QByteArray("Noto Sans ") + script;
        for (const QByteArray &family : shipped)
            rule += "<pattern><patelt name=\"family\"><string>" + family
                + "</string></patelt></pattern>";
        rule += "</rejectfont>";
        // The shipped files themselves are kept, by their exact paths.
        if (useFolder) {
            rule += "<acceptfont>";
            for (const QString &face : shippedFiles)
                rule += "<pattern><patelt name=\"file\"><string>"
                    + escaped(QDir(folder).filePath(face)) + "</string></patelt></pattern>";
            rule += "</acceptfont>";
        }
        rule += "</selectfont></fontconfig>";

        FcConfig *config = FcInitLoadConfig();
        if (!config)
            return {};
        FcConfigParseAndLoadFromMemory(
            config, reinterpret_cast<const FcChar8 *>(rule.constData()), FcTrue);
        QHash<QString, QString> faces;
        bool built = FcConfigBuildFonts(config);
        if (built && useFolder) {
            const QByteArray path = QFile::encodeName(folder);
            if (FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8 *>(path.constData())))
                faces = facesRead(config, folder, shippedFiles);
            if (faces.isEmpty()) {
                FcConfigDestroy(config);
                continue;
            }
        }
        // The current configuration keeps its own reference.
        if (built)
            FcConfigSetCurrent(config);
        FcConfigDestroy(config);
        return faces;
    }
}

// The folder of the shipped faces beside the running program, where the build puts them.
QString facesBesideProgram()
{
#ifdef TOLVEX_FACES_FOLDER_NAME
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!program.isEmpty())
        return QFileInfo(program).dir().filePath(QStringLiteral(TOLVEX_FACES_FOLDER_NAME));
#endif
    return {};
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

QStringList loadFallbackFaces(bool &ok)
{
    QStringList families;
    for (const char *script : indianScripts) {
        const QString family = loadFamily(fallbackFaces(script), ok);
        if (!family.isEmpty() && !families.contains(family))
            families << family;
    }
    return families;
}
} // namespace

void AppFonts::prepare()
{
#ifdef TOLVEX_READS_FONTCONFIG
    prepare(facesBesideProgram());
#endif
}

void AppFonts::prepare(const QString &facesFolder)
{
#ifdef TOLVEX_READS_FONTCONFIG
    if (!families().loaded && !configuration().valid())
        configuration() = std::async(std::launch::async, readConfiguration, facesFolder);
#else
    Families &f = families();
    if (!f.loaded) {
        f.facesFiles = wholeFacesFolder(facesFolder);
        f.facesFilesChosen = true;
    }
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
        f.folderFaces = configuration().get();
#if !defined(TOLVEX_READS_FONTCONFIG) && defined(TOLVEX_FACES_FOLDER_NAME)
    // The program's folder is known once the application object is.
    if (!f.facesFilesChosen && QCoreApplication::instance())
        f.facesFiles = wholeFacesFolder(QDir(QCoreApplication::applicationDirPath())
                                            .filePath(QStringLiteral(TOLVEX_FACES_FOLDER_NAME)));
#endif
    AppResources::init();
    f.loaded = true;
    QStringList loaded;
    if (const QString name = loadFamily(headingFaces(), f.ok); !name.isEmpty()) {
        f.heading = name;
        loaded << name;
    }
    if (const QString name = loadFamily(bodyFaces(), f.ok); !name.isEmpty()) {
        f.body = name;
        loaded << name;
    }
    if (const QString name = loadFamily(iconFaces(), f.ok); !name.isEmpty()) {
        f.icon = name;
        loaded << name;
    }
    // The faces the font database took, by the names it gives them: a platform that cannot read
    // one of the files shows here (and in the warning above) rather than only on screen.
    qInfo().noquote() << "[AppFonts] Loaded"
                      << loaded.join(QStringLiteral(", "))
            + (f.folderFaces.isEmpty() && f.facesFiles.isEmpty()
                    ? QString()
                    : QStringLiteral(" from the faces' folder"));
    // Faces read from the folder are in the font database already: their place behind the
    // text faces costs nothing, so it is not put off.
    if (!f.fallbacksDeferred || !f.folderFaces.isEmpty())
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
    f.fallbacks = loadFallbackFaces(f.ok);
    qInfo().noquote() << "[AppFonts] Loaded" << f.fallbacks.join(QStringLiteral(", "));
    previousHandler = qInstallMessageHandler(quietFallbackProbes);
    // Then each text face itself: a run of an Indian script is drawn in that script's face, and
    // its punctuation and signs that face lacks ("•" between a name and a unit) would otherwise
    // come from whatever the system has, a box where it has nothing (Windows under Wine).
    QFont::insertSubstitutions(f.heading, f.fallbacks + QStringList { f.heading });
    QFont::insertSubstitutions(f.body, f.fallbacks + QStringList { f.body });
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
