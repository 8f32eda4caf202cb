// The DAO work-database layer: the engine's own CDaoWorkspace, CDaoDatabase, CDaoTableDef,
// CDaoRecordset and CDaoException over SQLite 3. Include this header to use the layer.
//
// The engine rebuilds system tables of a damaged database (its catalog, its relations) as
// tables of temporary "work databases", writes the decoded rows into them and reads them back.
// DAO did that on Windows; here each work database is one SQLite file at the path the engine
// gives it. The engine reads back only what it wrote itself, so the layer keeps DAO's meaning
// where the engine depends on it and nothing more:
//
//   - each field keeps its DAO/Jet type number, size, attributes, required flag and the rest
//     of its description, and a value read back has the kind of the field's type
//     (DaoFieldTypes.h: INTEGER for Boolean, Byte, Integer, Long, Currency; REAL for Single,
//     Double, Date; TEXT for Text, Memo, GUID; BLOB for Binary and OLE; NULL as NULL);
//   - DAO's refusals are raised as CDaoException with DAO's error number and text, so the
//     callers' handlers work as designed (DaoDefinitionRules.h, DaoRecordset.h, DaoDatabase.h);
//   - the engine version (35 or 36) and the locale are recorded in each database, and
//     AfxDaoTerm closes everything still open (DaoEngine.h);
//   - rows are read in the order they were added (a table-type recordset without an index).
//
// Safety: names and values come from damaged files. No text of theirs ever becomes SQL: every
// identifier is quoted (SqlText.h), every value is a bound parameter. Work databases live in a
// private folder per run (CWorkFolder, WorkFolder.h) and are created exclusively. A database
// whose file cannot be made or written (a full disk, no descriptor left) goes on in memory
// under its path (WorkFiles.h, CDaoDatabase::MemoryReason).
//
// A run, as the driver and the passes use the layer:
//
//     AfxDaoSetEngineVersion(36);                  // before any DAO object
//     CWorkFolder work;                            // removed however the run ends
//     const std::string path = work.NewDatabasePath();
//     {
//         CDaoDatabase db;
//         db.Create(path, dbLangGeneral, 0);
//         CDaoTableDef def(&db);
//         def.Create("TempMSysObjects");
//         def.CreateField("Id", dbLong, 4);         // or CreateField(CDaoFieldInfo)
//         def.Append();
//         CDaoRecordset rs(&db);
//         rs.Open(&def);                           // table-type
//         rs.AddNew(); rs.SetFieldValue(0, COleVariant::FromI4(5)); rs.Update();
//         rs.Close(); def.Close(); db.Close();
//     }
//     work.RemoveDatabase(path);                   // or leave it to the folder
//     AfxDaoTerm();                                // closes whatever is still open
//
// Everything runs on the caller's thread; the layer's process-wide state is not guarded.
#pragma once

#include "DaoConstants.h"
#include "DaoDatabase.h"
#include "DaoEngine.h"
#include "DaoException.h"
#include "DaoInfo.h"
#include "DaoRecordset.h"
#include "DaoTableDef.h"
#include "DaoWorkspace.h"
#include "OleVariant.h"
#include "WorkFiles.h"
#include "WorkFolder.h"
