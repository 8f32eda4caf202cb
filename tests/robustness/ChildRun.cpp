/*
 * Runs a test body in a forked child and reports how that child ended. The child arms an alarm,
 * runs the body, turns any exception into a message, runs the leak check in a sanitizer build,
 * writes the message into a pipe and exits with 1 when the message is not empty. The parent reads
 * the pipe to its end, reaps the child, and sorts the end into exit code, signal or timeout.
 * Describe turns that outcome into one failure text.
 */
#include "ChildRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ROBUSTNESS_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROBUSTNESS_LEAK_CHECK 1
#endif
#endif
#ifdef ROBUSTNESS_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace robustness {
namespace {

void WriteAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; on an
        // error or a zero return it gives up, and the parent gets a shortened message.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        // Ends at end of file, which comes once no write end is left open, or on a read error;
        // either way the text read so far is kept.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

[[noreturn]] void RunChild(const std::function<std::string()> &body, unsigned timeoutSeconds, int out)
{
    ::alarm(timeoutSeconds);
    std::string message;
    try {
        message = body();
    } catch (const std::exception &e) {
        message = std::string("exception in the test body: ") + e.what();
    } catch (...) {
        message = "unknown exception in the test body";
    }
#ifdef ROBUSTNESS_LEAK_CHECK
    // The recoverable check reports leaks without ending the process, so the message still reaches
    // the parent.
    if (__lsan_do_recoverable_leak_check() != 0)
        message += (message.empty() ? "" : "; ") + std::string("memory leaked (see the report above)");
#endif
    ::alarm(0);
    WriteAll(out, message);
    ::close(out);
    ::_exit(message.empty() ? 0 : 1);
}

} // namespace

std::string ChildOutcome::Describe() const
{
    if (timedOut)
        return "the run did not end in time (hang)" + (message.empty() ? "" : ": " + message);
    if (signal != 0)
        return "the run was ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")" +
               (message.empty() ? "" : ": " + message);
    // A nonzero code with no message means the child ended before the message was written, as a
    // sanitizer exit would.
    if (exitCode != 0 && message.empty())
        return "the run exited with code " + std::to_string(exitCode) + " (a sanitizer report?)";
    return message;
}

ChildOutcome RunInChild(const std::function<std::string()> &body, unsigned timeoutSeconds)
{
    ChildOutcome outcome;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        outcome.message = "pipe failed";
        return outcome;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        outcome.message = "fork failed";
        return outcome;
    }
    if (pid == 0) {
        ::close(pipeEnds[0]);
        RunChild(body, timeoutSeconds, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    // The pipe is read before waitpid, so a child whose message is bigger than the pipe buffer
    // cannot block on its write while the parent waits.
    outcome.message = ReadAll(pipeEnds[0]);
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
        // An alarm counts as a hang and not as a signal, so Describe reports it once as a timeout.
        outcome.timedOut = outcome.signal == SIGALRM;
        if (outcome.timedOut)
            outcome.signal = 0;
    }
    return outcome;
}

} // namespace robustness
