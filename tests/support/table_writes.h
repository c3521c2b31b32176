#pragma once

#include "core/database/connection/table_changes.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <vector>

namespace TestSupport {

// Tells of a write to `tables` as the database worker does after a job (for models over the
// in-memory repositories, which have no worker), and returns once it has been delivered: the
// models reading those tables have started their reloads then.
inline void tellWritten(const QStringList &tables)
{
    QSignalSpy delivered(&TableChanges::instance(), &TableChanges::changed);
    TableChanges::record(std::vector<QString>(tables.cbegin(), tables.cend()));
    QVERIFY(delivered.wait(5000));
}

} // namespace TestSupport
