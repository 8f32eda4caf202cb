#include "launcher/platform/DetachedStart.h"

#include "frontend_common/NativePath.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the watcher tells the launcher: fixed-size records, each written whole (far below
// PIPE_BUF, so a write is atomic).
enum ReportKind : int32_t {
    kExecuted = 1,    // processId runs the program
    kNotExecuted = 2, // execv failed with error
    kEndedAtOnce = 3, // the program ended within the watch time with status 127
};
struct Report {
    int32_t kind = 0;
    int32_t error = 0;
    int64_t processId = 0;
};

// Reads exactly size bytes; false at an end of file or an error before them.
bool ReadWhole(int fd, void *buffer, std::size_t size)
{
    auto *bytes = static_cast<char *>(buffer);
    std::size_t have = 0;
    while (have < size) {
        const ssize_t got = ::read(fd, bytes + have, size - have);
        if (got > 0)
            have += static_cast<std::size_t>(got);
        else if (got == 0 || errno != EINTR)
            return false;
    }
    return true;
}

void Send(int fd, const Report &report)
{
    while (::write(fd, &report, sizeof report) < 0 && errno == EINTR) {
    }
}

void WaitForProcess(pid_t process)
{
    while (::waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
    }
}

int64_t MillisecondsSince(const timespec &start)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// The program's side, in the second child: execv, or errno through execPipe and status 127.
[[noreturn]] void RunProgram(const char *path, char *const argv[], int execPipe)
{
    ::execv(path, argv);
    const int32_t failure = errno;
    while (::write(execPipe, &failure, sizeof failure) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The watcher, in the first child. Async-signal-safe calls only.
[[noreturn]] void Watch(const char *path, char *const argv[], int reportFd)
{
    ::setsid();
    // The program starts with the default dispositions and no blocked signal, whatever the
    // launcher's threads set; SIGCHLD at its default so that waitpid sees the program end.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (const int signal : {SIGCHLD, SIGPIPE})
        ::sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    int execPipe[2];
    if (::pipe2(execPipe, O_CLOEXEC) != 0) {
        Send(reportFd, {kNotExecuted, errno, 0});
        ::_exit(0);
    }
    const pid_t program = ::fork();
    if (program < 0) {
        Send(reportFd, {kNotExecuted, errno, 0});
        ::_exit(0);
    }
    if (program == 0) {
        ::close(execPipe[0]);
        ::close(reportFd);
        RunProgram(path, argv, execPipe[1]);
    }
    ::close(execPipe[1]);
    int32_t execError = 0;
    const bool notExecuted = ReadWhole(execPipe[0], &execError, sizeof execError);
    ::close(execPipe[0]);
    if (notExecuted) {
        WaitForProcess(program);
        Send(reportFd, {kNotExecuted, execError, 0});
        ::_exit(0);
    }
    Send(reportFd, {kExecuted, 0, program});

    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const timespec step{0, static_cast<long>(std::chrono::nanoseconds(TDetachedStart::kWatchStep).count())};
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(program, &status, WNOHANG);
        if (ended == program) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                Send(reportFd, {kEndedAtOnce, 0, program});
            break;
        }
        if ((ended < 0 && errno != EINTR) || MillisecondsSince(start) >= TDetachedStart::kWatchTime.count())
            break; // it runs: from now on it is none of ours
        ::nanosleep(&step, nullptr);
    }
    ::_exit(0);
}

} // namespace

qint64 TDetachedStart::Start(const QString &program, QObject *context, std::function<void()> failedAtOnce,
                             QString *error)
{
    // Everything the children need is made before the first fork.
    QByteArray path = KestroUtils::NativePath(program);
    char *const argv[] = {path.data(), nullptr};
    const auto fail = [error](int code) {
        if (error != nullptr)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return qint64(0);
    };

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return fail(errno);
    const pid_t watcher = ::fork();
    if (watcher < 0) {
        const int code = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(code);
    }
    if (watcher == 0) {
        ::close(report[0]);
        Watch(path.constData(), argv, report[1]);
    }
    ::close(report[1]);

    Report first;
    if (!ReadWhole(report[0], &first, sizeof first) || first.kind != kExecuted) {
        ::close(report[0]);
        WaitForProcess(watcher);
        return fail(first.kind == kNotExecuted ? first.error : ECHILD);
    }
    new TDetachedStart(report[0], watcher, std::move(failedAtOnce), context);
    return first.processId;
}

TDetachedStart::TDetachedStart(int reportFd, qint64 watcherId, std::function<void()> failedAtOnce, QObject *context)
    : QObject(context), m_reportFd(reportFd), m_watcherId(watcherId), m_failedAtOnce(std::move(failedAtOnce))
{
    m_notifier = new QSocketNotifier(reportFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TDetachedStart::ReportArrived);
}

// The context went while the watcher still looks: its verdict has no one to tell, so it is
// ended rather than waited for (it is our child and not yet reaped, so its id is still its own;
// the program it watches is another process and runs on).
TDetachedStart::~TDetachedStart()
{
    if (m_reportFd >= 0)
        ::kill(static_cast<pid_t>(m_watcherId), SIGKILL);
    Finish();
}

void TDetachedStart::ReportArrived()
{
    Report report;
    const bool failed = ReadWhole(m_reportFd, &report, sizeof report) && report.kind == kEndedAtOnce;
    // The watcher ends after its last report; what follows may show a box, during which the
    // context may go, so nothing of this object is used after it.
    const std::function<void()> failedAtOnce = failed ? std::move(m_failedAtOnce) : std::function<void()>();
    Finish();
    deleteLater();
    if (failedAtOnce)
        failedAtOnce();
}

void TDetachedStart::Finish()
{
    if (m_reportFd < 0)
        return;
    m_notifier->setEnabled(false);
    ::close(m_reportFd);
    m_reportFd = -1;
    WaitForProcess(static_cast<pid_t>(m_watcherId));
}
