// Sondrake, the suite's launcher: the program block. It has no command line and no settings;
// the window starts the repair programs from the launcher's own folder.
#include "frontend_common/platform/ProgramStart.h"
#include "launcher/MainFrm.h"
#include "launcher/SpecConsts.h"

int main(int argc, char **argv)
{
    ProgramStart::ReopenStandardDescriptors();
    TApplication application(argc, argv);
    QCoreApplication::setApplicationName(SpecConsts::STitle);
    TMainForm mainForm;
    mainForm.show();
    return application.exec();
}
