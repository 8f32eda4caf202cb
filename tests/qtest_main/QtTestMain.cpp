// The main of an area's Qt Test program (suite_add_qtests in tests/CMakeLists.txt):
//
//   <area>_tests NAME [Qt Test options and test functions]
//
// runs the test class of <area>/NAME.cpp as that file's own program would run it, with the
// rest of the command line; CTest starts it once per class. A program a test starts again from
// itself without arguments (QCoreApplication::applicationFilePath()) runs the same class: the
// class is handed down in the environment.
#include "QtTestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace qtestmain {
namespace {

// The variable that hands the running class down to programs started from it.
constexpr const char *kClassVariable = "SUITE_QTEST_CLASS";

std::map<std::string, RunTestClass> &Classes()
{
    static std::map<std::string, RunTestClass> classes;
    return classes;
}

// "DialogsTest" for ".../frontend_common/DialogsTest.cpp".
std::string NameOfSource(const std::string &path)
{
    const std::string file = path.substr(path.find_last_of('/') + 1);
    return file.substr(0, file.find('.'));
}

int Usage(const char *program)
{
    std::fprintf(stderr, "usage: %s NAME [Qt Test options and test functions]\nNAME is one of:\n", program);
    for (const auto &entry : Classes())
        std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}

} // namespace

bool Register(const char *sourceFile, RunTestClass run)
{
    return Classes().emplace(NameOfSource(sourceFile), run).second;
}

} // namespace qtestmain

int main(int argc, char **argv)
{
    using qtestmain::Classes;
    std::string name;
    int rest = 1;
    if (argc > 1 && Classes().count(argv[1]) != 0) {
        name = argv[1];
        rest = 2;
    } else if (const char *inherited = std::getenv(qtestmain::kClassVariable);
               inherited != nullptr && Classes().count(inherited) != 0) {
        name = inherited;
    } else {
        return qtestmain::Usage(argv[0]);
    }
    ::setenv(qtestmain::kClassVariable, name.c_str(), 1);

    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + rest, argv + argc);
    arguments.push_back(nullptr);
    return Classes().at(name)(static_cast<int>(arguments.size() - 1), arguments.data());
}
