// Limits on the resources of the process for one test: a file size limit that writes cross as
// they would run out of disk, and a descriptor table with only so many descriptors left.
#pragma once

#include "OpenDescriptors.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace testsupport {

// Sets one resource limit of the process (its soft value) and puts the old limits back.
class ResourceLimit {
public:
    ResourceLimit(int resource, rlim_t soft) : m_resource(resource)
    {
        ::getrlimit(m_resource, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = soft;
        m_set = ::setrlimit(m_resource, &limit) == 0;
    }
    ~ResourceLimit() { ::setrlimit(m_resource, &m_old); }
    ResourceLimit(const ResourceLimit &) = delete;
    ResourceLimit &operator=(const ResourceLimit &) = delete;
    bool IsSet() const { return m_set; }

private:
    int m_resource;
    rlimit m_old{};
    bool m_set = false;
};

// A file size limit: a write past it is cut short, then fails with EFBIG (SIGXFSZ ignored, so
// the write fails instead of ending the program), as a write fails on a full disk.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) : previous(::signal(SIGXFSZ, SIG_IGN)), limit(RLIMIT_FSIZE, bytes) {}
    ~FileSizeLimit() { ::signal(SIGXFSZ, previous); }
    bool IsSet() const { return limit.IsSet(); }
    void (*previous)(int);
    ResourceLimit limit;
};

// Every descriptor the process may open is taken but the given number: a lower limit, and the
// descriptors below it held open on /dev/null.
class DescriptorsLeft {
public:
    explicit DescriptorsLeft(std::size_t left)
        : m_limit(RLIMIT_NOFILE, static_cast<rlim_t>(OpenDescriptorCount() + 32))
    {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(fd);
        for (; left > 0 && !m_taken.empty(); --left) {
            ::close(m_taken.back());
            m_taken.pop_back();
        }
    }
    ~DescriptorsLeft()
    {
        for (const int fd : m_taken)
            ::close(fd);
    }
    DescriptorsLeft(const DescriptorsLeft &) = delete;
    DescriptorsLeft &operator=(const DescriptorsLeft &) = delete;

private:
    ResourceLimit m_limit;
    std::vector<int> m_taken;
};

} // namespace testsupport
