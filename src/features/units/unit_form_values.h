#pragma once

#include <QString>

// How the unit form reads what was typed and writes what is stored, so that a form saved
// untouched stores exactly what it was opened with.
namespace UnitFormValues {

// The whole number of the trimmed text, or `fallback` ("2.5" and words are not one).
int wholeNumber(const QString &text, int fallback);
// An amount or an area as typed: every "," removed, then trimmed ("1,200" is 1200); `fallback`
// when that is not a finite number.
double decimal(const QString &text, double fallback);

} // namespace UnitFormValues
