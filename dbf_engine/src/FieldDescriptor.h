// The 32-byte field descriptor of a DBF table: the tests that judge it and the repair of what
// is accepted.
//
//   OFFSET SIZE DESCRIPTION
//   0      11   field name: ASCII, padded with NUL bytes (11 characters have no NUL)
//   11     1    type letter
//   12     4    field address in memory (dBASE) or offset in the record (FoxPro)   travels as read
//   16     1    field length, bytes, unsigned
//   17     1    decimal count; in a character field the high byte of its length   travels as read
//   18     13   flags (Visual FoxPro: 0x02 nullable), work area, reserved          travel as read
//   31     1    flag byte (index flag in dBASE IV)                                 set to 0
//
// Descriptors stand at offset 32 + 32 x i of the table. The engine sends the repaired
// descriptors to its caller, which passes them back to RepairFieldValue and ReadMemoText.
#pragma once

#include "hvn.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dbf {

inline constexpr std::size_t kDescriptorSize = HVN_DESCRIPTOR_SIZE;
inline constexpr std::size_t kNameWidth = 11;
inline constexpr std::size_t kTypeOffset = 11;
inline constexpr std::size_t kLengthOffset = 16;
inline constexpr std::size_t kDecimalCountOffset = 17;
inline constexpr std::size_t kFlagOffset = 31;

using DescriptorBytes = std::array<uint8_t, kDescriptorSize>;

// The accepted, repaired descriptors of one table, in table order.
using FieldList = std::vector<DescriptorBytes>;

// Type letters the system knows (upper case only, with Harbour's binary types + autoincrement,
// @ timestamp, = modification time and ^ row version), and those that only tables of the
// Visual FoxPro family know (W blob, Q varbinary; V varchar is known to both, as dBASE's
// variable field elsewhere). Which of them are memo fields in which family: HvnIsMemoType
// (hvn.h). Level-7 tables have a set of their own (TableLayout.h).
inline constexpr char kValidTypeLetters[] = "BCDFGILMNPTVXY+@=^";
inline constexpr char kVisualFoxProTypeLetters[] = "WQ";

// version: the table's version byte; 0 judges as a table of the dBASE family.
bool IsValidTypeLetter(uint8_t type, uint8_t version = 0);

// The field's length in its record (HvnFieldLength: a character field keeps the high byte of
// a length above 255 in its decimal count).
inline uint32_t FieldLength(const DescriptorBytes &descriptor) { return HvnFieldLength(descriptor.data()); }

// A valid field name over a name area of the given width: byte 0 is a letter or '_' (the
// FoxPro system field "_NullFlags"), the bytes up to the first NUL are letters, digits or '_',
// and every byte from that NUL on is NUL. Letters are ASCII; bytes of 0x80 and above are none.
bool IsValidFieldName(const uint8_t *name, std::size_t width);

// How many of the name test, the type test and the length test pass (0 to 3).
int FieldDescriptorTestsPassed(const DescriptorBytes &descriptor, uint8_t version = 0);
// TRUE when at least two of the three tests pass.
bool ScoreFieldDescriptor(const DescriptorBytes &descriptor, uint8_t version = 0);

// Makes the name area a valid field name in place, keeping its length and shape where the
// name has anything usable, else writing a generated name.
void RepairFieldName(uint8_t *name, std::size_t width);

// "Field%lu" with the library-wide counter, which it increments.
std::string MakeDefaultFieldName();

// Name repair; a type letter the table's family does not know becomes 'C' (with decimal count
// 0, so that its length stays that of its length byte); the flag byte becomes 0, and bytes that
// read as the level-7 mark (hvn.h) become 0 too, as only the level-7 form carries it.
void RepairFieldDescriptor(DescriptorBytes &descriptor, uint8_t version = 0);

// A character field with a generated name that stands for the bytes of a lost descriptor:
// length up to 65535, its high byte in the decimal count.
DescriptorBytes MakeStandInDescriptor(uint32_t length);
inline constexpr uint32_t kMaxCharacterLength = 0xFFFF;

// TRUE when a field of the table is a memo field (HvnIsMemoType in the family of the table's
// version byte), so that the analysis opens the memo file.
bool HasMemoFields(const FieldList &fields, uint8_t version);

} // namespace dbf
