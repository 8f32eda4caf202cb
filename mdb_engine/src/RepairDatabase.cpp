// The export of libMRV.so: the engines' shared export around one CMdbEngine run.
#include "EngineExport.h"
#include "MdbEngine.h"
#include "mrv.h"

extern "C" int32_t RepairDatabase(const EngineArgumentBlock *maskedBlock)
{
    return engine::CallMaskedExport<mdb::CMdbEngine>(maskedBlock, MRV_BLOCK_MASK);
}
