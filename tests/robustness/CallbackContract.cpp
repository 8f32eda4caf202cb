/*
 * Records the callbacks an engine export makes and checks them against the contract of the DBF and
 * Access engines. Callback turns userData back into the ContractRecorder, and Receive stores each
 * event: the progress byte, a copy of 32 descriptor bytes or 12 record-area bytes, or the text up
 * to its NUL. Receive keeps the first breach in m_firstViolation and answers cancel queries from
 * m_stopAt. After the call, Check tests the result code, UTF-8, the opening progress 0 and source
 * path, and rising progress. It then hands over to CheckDbf or CheckMdb, which walk the event
 * sequence in order; both accept an out-of-memory end through CheckOutOfMemory and RanOutOfMemory.
 */
#include "CallbackContract.h"

#include "hvn.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

namespace robustness {
namespace {

// DBF engine texts.
const char kDbfAnalyzing[] = "Analyzing the source file ...";
const char kDbfOpenError[] = "Error 1: Cannot open the file to be repaired. ";
const char kDbfGeneralError[] = "Error 2: General error. ";
const char kDbfUnknownError[] = "Error 3: Unknown error.";
// Why a table cannot be read, sent as an error before any descriptor.
const char kDbfNoHeader[] = "The file holds ";
const char kDbfNoDescriptors[] = "Field descriptors not found: ";
// A level-7 field name longer than the 32-byte descriptor holds, logged during the scan.
const char kDbfLongNameStart[] = "The field name ";
const char kDbfLongNameEnd[] = " is longer than 11 characters: the report shows its first 11.";
const char kDbfShareViolation[] = "Share violation when opening the source file '";
// Access engine texts.
const char kMdbAnalyzing[] = "Analyzing the source file...";
const char kMdbOpenError[] = "Error 1: Cannot open the file to be repaired. ";
const char kMdbGeneralError[] = "Error 2: General error. ";
const char kMdbUnknownError[] = "Error 3: Unknown error.";
const char kMdbDaoError[] = "Error 4: DAO error. ";
// Compared whole, not as a prefix, by CheckOutOfMemory and RanOutOfMemory: a text with anything
// added is not taken as out of memory.
const char kOutOfMemoryError[] = "Error 2: General error. Out of memory."; // both engines

// Bytes copied per CB_FIELD_DESCRIPTOR event; CheckSentDescriptor reads the name from bytes 0 to
// 10, the type letter at 11 and the flag byte at 31.
constexpr std::size_t kDescriptorSize = 32;
// Bytes copied per CB_RECORD_AREA event: an 8-byte little-endian offset of the first record, then
// a 4-byte record count, as CheckDbf reads them.
constexpr std::size_t kRecordAreaSize = 12;
constexpr std::size_t kMaxDescriptors = 2046;
// W and Q only in Visual FoxPro tables, O only in dBASE level 7 ones.
const char kValidTypeLetters[] = "BCDFGILMNPTVXY+@=^WQO";

bool StartsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsProgress(const ContractEvent &e, int value) { return e.code == CB_PROGRESS && e.progress == value; }

bool IsAsciiLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The last byte is shifted in first, so bytes {0x01, 0x02} give 0x0201 = 513.
uint64_t ReadLe(const uint8_t *bytes, std::size_t count)
{
    uint64_t value = 0;
    for (std::size_t i = count; i > 0; --i)
        value = (value << 8) | bytes[i - 1];
    return value;
}

// Names an event in a message by its index; texts are cut to 80 characters.
std::string Describe(std::size_t index, const ContractEvent &e)
{
    std::string text = "callback " + std::to_string(index) + " (code " + std::to_string(e.code);
    if (e.code == CB_PROGRESS)
        text += ", progress " + std::to_string(e.progress);
    else if (!e.text.empty())
        text += ", \"" + e.text.substr(0, 80) + "\"";
    return text + ")";
}

// Codes that carry a NUL-terminated text for each engine; Receive reports any other code without
// its own branch as unknown.
bool SendsText(EngineKind kind, int32_t code)
{
    if (code == CB_SOURCE_FILE || code == CB_LOG_LINE)
        return true;
    if (kind == EngineKind::Mdb)
        return code == CB_REPORT_CELL || code == CB_TABLE_BEGIN || code == CB_MDB_ERROR;
    return code == CB_DBF_ERROR || code == CB_MESSAGE_BOX;
}

// The record count the engine's counting rule gives for the file at path, of size bytes, with
// records of 1 + len bytes from firstRecord on: a record counts as soon as its flag byte and one
// byte of data are present, but a partial last record made only of end padding (0x1A, 0x00:
// the end mark and block padding some writers leave) is none.
uint64_t ExpectedRecordCount(const std::string &path, uint64_t size, uint64_t firstRecord, uint64_t len)
{
    // Example with len 9 (records of 10 bytes) from offset 50: size 100 gives (48 / 10) + 1 = 5
    // records, the last starting at 90 and whole. Size 97 also gives 5, but its last 7 bytes are
    // read, and the count drops to 4 if all of them are 0x1A or 0x00.
    if (len == 0 || firstRecord > size)
        return 0;
    const uint64_t remaining = size - firstRecord;
    // Under two bytes cannot hold a flag byte and one data byte, so no record counts.
    if (remaining < 2)
        return 0;
    const uint64_t count = (remaining - 2) / (len + 1) + 1;
    const uint64_t lastStart = firstRecord + (count - 1) * (len + 1);
    const uint64_t lastSize = size - lastStart;
    if (lastSize >= len + 1)
        return count; // the last record is whole
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(lastStart));
    std::string last(lastSize, '\0');
    // An unreadable tail leaves the partial record counted.
    if (!file.read(last.data(), static_cast<std::streamsize>(lastSize)))
        return count;
    const bool padding = std::all_of(last.begin(), last.end(), [](char c) { return c == '\x1A' || c == '\0'; });
    return padding ? count - 1 : count;
}

} // namespace

