// What DAO refuses in a table definition, checked before anything reaches the database.
//
//   refusal                                                     error
//   an invalid name of a table, field or index (DaoNames.h)     daoInvalidName (3125)
//   a type number DAO does not know                             daoInvalidFieldType (3259)
//   a Text or Binary size below 0 or above 255                  daoInvalidArgument (3001)
//   attribute bits DAO does not know; AutoNumber off a Long     daoInvalidArgument (3001)
//   a second field of the same name (without regard to case)    daoDuplicateField (3191)
//   a 256th field                                               daoTooManyFields (3190)
//   an index without fields, or with more than 10               daoNoFieldDefined (3264) /
//                                                               daoInvalidArgument (3001)
//   an index field that is not a field of the table             daoInvalidIndexField (3409)
//   a second index of the same name (without regard to case)    daoIndexExists (3284)
//   a second primary index                                      daoPrimaryKeyExists (3283)
//   table attributes other than hidden and system               daoInvalidArgument (3001)
//
// What is accepted is normalised as DAO stores it: a Text or Binary size of 0 becomes 255 (a
// decoder given no maximum length cuts nothing, so 255 refuses the fewest values), every other
// type gets its own size (DaoFieldTypes.h), allow-zero-length stays only on Text and Memo, an
// index field names the field as the table spells it, and an index is never foreign.
#pragma once

#include "DaoCatalog.h"
#include "DaoInfo.h"

namespace mdb {

void CheckTableAttributes(int32_t attributes);

// field as it will be stored, checked against the fields table already has.
CDaoFieldInfo CheckNewField(const DaoTableDefinition &table, const CDaoFieldInfo &field);

// index as it will be stored, checked against table's fields and indexes.
CDaoIndexInfo CheckNewIndex(const DaoTableDefinition &table, const CDaoIndexInfo &index);

// Runs every rule over a definition read back from a file; daoUnrecognizedFormat when one fails.
void CheckStoredDefinition(const DaoTableDefinition &table, const std::string &file);

// The position of the field named name (without regard to case), or -1.
int FindFieldPosition(const DaoTableDefinition &table, const std::string &name);

} // namespace mdb
