/*
 * Runs a built program in a forked child and turns its wait status and captured output into a
 * ToolOutcome. The child sends its output to files in a temporary folder, arms an alarm as a
 * watchdog and may set an address-space limit before exec. The files live only as long as
 * RunTool's TempDir, so they are read back before it returns. BuiltTool only joins
 * SUITE_OUTPUT_DIR and a relative path.
 */
#include "ToolRun.h"

#include "TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace robustness {

std::string BuiltTool(const std::string &relativePath)
{
    std::string path = SUITE_OUTPUT_DIR;
    path += '/';
    path += relativePath;
    return path;
}

ToolOutcome RunTool(const std::vector<std::string> &argv, unsigned timeoutSeconds, Capture capture,
                    uint64_t addressSpaceLimit)
{
    ToolOutcome outcome;
    // An empty argv returns the default outcome: started false, exitCode -1.
    if (argv.empty())
        return outcome;
    // Files rather than pipes: a program that writes much never waits for the reader.
    const testsupport::TempDir captureDir;
    const std::string outPath = captureDir.File("out");
    const std::string errPath = captureDir.File("err");
    // execv wants a null-terminated array of char pointers; these point into argv's strings, which
    // outlive the fork and exec.
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    // A failed fork also leaves started false.
    if (pid < 0)
        return outcome;
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // With Joined, both descriptors are the same open file, so the streams share one offset
        // and interleave in order rather than overwrite each other.
        const int err = capture == Capture::Joined ? out : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Failing to open or redirect ends the child with 127, the same status as a failed exec,
        // so the parent reports exitCode 127.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(timeoutSeconds); // kept across exec: the program itself is under the watchdog
        if (addressSpaceLimit != 0) {
            // Soft and hard limits are both set, so the program cannot raise its own limit.
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(127);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // Retries a wait that a signal interrupted.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.started = true;
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
        // Any death by SIGALRM counts as a timeout.
        outcome.timedOut = outcome.signal == SIGALRM;
    }
    const std::vector<uint8_t> out = testsupport::ReadWholeFile(outPath);
    const std::vector<uint8_t> err =
        capture == Capture::Joined ? std::vector<uint8_t>() : testsupport::ReadWholeFile(errPath);
    outcome.out.assign(out.begin(), out.end());
    outcome.err.assign(err.begin(), err.end());
    return outcome;
}

} // namespace robustness
