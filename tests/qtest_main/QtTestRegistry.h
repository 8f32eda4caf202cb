// Included first by every test file of an area's Qt Test program (suite_add_qtests in
// tests/CMakeLists.txt). The test classes of an area share one program, so a test file's
// QTEST_MAIN(Class), QTEST_GUILESS_MAIN(Class) or QTEST_APPLESS_MAIN(Class) writes no main():
// it registers what that main would do, under the file's name (DialogsTest for DialogsTest.cpp),
// with the main of QtTestMain.cpp, which runs the class its first argument names.
#pragma once

#include <QtTest>

namespace qtestmain {

// The body of a test file's own main: makes the application object the file asks for, the
// test object, and runs it with QTest::qExec.
using RunTestClass = int (*)(int argc, char **argv);

// Registers the test class of `sourceFile` (a __FILE__) under the file's name.
bool Register(const char *sourceFile, RunTestClass run);

} // namespace qtestmain

// Qt Test's three main macros expand through this one; the body is Qt's, with the main turned
// into a registered function.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    [[maybe_unused]] static const bool qtestmainRegistered =                                       \
        ::qtestmain::Register(__FILE__, [](int argc, char *argv[]) -> int {                        \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                     \
            __VA_ARGS__                                                                            \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            return QTest::qExec(&tc, argc, argv);                                                  \
        });
