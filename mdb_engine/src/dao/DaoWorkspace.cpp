/*
 * Opens a workspace and registers it with the shared engine state, keeping the engine version that
 * the start reported; closing closes its databases and unregisters it.
 */
#include "DaoWorkspace.h"

#include "DaoConstants.h"
#include "DaoDatabase.h"
#include "DaoEngineState.h"

namespace mdb {

CDaoWorkspace::~CDaoWorkspace()
{
    Close();
}

void CDaoWorkspace::Open()
{
    if (m_open)
        return;
    m_engineVersion = dao_state::StartEngine();
    m_open = true;
    dao_state::AddWorkspace(this);
}

void CDaoWorkspace::Close() noexcept
{
    if (!m_open)
        return;
    // Each database removes itself from the list as it closes.
    while (!m_databases.empty())
        m_databases.back()->Close();
    dao_state::RemoveWorkspace(this);
    m_open = false;
    m_engineVersion = 0;
}

std::string CDaoWorkspace::GetVersion() const
{
    // Any other value, including 0 while closed, gives "".
    switch (m_engineVersion) {
    case kDaoEngineVersion35: return "3.5";
    case kDaoEngineVersion36: return "3.6";
    default: return {};
    }
}

} // namespace mdb
