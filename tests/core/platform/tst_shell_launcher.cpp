/*
 * Checks that an installer file is judged by its first bytes and not by its name alone. Each row
 * writes its content under the given name, asks beginsAsItsKind(), and for a refused file also
 * checks that openFile() reports notAProgram.
 */
#include "core/platform/shell_launcher.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>

class TestShellLauncher : public QObject
{
    Q_OBJECT

private slots:
    void installersMustBeginAsTheirKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        // "MZ", its header up to the offset of the "PE" header at 0x3C, and that header.
        QByteArray program("MZ");
        // 2 + 0x3A bytes bring the text to 0x3C, where the four-byte offset goes, lowest byte
        // first. Its value 0x40 is the very next position, so what is appended there is read as
        // the "PE" header.
        program.append(0x3A, '\0');
        program.append(QByteArray("\x40\0\0\0", 4));
        const QByteArray programHeader = program;
        program.append(QByteArray("PE\0\0", 4)).append(64, '\x11');
        QByteArray pointsPastTheEnd = programHeader;
        // Changes the offset bytes to 40 7F 00 00, that is 0x7F40 or 32,576, in a file of 66
        // bytes. The check must not read past the end.
        pointsPastTheEnd[0x3D] = '\x7F';
        // Eight signature bytes and the five of " rest". The length is given because the bytes are
        // raw data, not text.
        const QByteArray msi("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 13);
        QTest::newRow("a program") << "setup.exe" << program << true;
        QTest::newRow("a program named in capitals") << "SETUP.EXE" << program << true;
        QTest::newRow("MZ and then anything")
            << "setup.exe" << (programHeader + QByteArray(64, '\x11')) << false;
        QTest::newRow("a header pointing past the end")
            << "setup.exe" << (pointsPastTheEnd + "PE") << false;
        QTest::newRow("a web page named .exe")
            << "setup.exe" << QByteArray("<!DOCTYPE html><html>") << false;
        QTest::newRow("two bytes") << "setup.exe" << QByteArray("MZ") << false;
        QTest::newRow("an installer database") << "setup.msi" << msi << true;
        // The extension decides which beginning is expected, so a sound program is still refused
        // under the wrong one.
        QTest::newRow("a program named .msi") << "setup.msi" << program << false;
        QTest::newRow("another kind is not looked at")
            << "package.zip" << QByteArray("anything") << true;
    }
    void installersMustBeginAsTheirKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        // Closed first, so that the content is on disk before it is read back by path.
        file.close();
        QCOMPARE(SystemShellLauncher::beginsAsItsKind(path), accepted);
        // Refused before any shell is asked: nothing is started for a refused file.
        if (!accepted) {
            SystemShellLauncher launcher;
            QCOMPARE(launcher.openFile(path).outcome, ShellLaunchResult::Outcome::notAProgram);
        }
    }
};

TOLVEX_TEST_MAIN(TestShellLauncher)
#include "tst_shell_launcher.moc"
