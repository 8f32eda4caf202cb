// HVN, the DBF repair program: the program block. Creating the main window loads the settings
// and, when the command line names a table, runs its repair at once; the switch "E" then ends
// the program with the repair's exit status (0 success, 1 failure, 2 stopped).
#include "dbf_repair/MainFrm.h"
#include "dbf_repair/SearchFrm.h"
#include "frontend_common/platform/ProgramStart.h"

int main(int argc, char **argv)
{
    ProgramStart::ReopenStandardDescriptors();
    ProgramStart::RaiseDescriptorLimit();
    TApplication application(argc, argv);
    // The application keeps no title of its own; the window sets its caption.
    TMainForm mainForm(ProgramStart::CommandLineArguments());
    // Owned by the main window, shown modally by its search buttons.
    mainForm.SetSearchForm(new TSearchForm(&mainForm));

    if (const std::optional<int> status = mainForm.CommandLineExitStatus())
        return *status; // the message loop would end at once; the settings are saved on the way out
    if (mainForm.WindowClosed())
        return 0;       // closed while the command-line repair ran
    mainForm.show();
    return application.exec();
}