ContractRecorder::ContractRecorder(EngineKind kind, SourceFacts source) : m_kind(kind), m_source(std::move(source)) {}

// userData must be the address of the ContractRecorder handed to the engine, alive for the whole
// run.
int32_t ContractRecorder::Callback(int32_t code, const void *data, uintptr_t userData)
{
    return reinterpret_cast<ContractRecorder *>(userData)->Receive(code, data);
}

void ContractRecorder::Violation(const std::string &what)
{
    // Later violations are dropped; Check reports this one before testing any other rule.
    if (m_firstViolation.empty())
        m_firstViolation = what;
}

int32_t ContractRecorder::Receive(int32_t code, const void *data)
{
    if (code == CB_QUERY_CANCEL) {
        if (data != nullptr)
            Violation("cancel query with a data pointer");
        // Queries are numbered from 0, and once the number reaches m_stopAt the answer is -1: with
        // m_stopAt 2 the third query is the first to get -1.
        return m_cancelQueries++ >= m_stopAt ? -1 : 0;
    }
    // The scans report progress at every byte: a report that repeats the one just before adds
    // nothing to the order of the events, so only the changes are kept.
    if (code == CB_PROGRESS && data != nullptr && !m_events.empty()) {
        const uint8_t progress = *static_cast<const uint8_t *>(data);
        // Progress 100 is never dropped, so m_progressHundreds counts each one sent, and the first
        // event is always kept.
        if (progress != 100 && m_events.back().code == CB_PROGRESS && m_events.back().progress == progress)
            return 0;
    }
    ContractEvent event;
    event.code = code;
    const std::size_t index = m_events.size();
    // A null pointer is a violation, but the event is still stored with its code so the order
    // checks see it.
    if (data == nullptr) {
        Violation("callback " + std::to_string(index) + " (code " + std::to_string(code) + ") without data");
    } else if (code == CB_PROGRESS) {
        event.progress = *static_cast<const uint8_t *>(data);
        if (event.progress == 100)
            ++m_progressHundreds;
    } else if (m_kind == EngineKind::Dbf && code == CB_FIELD_DESCRIPTOR) {
        const auto *bytes = static_cast<const uint8_t *>(data);
        // A fixed 32 bytes are read: the engine must pass a whole descriptor.
        event.bytes.assign(bytes, bytes + kDescriptorSize);
    } else if (m_kind == EngineKind::Dbf && code == CB_RECORD_AREA) {
        const auto *bytes = static_cast<const uint8_t *>(data);
        event.bytes.assign(bytes, bytes + kRecordAreaSize);
    } else if (SendsText(m_kind, code)) {
        event.text = static_cast<const char *>(data); // reads up to the NUL: an unterminated text shows here
    } else {
        Violation("callback " + std::to_string(index) + " has the unknown code " + std::to_string(code));
    }
    m_events.push_back(std::move(event));
    return 0;
}

std::vector<ContractEvent> ContractRecorder::Significant() const
{
    std::vector<ContractEvent> out;
    for (const ContractEvent &e : m_events)
        if (e.code != CB_PROGRESS)
            out.push_back(e);
    return out;
}

