// A named pipe that a window must never open, watched from a thread of its own.
//
// Qt shows a tool tip that looks like markup as rich text, and an <img src="..."> in it makes
// Qt read the file the source names. A FIFO there blocks the window thread in open() until a
// writer comes, for good in a real program. A test names the trap's FIFO in a file name or a
// table name and shows the text; the trap tells whether anything opened the FIFO, and keeps a
// window that does from hanging the test:
//  - every few milliseconds the watch opens the FIFO's write end without blocking, which
//    succeeds only while a reader has the FIFO open or waits in open() for a writer. Then it
//    notes the open and closes the write end at once: the reader reads an empty file and the
//    window thread comes back, and the test fails on Opened() instead of hanging;
//  - Guard runs an action with a time limit: an action that has not returned by then ends the
//    test program with a message (abort), so a block the watch cannot undo fails the test too.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace guitest {

class FifoTrap {
public:
    // Makes the FIFO "trap.fifo" in folder and starts the watch.
    explicit FifoTrap(const QString &folder);
    ~FifoTrap(); // ends the watch and removes the FIFO
    FifoTrap(const FifoTrap &) = delete;
    FifoTrap &operator=(const FifoTrap &) = delete;

    bool IsValid() const { return m_valid; }
    QString Path() const { return m_path; }
    // True once anything opened the FIFO for reading.
    bool Opened() const { return m_opened.load(); }

    // Runs act on the calling thread; when it has not returned after limit, the program ends
    // with a message that names what.
    void Guard(const QString &what, const std::function<void()> &act,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    void Watch();

    QString m_path;
    bool m_valid = false;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_stop{false};
    // The end of the action Guard runs, as steady_clock ticks; 0 while none runs.
    std::atomic<std::chrono::steady_clock::rep> m_deadline{0};
    std::atomic<const char *> m_guarded{nullptr};
    QByteArray m_guardedText;
    std::thread m_watch;
};

} // namespace guitest
