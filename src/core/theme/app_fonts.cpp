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
#include <QResource>
#include <QStringList>

namespace {
struct Families
{
    bool loaded = false;
    bool ok = true;
    QString heading = QStringLiteral("Outfit");
    QString body = QStringLiteral("Inter");
    // Material Icons under a name of its own, so that no copy of the system's is drawn instead
    // (scripts/name_icon_face.py).
    QString icon = QStringLiteral("Tolvex Material Icons");
    QStringList fallbacks;
    // The folder the faces are added from by path, empty where they come from the resources. A
    // face added from memory on Windows is drawn by DirectWrite through GDI's realisation of it,
    // and under Wine that reading fails once GDI has let the realisation go: the face has no
    // glyphs then, and its text falls back to a system face (a serif one there). A face added
    // from a file is read from the file.
    QString facesFiles;
    bool facesFilesChosen = false;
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

// The family of the faces in `files` (paths under the fonts folder), added from the faces' folder
// where there is one, else from the resources.
QString loadFamily(const QStringList &files, bool &ok)
{
    QString family;
    for (const QString &file : files) {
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

QStringList shippedFaces()
{
    QStringList files = headingFaces() + bodyFaces() + iconFaces();
    for (const char *script : indianScripts)
        files += fallbackFaces(script);
    return files;
}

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

void AppFonts::setFacesFolder(const QString &folder)
{
    Families &f = families();
    if (!f.loaded) {
        f.facesFiles = wholeFacesFolder(folder);
        f.facesFilesChosen = true;
    }
}

bool AppFonts::load()
{
    Families &f = families();
    if (f.loaded)
        return f.ok;
#ifdef TOLVEX_FACES_FOLDER_NAME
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
            + (f.facesFiles.isEmpty() ? QString() : QStringLiteral(" from the faces' folder"));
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
