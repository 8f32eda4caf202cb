#include "DaoEngine.h"

#include "DaoConstants.h"
#include "DaoDatabase.h"
#include "DaoEngineState.h"
#include "DaoException.h"
#include "DaoWorkspace.h"

#include <algorithm>
#include <vector>

namespace mdb {

namespace {

struct EngineState {
    int requestedVersion = kDaoEngineVersion35;
    int runningVersion = 0; // 0: DAO does not run
    std::vector<CDaoWorkspace *> workspaces;
    std::vector<CDaoDatabase *> databases;
};

EngineState &State()
{
    static EngineState state;
    return state;
}

template <typename T>
void Erase(std::vector<T *> &list, T *item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

void AfxDaoSetEngineVersion(int version)
{
    if (version != kDaoEngineVersion35 && version != kDaoEngineVersion36)
        throw CDaoException::FromCode(daoInvalidArgument);
    State().requestedVersion = version;
}

int AfxDaoGetEngineVersion()
{
    return State().requestedVersion;
}

int AfxDaoRunningEngineVersion()
{
    return State().runningVersion;
}

void AfxDaoTerm() noexcept
{
    EngineState &state = State();
    // Each object leaves its list as it closes, and closing one may close others: the last one
    // listed is closed until none is left (at most as many times as there were, whatever a
    // close does). No copy of the lists is made: the end of a run must need no memory.
    for (std::size_t left = state.databases.size(); left > 0 && !state.databases.empty(); --left)
        state.databases.back()->Close();
    for (std::size_t left = state.workspaces.size(); left > 0 && !state.workspaces.empty(); --left)
        state.workspaces.back()->Close();
    state.runningVersion = 0;
}

int AfxDaoOpenDatabaseCount()
{
    return static_cast<int>(State().databases.size());
}

namespace dao_state {

int StartEngine()
{
    EngineState &state = State();
    if (state.runningVersion == 0)
        state.runningVersion = state.requestedVersion;
    return state.runningVersion;
}

void AddWorkspace(CDaoWorkspace *workspace) { State().workspaces.push_back(workspace); }
void RemoveWorkspace(CDaoWorkspace *workspace) { Erase(State().workspaces, workspace); }
void AddDatabase(CDaoDatabase *database) { State().databases.push_back(database); }
void RemoveDatabase(CDaoDatabase *database) { Erase(State().databases, database); }

} // namespace dao_state

} // namespace mdb
