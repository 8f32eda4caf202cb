// Inside the DAO layer only: the registry behind DaoEngine.h that lets AfxDaoTerm find every
// open workspace and database.
#pragma once

namespace mdb {

class CDaoDatabase;
class CDaoWorkspace;

namespace dao_state {

// Starts DAO when it does not run; returns the version it runs with.
int StartEngine();

void AddWorkspace(CDaoWorkspace *workspace);
void RemoveWorkspace(CDaoWorkspace *workspace);
void AddDatabase(CDaoDatabase *database);
void RemoveDatabase(CDaoDatabase *database);

} // namespace dao_state

} // namespace mdb
