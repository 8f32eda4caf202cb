// Checks of the fields that stand for lost descriptors: what the engine's generated fields
// must hold against the sound table's fields they stand for, and how the records show them.
#pragma once

#include "ProgramReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dbftest {

using Descriptors = std::vector<std::vector<uint8_t>>;

uint32_t LengthOf(const Descriptors &descriptors, std::size_t first, std::size_t count);

// A name the engine generated ("Field%lu").
bool IsGeneratedName(const std::vector<uint8_t> &descriptor);

// The descriptors with every generated name blanked: generated names count on from one run
// to the next.
Descriptors WithoutGeneratedNames(Descriptors descriptors);

// The fields that stand for the lost sound fields [first, first + count), from `at` on in the
// damaged descriptors: generated names, character fields or fields of a type the bytes show
// (a number, date or logical ending in a sound field of that type; a number may end in a
// memo field of the dBASE family, whose block number it is, or in a text field of digits; a
// memo reference or one of level 7's binary numbers is the whole sound field of its kind),
// carrying the level-7 mark where the sound fields do, covering exactly the lost fields'
// bytes, and no more than were lost when the engine could count them (countKnown: the
// terminator tells the count and the dialect; without it, no generated field carries the
// level-7 mark, and level 7's binary fields are character fields). Returns how many there are.
std::size_t ExpectGeneratedFields(const Descriptors &damaged, std::size_t at, const Descriptors &sound,
                                  std::size_t first, std::size_t count, bool countKnown = true);

// The sound descriptors with [first, first + count) replaced by the damaged run's generated
// ones [first, first + generated).
Descriptors WithGenerated(const Descriptors &sound, std::size_t first, std::size_t count, const Descriptors &damaged,
                          std::size_t generated);

// Every field outside the generated ones shows what the sound record shows; the generated
// ones hold the bytes of the fields they stand for, one of a number, date, logical or binary
// type shows the value of the sound field it lies in (a memo's block number shows as the
// number it is), and a memo reference shows the memo's text. The records are compared
// pairwise.
void ExpectSameValuesAround(const Descriptors &soundDescriptors, const std::vector<ShownRecord> &sound,
                            const Descriptors &damagedDescriptors, const std::vector<ShownRecord> &damaged,
                            std::size_t first, std::size_t count, std::size_t generated);

} // namespace dbftest
