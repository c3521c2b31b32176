#pragma once

#include <QString>
#include <QStringList>

// Loads the shipped typefaces once and remembers the family names that loading reported.
class AppFonts
{
public:
    // Starts reading the system's font configuration on a thread of its own, so that it overlaps
    // the start of the window system; load() waits for it. Call it first in main, before anything
    // can ask for a font. The system's own copies of the shipped families are left out of that
    // configuration, so the shipped faces are the ones drawn.
    // Where the build put the shipped faces beside the program as files too, fontconfig reads
    // them from there (from its cache, after the first start) instead of load() reading each
    // from the resources. Without fontconfig (Windows), load() adds them from those files by path.
    static void prepare();
    // The same with the faces' folder given: a folder lacking any of them is left out.
    static void prepare(const QString &facesFolder);
    // Safe to call more than once; returns false when a font file could not be loaded.
    static bool load();
    // Leaves the faces for the Indian scripts out of load() until loadFallbacks(): for a first
    // frame that draws no text of the user's (the sign-in page). Until then a letter the text
    // faces lack is drawn from a system face, so loadFallbacks() must run before anything can
    // show such text.
    static void deferFallbacks();
    // The faces for the Indian scripts and their place behind the text faces; load() calls it
    // unless they were deferred, and calling it first loads everything.
    static bool loadFallbacks();

    static QString headingFamily(); // Outfit: headings and figures
    static QString bodyFamily(); // Inter: body text and labels
    static QString iconFamily(); // Material Icons, by codepoint
    // Faces for scripts the text faces lack (Devanagari and the other Indian scripts), tried in
    // this order after the heading and body faces.
    static QStringList fallbackFamilies();
};
