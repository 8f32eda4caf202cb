#include "launcher/platform/DetachedStart.h"

#include "frontend_common/NativePath.h"
#include "frontend_common/ShownText.h"

#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The end of what the program wrote on its standard error during the watch: the loader's
// message is one line of a few hundred bytes.
constexpr std::size_t kReasonBytes = 1024;

// What the watcher tells the launcher: fixed-size records, each written whole (below PIPE_BUF,
// so a write is atomic).
enum ReportKind : int32_t {
    kExecuted = 1,    // processId runs the program
    kNotExecuted = 2, // execv failed with error
    kEndedAtOnce = 3, // the program ended within the watch time with status 127; reason holds
                      // the end of its standard error
};
struct Report {
    int32_t kind = 0;
    int32_t error = 0;
    int64_t processId = 0;
    uint32_t reasonLength = 0;
    char reason[kReasonBytes] = {};
};
static_assert(sizeof(Report) <= PIPE_BUF);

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

void WriteWhole(int fd, const char *bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // a standard error that is gone: what the program writes is dropped, not kept
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// The program's standard error passes through the watcher to the launcher's own: the watcher
// keeps the last kReasonBytes of it for the report.
struct ErrorRelay {
    int from = -1;           // the read end of the program's standard error
    Report *keepIn = nullptr;

    // Passes on what is there; false once every writer has closed the pipe.
    bool PassOn()
    {
        char bytes[4096];
        for (;;) {
            const ssize_t got = ::read(from, bytes, sizeof bytes);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return errno == EAGAIN;
            if (got == 0)
                return false;
            const auto size = static_cast<std::size_t>(got);
            WriteWhole(STDERR_FILENO, bytes, size);
            Keep(bytes, size);
        }
    }

    void Keep(const char *bytes, std::size_t size)
    {
        if (keepIn == nullptr)
            return;
        if (size >= kReasonBytes) {
            std::memcpy(keepIn->reason, bytes + size - kReasonBytes, kReasonBytes);
            keepIn->reasonLength = kReasonBytes;
            return;
        }
        const std::size_t kept = std::min<std::size_t>(keepIn->reasonLength, kReasonBytes - size);
        std::memmove(keepIn->reason, keepIn->reason + keepIn->reasonLength - kept, kept);
        std::memcpy(keepIn->reason + kept, bytes, size);
        keepIn->reasonLength = static_cast<uint32_t>(kept + size);
    }
};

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

// The program's side, in the second child: its standard error on errorPipe, then execv, or
// errno through execPipe and status 127.
[[noreturn]] void RunProgram(const char *path, char *const argv[], int execPipe, int errorPipe)
{
    if (errorPipe >= 0) {
        ::dup2(errorPipe, STDERR_FILENO); // the copy is inherited; the pipe's own end closes at exec
    }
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
    // Without this pipe the program writes to the launcher's standard error directly, and a
    // failure at once is reported without its reason.
    int errorPipe[2] = {-1, -1};
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        errorPipe[0] = errorPipe[1] = -1;
    const pid_t program = ::fork();
    if (program < 0) {
        Send(reportFd, {kNotExecuted, errno, 0});
        ::_exit(0);
    }
    if (program == 0) {
        ::close(execPipe[0]);
        ::close(reportFd);
        if (errorPipe[0] >= 0)
            ::close(errorPipe[0]);
        RunProgram(path, argv, execPipe[1], errorPipe[1]);
    }
    ::close(execPipe[1]);
    if (errorPipe[1] >= 0)
        ::close(errorPipe[1]);
    // What the program writes to a standard error that is gone is dropped, not a signal here.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    int32_t execError = 0;
    const bool notExecuted = ReadWhole(execPipe[0], &execError, sizeof execError);
    ::close(execPipe[0]);
    if (notExecuted) {
        WaitForProcess(program);
        Send(reportFd, {kNotExecuted, execError, 0});
        ::_exit(0);
    }
    Send(reportFd, {kExecuted, 0, program});

    static Report ended; // large for a stack; the watcher is a process of its own
    ended.kind = kEndedAtOnce;
    ended.processId = program;
    ErrorRelay relay{errorPipe[0], &ended};
    if (relay.from >= 0)
        ::fcntl(relay.from, F_SETFL, O_NONBLOCK);
    bool errorOpen = relay.from >= 0;

    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const auto stepMs = static_cast<int>(TDetachedStart::kWatchStep.count());
    for (;;) {
        int status = 0;
        const pid_t endedId = ::waitpid(program, &status, WNOHANG);
        if (endedId == program) {
            if (errorOpen)
                errorOpen = relay.PassOn(); // what it wrote before it ended
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                Send(reportFd, ended);
            break;
        }
        if ((endedId < 0 && errno != EINTR) || MillisecondsSince(start) >= TDetachedStart::kWatchTime.count())
            break; // it runs: from now on it is none of ours
        if (errorOpen) {
            pollfd wait{relay.from, POLLIN, 0};
            ::poll(&wait, 1, stepMs);
            errorOpen = relay.PassOn();
        } else {
            const timespec step{0, static_cast<long>(std::chrono::nanoseconds(TDetachedStart::kWatchStep).count())};
            ::nanosleep(&step, nullptr);
        }
    }
    // The program (or what it started) may write to its standard error for as long as it runs:
    // a relay of its own passes that on, so the watcher can end now and the launcher reap it.
    if (errorOpen && ::fork() == 0) {
        ::close(reportFd);
        relay.keepIn = nullptr;
        ::fcntl(relay.from, F_SETFL, 0);
        while (relay.PassOn()) {
        }
        ::_exit(0);
    }
    ::_exit(0);
}

} // namespace

qint64 TDetachedStart::Start(const QString &program, QObject *context, FailedAtOnce failedAtOnce,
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

TDetachedStart::TDetachedStart(int reportFd, qint64 watcherId, FailedAtOnce failedAtOnce, QObject *context)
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

QString TDetachedStart::LastLineOf(const QByteArray &written)
{
    const QStringList lines = QString::fromLocal8Bit(written).split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (const QString trimmed = line->trimmed(); !trimmed.isEmpty())
            return ShownText::Escaped(trimmed);
    return QString();
}

void TDetachedStart::ReportArrived()
{
    Report report;
    const bool failed = ReadWhole(m_reportFd, &report, sizeof report) && report.kind == kEndedAtOnce;
    const QString reason =
        failed ? LastLineOf(QByteArray(report.reason, std::min<qsizetype>(report.reasonLength, kReasonBytes))) : QString();
    // The watcher ends after its last report; what follows may show a box, during which the
    // context may go, so nothing of this object is used after it.
    const FailedAtOnce failedAtOnce = failed ? std::move(m_failedAtOnce) : FailedAtOnce();
    Finish();
    deleteLater();
    if (failedAtOnce)
        failedAtOnce(reason);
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