// Rules are tried in a fixed order and the first broken one is returned; "" means the contract was
// kept. The size check here guarantees that the engine checks can index events 0, 1 and the last
// one.
std::string ContractRecorder::Check(int32_t result) const
{
    if (!m_firstViolation.empty())
        return m_firstViolation;
    if (result != 0 && result != 1)
        return "result " + std::to_string(result) + " is neither 0 nor 1";
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        if (!m_events[i].text.empty() && !IsValidUtf8(m_events[i].text))
            return Describe(i, m_events[i]) + " is not valid UTF-8";
    }
    if (m_events.size() < 2 || !IsProgress(m_events[0], 0))
        return "the run does not begin with progress 0";
    if (m_events[1].code != CB_SOURCE_FILE || m_events[1].text != m_source.path)
        return "the second callback is not the source path: " + Describe(1, m_events[1]);
    if (std::string progress = CheckProgress(); !progress.empty())
        return progress;
    return m_kind == EngineKind::Dbf ? CheckDbf(result) : CheckMdb(result);
}

std::string ContractRecorder::CheckProgress() const
{
    // Progress must stay within 0 to 100 and never go down; equal values pass.
    int last = 0;
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        const ContractEvent &e = m_events[i];
        if (e.code != CB_PROGRESS)
            continue;
        if (e.progress > 100)
            return Describe(i, e) + ": progress above 100";
        if (e.progress < last)
            return Describe(i, e) + ": progress went down from " + std::to_string(last);
        last = e.progress;
    }
    return "";
}

// Looks only at indexes 2 to before - 1, past progress and log lines, at the first other event. It
// returns "" when that event is not the out-of-memory error, so the caller goes on with its usual
// checks. It returns "ok" when the error is followed only by progress 100 and the result is 0, and
// otherwise the broken rule.
std::string ContractRecorder::CheckOutOfMemory(int32_t result, int32_t errorCode, std::size_t before) const
{
    const std::vector<ContractEvent> &ev = m_events;
    const std::size_t n = ev.size();
    for (std::size_t i = 2; i < n && i < before; ++i) {
        if (ev[i].code == CB_PROGRESS || ev[i].code == CB_LOG_LINE)
            continue; // the first lines of the analysis, checked as such when the run goes on
        if (ev[i].code != errorCode || ev[i].text != kOutOfMemoryError)
            return "";
        // The error must be second to last, with progress 100 last.
        if (i + 2 != n || !IsProgress(ev[n - 1], 100))
            return Describe(i, ev[i]) + ": the error does not end the run";
        return result == 0 ? "ok" : "a run that ran out of memory returned 1";
    }
    return "";
}

bool ContractRecorder::RanOutOfMemory() const
{
    // Whichever code sent it, the out-of-memory text must sit just before the last event, where
    // the error that ended the run stands.
    return m_events.size() >= 2 && m_events[m_events.size() - 2].text == kOutOfMemoryError;
}

