// Runs one part of a test in a forked child process, so that a hang, a crash or a sanitizer
// report ends that child and fails the test instead of hanging or killing the test program.
#pragma once

#include <functional>
#include <string>

namespace robustness {

struct ChildOutcome {
    bool timedOut = false;  // the alarm ended the child
    int exitCode = -1;      // when it exited: its code
    int signal = 0;         // when a signal ended it: the signal
    std::string message;    // what the body returned ("" = no fault found)

    bool Passed() const { return !timedOut && signal == 0 && exitCode == 0 && message.empty(); }
    std::string Describe() const;
};

// body runs in the child under alarm(timeoutSeconds) and returns "" or the fault it found.
// In a sanitizer build the child then runs the leak check, and a leak is a fault too.
ChildOutcome RunInChild(const std::function<std::string()> &body, unsigned timeoutSeconds);

} // namespace robustness
