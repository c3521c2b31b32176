/*
 * Checks the permission bits that PrivateFiles leaves on files and folders, and that the
 * preferences file gets the same treatment. Each test works in a home folder of its own, made in
 * init() and dropped in cleanup(). The mask set once in initTestCase() makes ordinary files and
 * folders readable by others, so a mode of 600 or 700 can only come from the code under test.
 */
#include "core/platform/preferences.h"
#include "core/platform/private_files.h"
#include "support/file_modes.h"
#include "support/isolated_home.h"
#include "support/core_test_main.h"

#include <QDir>
#include <QFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using TestSupport::modeOf;

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::IsolatedHome> _home;

    QString _path(const QString &name) const { return _home->filePath(name); }

    // Makes a file the ordinary way, as a contrast to PrivateFiles. A failed check in here returns
    // from this helper only, not from the calling test, though the test is still marked as failed.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        // A skip in initTestCase() skips the other tests of the class as well.
        QSKIP("the mode bits are not the access rules on Windows");
#else
        // The usual mask: a file made without a mode of its own would be readable by others.
        ::umask(022);
#endif
    }

    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
    }
    void cleanup()
    {
        _home.reset();
    }

    void newFileIsOwnerOnlyBeforeAnythingIsWritten()
    {
        QFile file(_path("new.key"));
        QVERIFY(PrivateFiles::createNew(file));
        // Read while the file is still empty: narrowing it after the first write would leave a
        // moment in which others could open it.
        QCOMPARE(modeOf(file.fileName()), "600");
        file.close();
        QVERIFY(!PrivateFiles::createNew(file)); // it exists now
    }

    void ensureFileMakesOrNarrows()
    {
        QVERIFY(PrivateFiles::ensureFile(_path("made.db")));
        QCOMPARE(modeOf(_path("made.db")), "600");
        write(_path("open.db"), "data");
        // The mask 022 takes the write bits of group and others from 666, which leaves 644. This
        // proves the file was open before ensureFile() narrows it.
        QCOMPARE(modeOf(_path("open.db")), "644");
        QVERIFY(PrivateFiles::ensureFile(_path("open.db")));
        QCOMPARE(modeOf(_path("open.db")), "600");
        QFile kept(_path("open.db"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), "data");
        // ensureFile() does not make missing folders; it reports failure.
        QVERIFY(!PrivateFiles::ensureFile(_path("missing/folder/x.db")));
    }

    void foldersAreMadeOwnerOnlyOnTheWay()
    {
        QVERIFY(PrivateFiles::makeFolder(_path("a/b/c")));
        for (const char *folder : { "a", "a/b", "a/b/c" })
            QCOMPARE(modeOf(_path(folder)), "700");

        // Folders made by Qt under the mask get 777 less 022, that is 755.
        QVERIFY(QDir().mkpath(_path("shared/own")));
        QCOMPARE(modeOf(_path("shared/own")), "755");
        QVERIFY(PrivateFiles::makeFolder(_path("shared/own/new")));
        QCOMPARE(modeOf(_path("shared/own")), "755"); // not ours to narrow
        QCOMPARE(modeOf(_path("shared/own/new")), "700");
        // Unlike makeFolder(), this narrows a folder that already exists, but only the one named:
        // its parent stays at 755.
        QVERIFY(PrivateFiles::ensureOwnFolder(_path("shared/own")));
        QCOMPARE(modeOf(_path("shared/own")), "700");
        QCOMPARE(modeOf(_path("shared")), "755");

        write(_path("plain-file"), "x");
        QVERIFY(!PrivateFiles::makeFolder(_path("plain-file")));
    }

    void copyIsOwnerOnlyAndWhole()
    {
        // 3 << 20 is 3,145,728 bytes, and the three of "end" make 3,145,731. The ending differs
        // from the filler, so a copy cut short or missing its last piece is noticed.
        write(_path("source.db"), QByteArray(3 << 20, 'x') + "end");
        QVERIFY(PrivateFiles::copyFile(_path("source.db"), _path("copy.db")));
        QCOMPARE(modeOf(_path("copy.db")), "600");
        QFile copy(_path("copy.db"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.size(), (3 << 20) + 3);
        QVERIFY(copy.readAll().endsWith("end"));

        QString error;
        write(_path("taken.db"), "keep");
        // An existing target is refused, not overwritten, and its content must survive the
        // attempt.
        QVERIFY(!PrivateFiles::copyFile(_path("source.db"), _path("taken.db"), &error));
        QVERIFY(!error.isEmpty());
        QFile taken(_path("taken.db"));
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), "keep");
        QVERIFY(!PrivateFiles::copyFile(_path("none.db"), _path("other.db"), &error));
        QVERIFY(!QFileInfo::exists(_path("other.db")));
        // Neither the finished copy nor the two refused ones may leave a partly written file
        // behind.
        QCOMPARE(QDir(_home->path()).entryList({ "*.copying" }), QStringList());
    }

    void preferencesFileIsOwnerOnly()
    {
        const QString file = _path("config/TolvexIvrel/TolvexIvrel.ini");
        {
            // The inner block destroys the object before the modes are read, so they are those of
            // the file as it is left on disk.
            IniPreferences preferences(file);
            preferences.setString(QStringLiteral("user_cache"), QStringLiteral("{\"phone\":1}"));
            preferences.setInt(QStringLiteral("count"), 2);
        }
        QCOMPARE(modeOf(_path("config")), "700");
        QCOMPARE(modeOf(_path("config/TolvexIvrel")), "700");
        QCOMPARE(modeOf(file), "600");
        IniPreferences again(file);
        QCOMPARE(again.getInt(QStringLiteral("count")), std::optional<qint64>(2));
    }
};

TOLVEX_CORE_TEST_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
