// A stand-in for a repair program in the launcher's tests. It writes the marker file
// "started-<process id>" beside its own file, holding its current folder and the number of its
// arguments (one per line), and ends. The marker is written under another name and renamed, so
// a test never reads half of it. Built with STANDIN_WITH_ENGINE, it counts its arguments
// through a library of its own (StandInEngine.h), which the loader must find beside it.
#ifdef STANDIN_WITH_ENGINE
#include "StandInEngine.h"
#endif

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

int main(int argc, char **)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    const std::string selfPath(self, static_cast<size_t>(length));
    const std::string folder = selfPath.substr(0, selfPath.rfind('/'));

    char currentFolder[PATH_MAX];
    if (!::getcwd(currentFolder, sizeof currentFolder))
        return 1;

    const std::string marker = folder + "/started-" + std::to_string(::getpid());
    const std::string partial = marker + ".partial";
    std::FILE *file = std::fopen(partial.c_str(), "w");
    if (!file)
        return 1;
#ifdef STANDIN_WITH_ENGINE
    const int arguments = StandInArgumentCount(argc);
#else
    const int arguments = argc - 1;
#endif
    const bool written = std::fprintf(file, "%s\n%d\n", currentFolder, arguments) > 0;
    if (std::fclose(file) != 0 || !written)
        return 1;
    return std::rename(partial.c_str(), marker.c_str()) == 0 ? 0 : 1;
}
