#pragma once

#include <QString>
#include <QStringList>

// Loads the shipped typefaces once and remembers the family names that loading reported.
class AppFonts
{
public:
    // The folder the faces are added from by path, instead of the one beside the program; for
    // tests. Call it before load().
    static void setFacesFolder(const QString &folder);
    // Safe to call more than once; returns false when a font file could not be loaded. The text
    // faces, the icon face and, behind the text faces, the faces for the Indian scripts.
    static bool load();

    static QString headingFamily(); // Outfit: headings and figures
    static QString bodyFamily(); // Inter: body text and labels
    static QString iconFamily(); // Material Icons (as "Tolvex Material Icons"), by codepoint
    // Faces for scripts the text faces lack (Devanagari and the other Indian scripts), tried in
    // this order after the heading and body faces.
    static QStringList fallbackFamilies();
};
