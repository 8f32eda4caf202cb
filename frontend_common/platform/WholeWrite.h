// Writing a whole buffer to a descriptor: write(2) may take fewer bytes than it is given (a
// signal, a disk filling up), so the rest is written again until all of it is in or a write fails.
#pragma once

#include <QByteArray>

namespace WholeWrite {

// 0 when every byte was written; otherwise the errno value of the write that failed (ENOSPC
// when a write took nothing without saying why).
int WriteAll(int fd, const QByteArray &bytes);

} // namespace WholeWrite
