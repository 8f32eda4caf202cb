// The export of libMRV.so: the engines' shared export around one CMdbEngine run.
#include "EngineExport.h"
#include "MdbEngine.h"
#include "mrv.h"

#include <atomic>

namespace {

// The engine's table store keeps process-wide state for the length of a run, so runs must not
// overlap: a call made while another runs (another thread, or a callback of the running call)
// is refused before it touches anything.
std::atomic_flag g_runInProgress = ATOMIC_FLAG_INIT;

class RunInProgress {
public:
    RunInProgress() : m_owner(!g_runInProgress.test_and_set(std::memory_order_acquire)) {}
    ~RunInProgress()
    {
        if (m_owner)
            g_runInProgress.clear(std::memory_order_release);
    }
    RunInProgress(const RunInProgress &) = delete;
    RunInProgress &operator=(const RunInProgress &) = delete;
    bool Owner() const { return m_owner; }

private:
    bool m_owner;
};

} // namespace

extern "C" int32_t RepairDatabase(const EngineArgumentBlock *maskedBlock)
{
    const RunInProgress run;
    if (!run.Owner())
        return 0;
    return engine::CallMaskedExport<mdb::CMdbEngine>(maskedBlock, MRV_BLOCK_MASK);
}
