// hvn-report: analyses one DBF table with libHVN.so and prints the recovered structure.
//
//   hvn-report [-o OPTIONS] FILE.dbf
//
// Log lines and errors go to standard error. Standard output lists one line per recovered
// field descriptor ("name<TAB>type<TAB>length<TAB>decimals") and a last line
// "records<TAB>first-record-offset<TAB>count".
// OPTIONS is the DBF option word (default 0xFF001F).
// The exit status is 0 when at least one field was recovered, 1 otherwise, 2 for bad usage.
#include "hvn.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int32_t OnCallback(int32_t code, const void *data, uintptr_t)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    switch (code) {
    case CB_LOG_LINE: {
        const char *text = static_cast<const char *>(data);
        std::fprintf(stderr, "%s\n", std::strcmp(text, "-") == 0 ? "--------------------------------------------------------" : text);
        break;
    }
    case CB_DBF_ERROR: std::fprintf(stderr, "ERROR: %s\n", static_cast<const char *>(data)); break;
    case CB_MESSAGE_BOX: std::fprintf(stderr, "MESSAGE: %s\n", static_cast<const char *>(data)); break;
    case CB_FIELD_DESCRIPTOR: {
        char name[12] = {};
        std::memcpy(name, bytes, 11);
        std::printf("%s\t%c\t%u\t%u\n", name, bytes[11], bytes[16], bytes[17]);
        break;
    }
    case CB_RECORD_AREA: {
        uint64_t offset = 0;
        uint32_t count = 0;
        for (int i = 7; i >= 0; --i)
            offset = (offset << 8) | bytes[i];
        for (int i = 11; i >= 8; --i)
            count = (count << 8) | bytes[i];
        std::printf("records\t%" PRIu64 "\t%" PRIu32 "\n", offset, count);
        break;
    }
    default: break;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long options = DBFOPT_DEFAULT;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "-o") == 0) {
        options = std::strtoul(argv[arg + 1], nullptr, 0);
        arg += 2;
    }
    if (arg + 1 != argc) {
        std::fprintf(stderr, "usage: %s [-o OPTIONS] FILE.dbf\n", argv[0]);
        return 2;
    }
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(argv[arg]);
    block.options = options;
    block.targetPath = reinterpret_cast<uintptr_t>("");
    block.callback = reinterpret_cast<uintptr_t>(&OnCallback);
    EngineMaskBlock(&block, HVN_BLOCK_MASK);
    return AnalyzeTable(&block) ? 0 : 1;
}
