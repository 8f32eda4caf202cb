// Records every engine callback of a run, so a test can assert the exact sequence.
#pragma once

#include "engine_api.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct CallbackEvent {
    int32_t code;
    std::string text;           // text codes: the text; CB_PROGRESS: empty
    int progress = -1;          // CB_PROGRESS: the percentage
    std::vector<uint8_t> bytes; // binary codes (descriptor, record area): filled by the recorder's decoder
};

class CallbackRecorder {
public:
    // The function and user data to put in an argument block.
    static int32_t Callback(int32_t code, const void *data, uintptr_t userData);
    uintptr_t UserData() { return reinterpret_cast<uintptr_t>(this); }

    // Codes whose data is binary, with its size (for the DBF engine: CB_FIELD_DESCRIPTOR -> 32 bytes,
    // CB_RECORD_AREA -> 12).
    void SetBinaryCode(int32_t code, std::size_t size) { m_binary.push_back({code, size}); }
    // Answer for CB_QUERY_CANCEL given the number of queries so far (default: never stop).
    std::function<int32_t(uint64_t queryIndex)> cancelAnswer;
    // Answer for every other code (engines must ignore it).
    int32_t otherAnswer = 0;

    std::vector<CallbackEvent> events;
    uint64_t cancelQueries = 0;
    // For each event, the cancel queries asked before it (the queries themselves are counted,
    // not kept: a scan asks at every offset).
    std::vector<uint64_t> queriesBefore;

    std::vector<int> Progress() const;
    std::vector<std::string> TextsOf(int32_t code) const;
    // Events without progress reports and cancel queries: the sequence a reader sees.
    std::vector<CallbackEvent> Significant() const;

private:
    struct Binary {
        int32_t code;
        std::size_t size;
    };
    std::vector<Binary> m_binary;
};

} // namespace testsupport
