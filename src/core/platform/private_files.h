#pragma once

#include <QFileDevice>
#include <QString>

class QFile;

// Files and folders that only this operating-system account may open: folders 0700, files 0600,
// created so from the start rather than narrowed after others could already open them. On
// Windows Qt turns the same bits into an access control list when it creates the file or folder,
// so new ones are owner-only there too. Reading the bits back shows nothing there (Qt derives
// them from the read-only flag unless NTFS lookups are switched on), so othersMayOpen answers
// false and an existing file or folder is never narrowed on Windows.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions fileMode = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
inline constexpr QFileDevice::Permissions folderMode
    = fileMode | QFileDevice::ExeOwner | QFileDevice::ExeUser;

// Creates the missing folders of `path` owner-only; a folder that is there already is left as it
// is (it may be the user's own, such as Documents). False when the folder is not there afterwards.
bool makeFolder(const QString &path);
// makeFolder, then narrows `path` itself when others may enter it: for the application's own
// folders, which an earlier version may have made open.
bool ensureOwnFolder(const QString &path);
// Creates `path` empty and owner-only when it is missing, narrows it when others may open it.
// False when the file cannot be made or narrowed.
bool ensureFile(const QString &path);
// Opens a file that must not exist yet, owner-only from its creation.
bool createNew(QFile &file, QIODevice::OpenMode mode = QIODevice::WriteOnly);
// Copies `source` to `target`, which must not exist yet, owner-only whatever the source's mode.
// The copy appears under its name only when complete. False (and no target) on failure.
bool copyFile(const QString &source, const QString &target, QString *error = nullptr);
// True when the group or others may read, write or enter `path`.
bool othersMayOpen(const QString &path);

} // namespace PrivateFiles
