// Runs a function when the scope it was made in ends, however it ends (a return, an exception):
// the cleanup of a road written where the road begins.
#pragma once

#include <utility>

template <typename Function>
class ScopeExit {
public:
    explicit ScopeExit(Function function) : m_function(std::move(function)) {}
    ~ScopeExit() { m_function(); }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    Function m_function;
};
