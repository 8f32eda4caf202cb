/*
 * Start-up helpers shared by the programs, and their application object. ReopenStandardDescriptors
 * and RaiseDescriptorLimit change only process state. TApplication's constructor records argv
 * through ArgumentsFromArgv, and CommandLineArguments returns that list until the object is
 * destroyed; ParseCommandLine reads such a list. notify catches what event delivery throws and
 * shows it in an error box.
 */
#include "frontend_common/platform/ProgramStart.h"

#include "frontend_common/NativePath.h"
#include "frontend_common/platform/Dialogs.h"

#include <QWidget>

#include <cerrno>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

namespace ProgramStart {

void ReopenStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        // F_GETFD fails with EBADF only for a closed descriptor; open descriptors and other
        // failures are left alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is the closed one, since those below it are open by now.
        const int opened = ::open("/dev/null", O_RDWR);
        // When open fails the descriptor stays closed; when it already returned fd there is
        // nothing to move.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

rlim_t RaiseDescriptorLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    // When the limits are equal there is nothing to raise; a refused setrlimit returns the old
    // soft limit, and a failed getrlimit returns 0.
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            return raised.rlim_cur;
    }
    return limit.rlim_cur;
}

CommandLine ParseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    line.hasParameters = arguments.size() > 1;
    bool haveFile = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &parameter = arguments[i];
        // "-e" and "/O" are switches, and so is "/x", whose letter is then ignored; "/ab" and "/"
        // are file arguments.
        const bool isSwitch = parameter.size() == 2 &&
                              (parameter[0] == QLatin1Char('-') || parameter[0] == QLatin1Char('/')) &&
                              parameter[1].isLetter();
        if (isSwitch) {
            const QChar letter = parameter[1].toUpper();
            if (letter == QLatin1Char('E'))
                line.exitAfterRepair = true;
            else if (letter == QLatin1Char('O'))
                line.openFixed = true;
            continue;
        }
        // Empty parameters and any file argument after the first are ignored: ["prog", "/o",
        // "a.mdb", "b.mdb"] gives openFixed and the file "a.mdb".
        if (!haveFile && !parameter.isEmpty()) {
            line.file = parameter;
            haveFile = true;
        }
    }
    return line;
}

namespace {

// The command line TApplication received; empty while there is none.
QStringList &ReceivedArguments()
{
    static QStringList arguments;
    return arguments;
}

} // namespace

QStringList ArgumentsFromArgv(int argc, const char *const *argv)
{
    QStringList arguments;
    // Stops at the first null pointer even when argc counts further.
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
        arguments << KestroUtils::PathFromNative(argv[i]);
    return arguments;
}

QStringList CommandLineArguments()
{
    // The list is empty before a TApplication exists and after it is destroyed, and then Qt's list
    // is used.
    return ReceivedArguments().isEmpty() ? QCoreApplication::arguments() : ReceivedArguments();
}

} // namespace ProgramStart

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // QApplication has taken its own options out of argv by now; what is left is the program's.
    ProgramStart::ReceivedArguments() = ProgramStart::ArgumentsFromArgv(argc, argv);
}

TApplication::~TApplication() { ProgramStart::ReceivedArguments().clear(); }

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        Dialogs::Error(activeWindow(), QString::fromUtf8(error.what()));
    } catch (...) {
        Dialogs::Error(activeWindow(), QStringLiteral("Unknown exception."));
    }
    // Reached only after an exception, so the event counts as not handled.
    return false;
}
