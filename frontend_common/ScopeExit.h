// Runs a function when the scope it was made in ends, however it ends (a return, an exception):
// the cleanup of a road written where the road begins.
//
// A destructor must not throw: an exception out of it ends the program at once, and the
// cleanup often runs while another exception (a run that ran out of memory) is on its way to
// its handler. So a cleanup that fails stops where it failed and its exception is dropped; the
// one on its way, or the road's own return, goes on.
#pragma once

#include <utility>

template <typename Function>
class ScopeExit {
public:
    explicit ScopeExit(Function function) : m_function(std::move(function)) {}
    ~ScopeExit()
    {
        try {
            m_function();
        } catch (...) {
            // See above: nothing may leave a destructor.
        }
    }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    Function m_function;
};
