#pragma once

#include <QtGlobal>

// Where a database file stood at one moment: it differs after any row written through our
// connection (counted by SQLite, statements run by triggers and rolled back ones included),
// after any change of the schema, and after any commit by another connection to the file. Equal
// stamps mean nothing was written in between, so a list read at the first is still what the file
// holds at the second. A connection opened again, for the same file or another, never repeats an
// earlier connection's stamps.
struct DatabaseStamp
{
    quint64 connection = 0; // one number per connection opened in this process
    qint64 changes = 0; // rows changed through this connection since it opened
    qint64 dataVersion = 0; // PRAGMA data_version: moves with other connections' commits
    qint64 schemaVersion = 0; // PRAGMA schema_version: moves with every change of a table

    bool operator==(const DatabaseStamp &) const = default;
};
