// The relations of the damaged database, reported as the table "MiravelMSysRelationships".
//
// MSysRelationships holds one row per pair of related fields; the catalogued-tables pass has
// rebuilt it in a work database (key "MSysRelationships" of the temporary-table map). Each
// usable row becomes one report row of five cells:
//
//   CELL  TITLE                     MSysRelationships FIELD
//   1     "Relation Name"           szRelationship (cleaned; a generated name when unusable)
//   2     "Primary Table"           szReferencedObject
//   3     "Field in Primary Table"  szReferencedColumn
//   4     "Foreign Table"           szObject
//   5     "Field in Foreign Table"  szColumn
//
// A row with any of the four table and field texts empty, or any of them Null, gives nothing.
// The fields are read in the order name, primary table, foreign table, primary field, foreign
// field, and a row stops at its first empty one, so a skipped row may have used up a generated
// relation number.
#pragma once

#include "mrv.h"

#include <array>

namespace mdb {

inline constexpr const char *kRelationsReportTable = MRV_RELATIONS_REPORT_TABLE;

inline constexpr std::array<const char *, 5> kRelationTitles{
    "Relation Name", "Primary Table", "Field in Primary Table", "Foreign Table", "Field in Foreign Table"};

} // namespace mdb
