/*
 * Creates the trap FIFO, and starts a watch thread only when mkfifo succeeded. The destructor
 * stops and joins that thread before it unlinks the FIFO. Guard passes a deadline and a label to
 * the watch through atomics, and the watch reads them on each pass.
 */
#include "FifoTrap.h"

#include "frontend_common/NativePath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace guitest {

FifoTrap::FifoTrap(const QString &folder) : m_path(folder + QStringLiteral("/trap.fifo"))
{
    // The FIFO gets owner read and write only. mkfifo fails if the path already exists, which
    // leaves the trap invalid and without a watch.
    m_valid = ::mkfifo(KestroUtils::NativePath(m_path).constData(), S_IRUSR | S_IWUSR) == 0;
    if (m_valid)
        m_watch = std::thread([this] { Watch(); });
}

FifoTrap::~FifoTrap()
{
    m_stop.store(true);
    if (m_watch.joinable())
        m_watch.join();
    if (m_valid)
        ::unlink(KestroUtils::NativePath(m_path).constData());
}

void FifoTrap::Guard(const QString &what, const std::function<void()> &act, std::chrono::milliseconds limit)
{
    m_guardedText = what.toUtf8();
    // m_guardedText owns the bytes the watch prints, so this pointer stays valid while the
    // deadline is set.
    m_guarded.store(m_guardedText.constData());
    m_deadline.store((std::chrono::steady_clock::now() + limit).time_since_epoch().count());
    act();
    // Zero turns off the watch's deadline check once act has returned.
    m_deadline.store(0);
}

void FifoTrap::Watch()
{
    const QByteArray path = KestroUtils::NativePath(m_path);
    while (!m_stop.load()) {
        // ENXIO while no reader has the FIFO open: the usual answer.
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_opened.store(true);
            ::close(fd); // the reader gets its end of file and goes on
        }
        const auto deadline = m_deadline.load();
        if (deadline != 0 && std::chrono::steady_clock::now().time_since_epoch().count() > deadline) {
            std::fprintf(stderr, "FifoTrap: the window thread did not come back from: %s\n", m_guarded.load());
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace guitest
