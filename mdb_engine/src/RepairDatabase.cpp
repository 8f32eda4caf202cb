// The export of libMRV.so: unmask a copy of the argument block and run one repair.
#include "RepairDatabase.h"

#include "MdbEngine.h"
#include "mrv.h"

#include <memory>

namespace mdb {

int RunRepair(const char *sourcePath, uintptr_t reserved, uint32_t optionWord, const char *targetPath,
              EngineCallback callback, uintptr_t userData)
{
    auto engine = std::make_unique<CMdbEngine>(callback, userData);
    const std::string source = sourcePath ? sourcePath : "";
    const std::string target = targetPath ? targetPath : "";
    return engine->Repair(source, reserved, optionWord, target);
}

} // namespace mdb

extern "C" int32_t RepairDatabase(const EngineArgumentBlock *maskedBlock)
{
    if (!maskedBlock)
        return 0;
    EngineArgumentBlock block = *maskedBlock;
    EngineMaskBlock(&block, MRV_BLOCK_MASK);
    try {
        return mdb::RunRepair(reinterpret_cast<const char *>(block.sourcePath), block.reserved,
                              static_cast<uint32_t>(block.options),
                              reinterpret_cast<const char *>(block.targetPath),
                              reinterpret_cast<EngineCallback>(block.callback), block.userData);
    } catch (...) {
        // Nothing may escape into the caller, not even a failure to allocate the engine.
        return 0;
    }
}
