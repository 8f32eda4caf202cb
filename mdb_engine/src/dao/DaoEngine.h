// The process-wide state of the DAO layer: the engine version and DAO's termination.
//
// As with DAO, the version is read when DAO starts, that is when the first workspace opens
// (a database without a workspace of its caller opens one of its own). Setting it while DAO
// runs changes nothing until DAO has been terminated and starts again. A run sets it before
// it makes any DAO object, and ends with AfxDaoTerm.
//
// Like DAO's state, this state is not guarded: the layer serves one thread at a time.
#pragma once

namespace mdb {

// 35 (DAO 3.5) or 36 (DAO 3.6); anything else is CDaoException daoInvalidArgument. The
// setting starts as 35.
void AfxDaoSetEngineVersion(int version);

// The setting that the next start of DAO reads.
int AfxDaoGetEngineVersion();

// The version DAO runs with, or 0 while it does not run.
int AfxDaoRunningEngineVersion();

// The role of the class library's DAO termination: closes every database that is still open
// (with their table definitions and recordsets) and every workspace, and stops DAO, so that
// the next start reads the version again. Objects that were open stay valid C++ objects: they
// report IsOpen() false and refuse further work with daoObjectInvalid. Never throws.
void AfxDaoTerm() noexcept;

// Databases open in this process (for checks that a run leaves none open).
int AfxDaoOpenDatabaseCount();

} // namespace mdb
