// Helpers of the DBF engine's tests: running AnalyzeTable with a recorder, decoding what it
// sends, and watching the process's open descriptors.
#pragma once

#include "CallbackRecorder.h"
#include "OpenDescriptors.h"
#include "hvn.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dbftest {

struct RecordArea {
    uint64_t firstRecord = 0;
    uint32_t count = 0;
    bool operator==(const RecordArea &) const = default;
};

// A recorder that decodes the DBF engine's binary codes and records every cancel query as an
// event of its own, so that tests see where the queries stand in the sequence.
class DbfRecorder : public testsupport::CallbackRecorder {
public:
    DbfRecorder();
    // Answer for the cancel query with the given index (0-based); default: never stop.
    std::function<int32_t(uint64_t)> stopAt;

    std::vector<std::vector<uint8_t>> Descriptors() const;
    std::vector<RecordArea> Areas() const;
    std::vector<std::string> Names() const;
};

EngineArgumentBlock MaskedBlock(const char *source, uint32_t options, DbfRecorder *recorder,
                                const char *target = "");

// AnalyzeTable on the path with a fresh block; returns the result.
int Analyze(const std::string &path, uint32_t options, DbfRecorder *recorder);

// The field name of a descriptor (bytes 0-10 up to the first NUL).
std::string NameOf(const std::vector<uint8_t> &descriptor);

using testsupport::IsOpenInThisProcess;
using testsupport::OpenDescriptorCount;

// A sparse file of the given length: holes everywhere except dataLength zero bytes written at
// dataAt (none when dataLength is 0) and the bytes of last, written at its very end. False when
// the file system refuses a file that long.
bool MakeSparseFile(const std::string &path, uint64_t length, uint64_t dataAt = 0, uint64_t dataLength = 0,
                    const std::vector<uint8_t> &last = {});

// A short text of an event sequence, for failure messages: "0:0 11 44 44 51 0:45 54 ...".
std::string Describe(const std::vector<testsupport::CallbackEvent> &events);

} // namespace dbftest
