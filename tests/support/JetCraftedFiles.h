// Crafted Jet files whose parts point at one another, as a hostile file is made: every part
// passes the page tests, and together they make the recovery passes multiply their work. Built
// with the table-definition and data-page writers, in both formats; the tests use them at a
// small scale, the benchmarks at full size.
//
// Definitions packed in pages (DefinitionsEvery64Bytes): one definition of one Long column
// (number 0, fixed at offset 0, 4 bytes, no name) begins at every 64th byte of the pages, so a
// page of 4096 [2048] bytes holds 64 [32] definitions. A Jet 3 definition needs 62 bytes; a
// Jet 4 one 90 (its column record starts at page byte 63, its name length ends at 90), so each
// runs 26 bytes into the next, and the bytes they meet agree:
//   BYTES OF THE NEXT (PAGE OFFSETS)     BYTES OF THIS ONE (64 + OFFSET)
//   0-3    page type, 3 unread bytes     record bytes 1-4 (unread): the same bytes
//   4-7    next page 0                   column number 0 and variable index 0
//   8-11   length field                  record bytes 9-12 (unread): the same bytes
//   12-25  unread header bytes           flags, fixed offset, length, name length 0
// Orphan data pages (FittingOrphanPages): each names an owner page that holds nothing (past the
// end of the file), and each of its rows is a row of one Long column with a value, so it fits
// every definition above and none of the passes before the orphan matching takes it.
//
// Data pages inside one another (DataPagesInsideOneAnother): a data page begins at every 32nd
// byte, each of its own owner (past the end of the file) and with one row that runs from just
// behind its offset table to its end, over the pages that begin after it: a row of one column
// (a column count of 1, its value Null), which fits every definition above. So a few pages of
// the file hold as many groups as there are 32-byte steps in them:
//   OFFSET IN EACH 32-BYTE STEP      CONTENT
//   0-13 [0-9]                       the page header (row count 1)
//   14-15 [10-11]                    its row offset entry: 16 [12]
//   16-17 [12]                       the row's column count 1; the rest of the step is 0, so the
//                                    row's last byte (its null bitmap, at step offset 31) is too
//
// A definition chain of first pages (ChainOfFirstPages): each page is a whole one-column
// definition whose next-page field names the page after it, so each is a first page and the
// rest of the chain is its continuation.
#pragma once

#include "JetPageBuilder.h"

#include <cstdint>

namespace testsupport {

// The distance of the packed definitions.
inline constexpr uint32_t kPackedDefinitionStride = 64;

// Definitions packed at every 64th byte of pageCount pages from firstPage on; the byte after
// the last page holds what the last definition runs over (Jet 4).
void DefinitionsEvery64Bytes(JetFileImage &image, uint32_t firstPage, uint32_t pageCount);
// The packed definitions a page holds.
uint32_t PackedDefinitionsPerPage(JetVersion version);

// pageCount data pages from firstPage on, each with rowsPerPage rows of one Long column (the
// values 1, 2, ...), page i owned by the page number ownerBase + i.
void FittingOrphanPages(JetFileImage &image, uint32_t firstPage, uint32_t pageCount, uint32_t rowsPerPage,
                        uint32_t ownerBase);

// count data pages inside one another from offset on, page i owned by page ownerBase + i; the
// image reaches to the end of the last one.
void DataPagesInsideOneAnother(JetFileImage &image, uint64_t offset, uint32_t count, uint32_t ownerBase);
// The distance of the data pages inside one another.
inline constexpr uint32_t kNestedDataPageStride = 32;

// pageCount definition pages from firstPage on, each a one-column definition (a Long named "A")
// whose next-page field names the next page; the last names 0.
void ChainOfFirstPages(JetFileImage &image, uint32_t firstPage, uint32_t pageCount);

} // namespace testsupport
