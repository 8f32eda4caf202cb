// The text of one memo field, as ReadMemoText delivers it into its caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbf {

// The memo block number a memo field holds: decimal text (digits and blanks), or in a 4-byte
// field an unsigned 32-bit LE number (Visual FoxPro). FALSE when there is none.
bool ParseMemoBlockNumber(const char *field, std::size_t length, uint32_t &block);

// Fills output (outputSize bytes) with zeros, then with the memo's text: its bytes unchanged,
// "Picture" or "Object" for FoxPro binary blocks, and a text longer than the buffer cut to the
// buffer with "(Truncated...)" over its last 14 bytes (over all of a smaller buffer). Every
// unusable input leaves the buffer all zero; so does a failure of the file layer.
void GetMemoText(const char *field, const uint8_t *descriptor, int memoHandle, uint32_t blockSize,
                 const char *memoPath, char *output, uint32_t outputSize);

} // namespace dbf