std::string ContractRecorder::CheckDbf(int32_t result) const
{
    const std::vector<ContractEvent> &ev = m_events;
    const std::size_t n = ev.size();
    // Out of memory before the analysis began: its error and the end.
    if (const std::string early = CheckOutOfMemory(result, CB_DBF_ERROR, 4); !early.empty())
        return early == "ok" ? "" : early;
    // A failed open may add the sharing-violation box for the source path, then must end at once
    // with progress 100 and result 0.
    if (n >= 3 && ev[2].code == CB_DBF_ERROR && StartsWith(ev[2].text, kDbfOpenError)) {
        std::size_t i = 3;
        if (i < n && ev[i].code == CB_MESSAGE_BOX) {
            // rfind from position 0 is a prefix test: the message must start with the text, the
            // path and a closing quote.
            if (ev[i].text.rfind(std::string(kDbfShareViolation) + m_source.path + "'", 0) != 0)
                return Describe(i, ev[i]) + ": not the sharing-violation message";
            ++i;
        }
        if (i + 1 != n || !IsProgress(ev[i], 100))
            return "a failed open does not end with progress 100 right after its messages";
        return result == 0 ? "" : "a failed open returned 1";
    }
    if (n < 4 || ev[2].code != CB_LOG_LINE || ev[2].text != kDbfAnalyzing || ev[3].code != CB_LOG_LINE ||
        ev[3].text != "-")
        return "the opened source is not followed by \"Analyzing the source file ...\" and \"-\"";

    // The expected order is descriptors, the "Add N records." line, then the record area, with an
    // error allowed in place of the later steps; after an error or the record area only progress
    // may follow.
    std::size_t fields = 0;
    uint64_t recordLength = 0;
    std::size_t addLine = 0, recordArea = 0, error = 0; // indexes; 0 = not sent
    for (std::size_t i = 4; i < n; ++i) {
        const ContractEvent &e = ev[i];
        if (e.code == CB_PROGRESS)
            continue;
        if (error != 0 || recordArea != 0)
            return Describe(i, e) + " after the record area or an error";
        switch (e.code) {
        case CB_FIELD_DESCRIPTOR:
            if (addLine != 0)
                return Describe(i, e) + ": a descriptor after the record count";
            if (std::string why = CheckSentDescriptor(e.bytes.data()); !why.empty())
                return "descriptor " + std::to_string(fields) + ": " + why;
            recordLength += HvnFieldLength(e.bytes.data()); // a character field may be longer than 255
            // Counted before the test, so the 2047th descriptor fails.
            if (++fields > kMaxDescriptors)
                return "more than 2046 descriptors";
            break;
        case CB_LOG_LINE:
            // A long-name line is accepted only before the first descriptor and the Add line.
            if (fields == 0 && addLine == 0 && StartsWith(e.text, kDbfLongNameStart) &&
                e.text.size() > std::strlen(kDbfLongNameEnd) &&
                e.text.compare(e.text.size() - std::strlen(kDbfLongNameEnd), std::string::npos, kDbfLongNameEnd) == 0)
                break;
            // 13 is the length of "Add " plus " records.", which keeps the suffix compare inside
            // the text; the number itself is matched to the record area later.
            if (addLine != 0 || fields == 0 || !StartsWith(e.text, "Add ") || e.text.size() < 13 ||
                e.text.compare(e.text.size() - 9, 9, " records.") != 0)
                return Describe(i, e) + ": an unexpected log line";
            addLine = i;
            break;
        case CB_RECORD_AREA:
            if (addLine == 0)
                return Describe(i, e) + ": the record area without \"Add %lu records.\"";
            recordArea = i;
            break;
        case CB_DBF_ERROR:
            // A no-header or no-descriptors error is accepted only before any descriptor; after
            // one, only the general or unknown error is.
            if ((StartsWith(e.text, kDbfNoHeader) || StartsWith(e.text, kDbfNoDescriptors)) && fields == 0) {
                error = i;
                break;
            }
            if (!StartsWith(e.text, kDbfGeneralError) && e.text != kDbfUnknownError)
                return Describe(i, e) + ": an unexpected error text";
            error = i;
            break;
        default:
            return Describe(i, e) + ": a code the analysis does not send here";
        }
    }
    // Only log and progress after the analysis lines: accepted with result 0, with no further
    // ending checks.
    if (fields == 0 && addLine == 0 && error == 0)
        return result == 0 ? "" : "a run without descriptors returned 1";
    if (!IsProgress(ev[n - 1], 100))
        return "a run that sent descriptors or an error does not end with progress 100";
    if (error != 0 && error != n - 2)
        return "the error is not followed at once by the final progress";
    if (error == 0 && recordArea == 0)
        return "a run without an error sent no record area";
    if (recordArea != 0) {
        const uint64_t firstRecord = ReadLe(ev[recordArea].bytes.data(), 8);
        const uint64_t count = ReadLe(ev[recordArea].bytes.data() + 8, 4);
        if (ev[addLine].text != "Add " + std::to_string(count) + " records.")
            return "\"" + ev[addLine].text + "\" does not match the record area's count " + std::to_string(count);
        if (recordArea != n - 2)
            return "the record area is not followed at once by the final progress";
        // Compared with the file only when its size is known and m_stopAt is UINT64_MAX; a first
        // record at size + 1 passes and expects 0 records.
        if (m_source.sizeKnown && m_stopAt == UINT64_MAX) {
            if (firstRecord > m_source.size + 1)
                return "first record at " + std::to_string(firstRecord) + ", past the end of the file";
            const uint64_t expected = ExpectedRecordCount(m_source.path, m_source.size, firstRecord, recordLength);
            if (count != expected)
                return "record count " + std::to_string(count) + " where the file holds " + std::to_string(expected);
        }
    }
    // Result 1 means descriptors were delivered, but a run that sent them and then ran out of
    // memory must return 0.
    const int32_t expectedResult = fields > 0 && !RanOutOfMemory() ? 1 : 0;
    if (result != expectedResult)
        return "result " + std::to_string(result) + " with " + std::to_string(fields) + " descriptors sent";
    return "";
}

