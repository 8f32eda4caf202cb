// A second process that holds a write lock (an OFD lock, as another program sharing nothing
// would take) on a file until this object is destroyed.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class LockingProcess {
public:
    explicit LockingProcess(const std::string &path);
    ~LockingProcess();
    LockingProcess(const LockingProcess &) = delete;
    LockingProcess &operator=(const LockingProcess &) = delete;

    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

} // namespace testsupport
