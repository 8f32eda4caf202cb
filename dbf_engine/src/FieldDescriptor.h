// The 32-byte field descriptor of a DBF table: the tests that judge it and the repair of what
// is accepted.
//
//   OFFSET SIZE DESCRIPTION
//   0      11   field name: ASCII, padded with NUL bytes (11 characters have no NUL)
//   11     1    type letter
//   12     4    field address in memory (dBASE) or offset in the record (FoxPro)   travels as read
//   16     1    field length, bytes, unsigned
//   17     14   decimal count, work area, flags, reserved                          travel as read
//   31     1    flag byte (index flag in dBASE IV)                                 set to 0
//
// Descriptors stand at offset 32 + 32 x i of the table. The engine sends the repaired
// descriptors to its caller, which passes them back to RepairFieldValue and ReadMemoText.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dbf {

inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kNameWidth = 11;
inline constexpr std::size_t kTypeOffset = 11;
inline constexpr std::size_t kLengthOffset = 16;
inline constexpr std::size_t kFlagOffset = 31;

using DescriptorBytes = std::array<uint8_t, kDescriptorSize>;

// The accepted, repaired descriptors of one table, in table order.
using FieldList = std::vector<DescriptorBytes>;

// Type letters the system knows (upper case only) and those whose values live in a memo file.
inline constexpr char kValidTypeLetters[] = "BCDFGILMNPTVXY";
inline constexpr char kMemoTypeLetters[] = "GMPV";

bool IsValidTypeLetter(uint8_t type);
bool IsMemoTypeLetter(uint8_t type);

// A valid field name over a name area of the given width: byte 0 is a letter or '_' (the
// FoxPro system field "_NullFlags"), the bytes up to the first NUL are letters, digits or '_',
// and every byte from that NUL on is NUL. Letters are ASCII; bytes of 0x80 and above are none.
bool IsValidFieldName(const uint8_t *name, std::size_t width);

// TRUE when at least two of the name test, the type test and the length test pass.
bool ScoreFieldDescriptor(const DescriptorBytes &descriptor);

// Makes the name area a valid field name in place, keeping its length and shape where the
// name has anything usable, else writing a generated name.
void RepairFieldName(uint8_t *name, std::size_t width);

// "Field%lu" with the library-wide counter, which it increments.
std::string MakeDefaultFieldName();

// Name repair; an unknown type letter becomes 'C'; the flag byte becomes 0.
void RepairFieldDescriptor(DescriptorBytes &descriptor);

bool HasMemoFields(const FieldList &fields);

} // namespace dbf