std::string ContractRecorder::CheckMdb(int32_t result) const
{
    const std::vector<ContractEvent> &ev = m_events;
    const std::size_t n = ev.size();
    // Check already ensured at least two events, so ev[n - 1] exists; progress 100 must come last
    // and exactly once.
    if (!IsProgress(ev[n - 1], 100))
        return "the last callback is not progress 100";
    if (m_progressHundreds != 1)
        return "progress 100 was sent " + std::to_string(m_progressHundreds) + " times";
    if (n < 3)
        return "nothing between the source path and the final progress";
    // Out of memory before the analysis began: its error and the end.
    if (const std::string early = CheckOutOfMemory(result, CB_MDB_ERROR, 3); !early.empty())
        return early == "ok" ? "" : early;
    if (ev[2].code == CB_MDB_ERROR && StartsWith(ev[2].text, kMdbOpenError)) {
        // A failed open is exactly progress 0, path, error and progress 100: four events.
        if (n != 4)
            return "a failed open sends more than its error and the final progress";
        return result == 0 ? "" : "a failed open returned 1";
    }
    if (ev[2].code != CB_LOG_LINE || ev[2].text != kMdbAnalyzing)
        return "the opened source is not followed by \"Analyzing the source file...\": " + Describe(2, ev[2]);

    std::size_t tables = 0;
    // i + 1 < n leaves out the final progress 100, which is already checked.
    for (std::size_t i = 3; i + 1 < n; ++i) {
        const ContractEvent &e = ev[i];
        switch (e.code) {
        case CB_PROGRESS:
        case CB_LOG_LINE:
            break;
        case CB_TABLE_BEGIN:
            if (e.text.empty())
                return Describe(i, e) + ": a table without a name";
            ++tables;
            break;
        case CB_REPORT_CELL:
            if (tables == 0)
                return Describe(i, e) + ": a report cell before any table";
            break;
        case CB_MDB_ERROR:
            if (!StartsWith(e.text, kMdbGeneralError) && e.text != kMdbUnknownError && !StartsWith(e.text, kMdbDaoError))
                return Describe(i, e) + ": an unexpected error text";
            if (i + 2 != n)
                return Describe(i, e) + ": the error does not end the run";
            break;
        default:
            return Describe(i, e) + ": a code the Access engine does not send";
        }
    }
    // Result 1 needs at least one table begun and no out-of-memory end.
    if (result == 1 && tables == 0)
        return "result 1 without any table";
    if (result == 1 && RanOutOfMemory())
        return "a run that ran out of memory returned 1";
    return "";
}

// Lead bytes 0x80 to 0xC1 and above 0xF4 are refused outright, and decoded values are tested for
// overlong forms, surrogates and values past 0x10FFFF. E2 82 AC gives 0x20AC and passes; E0 80 80
// gives 0 and fails as overlong.
bool IsValidUtf8(const std::string &text)
{
    const auto *s = reinterpret_cast<const uint8_t *>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const uint8_t c = s[i];
        std::size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false; // cut off inside a character
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The name is one letter or '_' and then letters, digits or '_', at most 11 bytes, NUL-padded to
// byte 10; byte 11 holds the type letter and byte 31 must be 0. Returns the first broken rule, or
// "".
std::string CheckSentDescriptor(const uint8_t *d)
{
    // A letter, or '_' as in the "_NullFlags" system field of Visual FoxPro, which the engine
    // keeps so that its records are not read one byte short.
    if (!IsAsciiLetter(d[0]) && d[0] != '_')
        return "the name does not begin with a letter or '_'";
    std::size_t end = 1;
    while (end < 11 && d[end] != 0) {
        if (!IsAsciiLetter(d[end]) && !IsAsciiDigit(d[end]) && d[end] != '_')
            return "the name holds the byte " + std::to_string(d[end]);
        ++end;
    }
    for (std::size_t i = end; i < 11; ++i)
        if (d[i] != 0)
            return "the name is not padded with NUL bytes";
    // strchr also finds the NUL that ends kValidTypeLetters, so a 0 type byte must be refused
    // separately.
    if (std::strchr(kValidTypeLetters, d[11]) == nullptr || d[11] == 0)
        return "the type letter " + std::to_string(d[11]) + " is not valid";
    if (d[31] != 0)
        return "the flag byte is not 0";
    return "";
}

} // namespace robustness
