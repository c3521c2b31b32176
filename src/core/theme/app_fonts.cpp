#include "core/theme/app_fonts.h"

#include "core/app_resources.h"

#include <QDebug>
#include <QFontDatabase>
#include <QStringList>

namespace {
struct Families
{
    bool loaded = false;
    bool ok = true;
    QString heading = QStringLiteral("Outfit");
    QString body = QStringLiteral("Inter");
    QString icon = QStringLiteral("Material Icons");
};

Families &families()
{
    static Families f;
    return f;
}

QString loadFamily(const QStringList &files, bool &ok)
{
    QString family;
    for (const QString &file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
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
} // namespace

bool AppFonts::load()
{
    Families &f = families();
    if (f.loaded)
        return f.ok;
    AppResources::init();
    f.loaded = true;
    const QString prefix = QStringLiteral(":/assets/fonts/");
    // One file per weight with the latin and latin-ext subsets joined
    // (scripts/merge_font_subsets.py): Qt keeps only one file of a family, weight and style.
    QStringList outfit, inter;
    for (const char *weight : {"600", "700"})
        outfit << prefix + QStringLiteral("outfit/outfit-%1-normal.woff2").arg(QLatin1String(weight));
    for (const char *weight : {"400", "500", "600"})
        inter << prefix + QStringLiteral("inter/inter-%1-normal.woff2").arg(QLatin1String(weight));
    if (const QString name = loadFamily(outfit, f.ok); !name.isEmpty())
        f.heading = name;
    if (const QString name = loadFamily(inter, f.ok); !name.isEmpty())
        f.body = name;
    if (const QString name = loadFamily({prefix + QStringLiteral("material-icons/MaterialIcons-Regular.ttf")}, f.ok);
        !name.isEmpty())
        f.icon = name;
    return f.ok;
}

QString AppFonts::headingFamily() { return families().heading; }
QString AppFonts::bodyFamily() { return families().body; }
QString AppFonts::iconFamily() { return families().icon; }
