#pragma once

#include <QString>

// How the system shell answered a request to open a file.
struct ShellLaunchResult
{
    enum class Outcome {
        opened, // handed over; the opening application runs on its own
        notFound, // the file is not there
        noApplication, // nothing on the system opens this kind of file
        permissionDenied, // the system refused to open it
        notAProgram, // an installer that is no program the system can start
        failed, // any other error of the shell (see detail)
    };

    Outcome outcome = Outcome::failed;
    QString detail {}; // the shell's own words, when it gave any

    bool isOpened() const { return outcome == Outcome::opened; }
};

// Opens a file (an installer, a saved document) with the system's shell, detached from us.
class ShellLauncher
{
public:
    virtual ~ShellLauncher() = default;
    virtual ShellLaunchResult openFile(const QString &path) = 0;
};

// Windows: ShellExecuteEx. Elsewhere: the desktop's opener (xdg-open, open). A file named as a
// Windows program or installer package (.exe, .msi) that does not begin as one is refused
// before it reaches the shell.
class SystemShellLauncher final : public ShellLauncher
{
public:
    ShellLaunchResult openFile(const QString &path) override;

    // False for a .exe without the headers of a Windows program ("MZ", then "PE") and a .msi
    // without the signature of an installer database; true for any other file.
    static bool beginsAsItsKind(const QString &path);
};
