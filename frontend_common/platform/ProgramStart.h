// What every program of the suite does before and around its window.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace ProgramStart {

// Descriptors 0-2 that are closed at start-up are reopened on /dev/null, so no file the
// program opens gets descriptor 0 (which the DBF engine reads as "no handle").
void ReopenStandardDescriptors();

// Raises the soft limit of open descriptors (RLIMIT_NOFILE) to the hard limit and returns the
// soft limit in effect afterwards. A usual desktop session starts programs with a soft limit
// of 1024 under a hard limit many times larger; an Access repair keeps its report file, the
// engine's source and its work databases open at once, and the programs wait on descriptors
// with poll, never select, so a descriptor past 1023 is no harm.
rlim_t RaiseDescriptorLimit();

// The command line of a repair program. Linux paths begin with '/', so a switch is a parameter
// of exactly two characters, '-' or '/' followed by a letter (any case); every other parameter
// is a file argument, and the first one is the file.
struct CommandLine {
    bool hasParameters = false;  // at least one parameter after the program name
    QString file;                // the first file argument, "" when there is none
    bool openFixed = false;      // switch O
    bool exitAfterRepair = false; // switch E
};
CommandLine ParseCommandLine(const QStringList &arguments); // arguments()[0] is the program

// The parameters of main() as paths (KestroUtils::PathFromNative): a file argument whose name
// is not UTF-8 keeps its bytes, where QCoreApplication::arguments() turns them into U+FFFD.
QStringList ArgumentsFromArgv(int argc, const char *const *argv);
// The program's command line, as TApplication received it (after Qt took its own options
// out); QCoreApplication::arguments() when no TApplication was made.
QStringList CommandLineArguments();

// Exit status of a program ended by the E switch.
enum ExitStatus { kRepairSucceeded = 0, kRepairFailed = 1, kRepairStopped = 2 };

} // namespace ProgramStart

// The application object of the programs: an exception that escapes an event handler is shown
// in a box captioned "Error" with its text, and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;
};
