#pragma once

#include <QString>

// User text on its way into a document or a spreadsheet.
namespace ExportText {

// Bidirectional controls (embeddings, overrides, isolates and the direction marks) are removed,
// so that no record's text can reorder what follows it; NUL and the other control characters
// but tab, line feed and carriage return are dropped. Everything else is kept as it is.
QString neutralise(const QString &text);

} // namespace ExportText
