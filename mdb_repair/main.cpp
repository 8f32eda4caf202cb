// MRV, the Access repair program: the program block. Creating the main window loads the settings
// and, when the command line names a database, runs its repair at once; the switch "E" then
// ends the program with the repair's exit status (0 success, 1 failure, 2 stopped).
//
// The private folder of the report files goes on every way out: the main window removes it
// when it frees its tables (after each single repair and when it is destroyed), its static
// owner at a normal exit, its terminate handler when an exception nobody catches ends the
// program, and SIGINT, SIGTERM and SIGHUP end the program through the window's own close
// (status 128 + the signal's number) so that all of this still runs. What a run that died
// left (its folder, the engine's work folders) is swept at the start.
#include "frontend_common/platform/ProgramStart.h"
#include "mdb_repair/MainFrm.h"
#include "mdb_repair/platform/PrivateTempFolder.h"
#include "mdb_repair/platform/TerminationSignals.h"

#include <optional>

namespace {

int RunProgram()
{
    // The application keeps no title of its own; the window sets its caption.
    TMainForm mainForm(ProgramStart::CommandLineArguments());
    if (TerminationSignals::Received() != 0)
        return TerminationSignals::ExitStatus(); // asked to end during a command-line repair
    if (const std::optional<int> status = mainForm.CommandLineExitStatus())
        return *status; // the message loop would end at once; the settings are saved on the way out
    if (mainForm.WindowClosed())
        return 0;       // closed while the command-line repair ran
    mainForm.show();
    const int status = QApplication::exec();
    return TerminationSignals::Received() != 0 ? TerminationSignals::ExitStatus() : status;
}

} // namespace

int main(int argc, char **argv)
{
    ProgramStart::ReopenStandardDescriptors();
    ProgramStart::RaiseDescriptorLimit();
    TApplication application(argc, argv);
    TerminationSignals::Install();
    PrivateTempFolder::RemoveStale();
    return RunProgram();
}
