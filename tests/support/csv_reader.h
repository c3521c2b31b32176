/*
 * Hands CSV bytes to a Python process and takes the rows back as JSON, so cells with commas,
 * quotes or line breaks arrive whole.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

namespace TestSupport {

// Parses CSV bytes with Python's csv module, a standard reader we did not write.
inline QList<QStringList> parseCsvWithStandardReader(const QByteArray &csv)
{
    QProcess p;
    // newline='' keeps line breaks inside quoted cells as they were written.
    p.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import csv,io,json,sys\n"
                           "data=sys.stdin.buffer.read().decode('utf-8')\n"
                           "print(json.dumps(list(csv.reader(io.StringIO(data, newline='')))))") });
    p.waitForStarted();
    p.write(csv);
    // The script reads to the end of its input, so without this it would never answer.
    p.closeWriteChannel();
    p.waitForFinished();
    QList<QStringList> rows;
    for (const auto &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const auto &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

} // namespace TestSupport
