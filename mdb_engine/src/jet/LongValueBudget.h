// CLongValueBudget: how many bytes the long values (Memo, OLE object) of one run may gather,
// all together, from the rows their references point to.
//
// A long value lies outside the row that refers to it, and nothing in a file keeps many
// references from pointing at the same rows: 10 rows of 255 Memo columns that all point at one
// chain of 150 pages make 2.3 GB of cells out of a 680 KB file, and the sum grows with the
// square of the file. Each value is already cut to the file's length (it cannot hold more bytes
// than the file); the budget bounds the sum. An honest file stores each long value once, so its
// long values together are no larger than the data it holds, and the few readings of a table
// that a run makes more than once (a group of pages recovered under two definitions) stay
// within a few times that. Hence
//     budget = max(kFloor, kPerDataByte x the bytes of data the file holds)
// The data leaves out the holes of a sparse file: they read as zeros, so no long value lies in
// them, and a file that is mostly holes must not buy a budget by its length. The floor keeps a
// small file from ever being cut for reading its few long values more than once.
//
// What a value is charged: the bytes it gathers from other rows (the one-row and the chain
// forms), after the cut to its length field. Inline data is a part of the row that holds it and
// costs nothing. The cells of the report and the rows written into the work databases (the
// catalog, MSysRelationships) are made from one reading of each value, so they share the one
// budget of the run, which the engine holds (CMdbEngine::LongValues). A value that the budget
// cuts is cut where the budget ends; once it is spent no further value is read at all. The text
// of a cut Memo ends in "(Truncated...)" (an OLE object stays bytes, its cell reads "OLE Data"),
// and the run logs once, at its end, how many values were cut.
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine {
class CFile64;
}

namespace mdb {

class CLongValueBudget {
public:
    static constexpr uint64_t kFloor = 16u * 1024 * 1024; // bytes, whatever the file's size
    static constexpr uint64_t kPerDataByte = 4;           // bytes per byte of data of the file

    // No bound: a reader outside a run.
    CLongValueBudget() = default;
    explicit CLongValueBudget(uint64_t bytes) : m_left(bytes) {}

    // The budget of a run over the source (max(kFloor, kPerDataByte x DataBytes)).
    static CLongValueBudget ForSource(const engine::CFile64 &source);
    // The bytes of data the file holds: its length without the holes a sparse file has.
    static uint64_t DataBytes(const engine::CFile64 &source);

    // The bytes a value that may hold up to wanted bytes may still gather.
    uint64_t Allowance(uint64_t wanted) const { return std::min(wanted, m_left); }
    // Takes the bytes a value gathered (at most its allowance); cut: the budget cut it short.
    void Charge(uint64_t bytes, bool cut)
    {
        m_left -= std::min(bytes, m_left);
        if (cut)
            ++m_cutValues;
    }

    uint64_t Left() const { return m_left; }
    bool Spent() const { return m_left == 0; }
    // The values the budget cut short so far.
    uint32_t CutValues() const { return m_cutValues; }

private:
    uint64_t m_left = UINT64_MAX;
    uint32_t m_cutValues = 0;
};

} // namespace mdb
