// The table recovery passes, in the order the run calls them:
//
//   1. catalogued tables   each table the catalog names, from its definition and its own data
//                          pages, under its catalog name; system tables are set aside (and
//                          MSysRelationships rebuilt in a work database for the relations);
//   2. uncatalogued tables each definition not yet used that owns data pages not yet read;
//   3. orphan matching     each group of data pages not yet read: with the definition its pages
//                          name when that parses, else with every free definition its rows fit
//                          (a group that fits two definitions is recovered twice), up to the
//                          limits of OrphanMatchLimits;
//   4. schema-only tables  each definition still unused, with its columns and no rows;
//   5. orphan groups       each group still unread, as a table of generated Text columns.
//
// The passes are members of CMdbEngine (MdbEngine.h); this file holds what they share. The done
// flags of the found pages carry the state from one pass to the next: a definition or a group
// that is done takes part in no later pass. Every table but the catalogued ones gets the next
// "Recovered_Table%lu" name (and so does a catalogued one whose name is one the engine gives its
// own tables); the groups are visited in the found pages' fixed order, so the names are the
// same on every run over the same file. Each pass asks the stop query before each catalog
// entry, definition or group it takes on (and the orphan matching before each definition it
// tries), so a stop ends it there, as it ends a scan.
#pragma once

#include <cstdint>

namespace mdb {

class CPageScanner;
struct PageEntry;

// The found definition entry at offset, or null.
PageEntry *FindDefinition(CPageScanner &reader, uint64_t offset);
// True when a found definition entry at offset exists and is done.
bool IsDefinitionDone(CPageScanner &reader, uint64_t offset);

// How far the orphan matching goes: the definitions one group is recovered with, and the tables
// and value cells (rows x columns) of the whole pass. The numbers and their reasons stand with
// ForFile, in RecoveryPasses.cpp.
struct OrphanMatchLimits {
    uint32_t definitionsPerGroup = 0;
    uint64_t tables = 0;
    uint64_t cells = 0;

    // The limits for a file of fileLength bytes read with pages of pageSize bytes.
    static OrphanMatchLimits ForFile(uint64_t fileLength, uint32_t pageSize);
};

} // namespace mdb
