/*
 * Keeps an unmasked copy of the argument block that a window hands a fake engine, and reads the
 * paths, options and callback from that copy.
 */
#include "FakeEngineCall.h"

#include <cstring>

namespace guitest {

FakeEngineCall::FakeEngineCall(const EngineArgumentBlock *maskedBlock, unsigned char mask)
{
    std::memcpy(&m_block, maskedBlock, sizeof m_block);
    // Only the copy is unmasked. The block the window handed over stays as it was.
    EngineMaskBlock(&m_block, mask);
}

std::string FakeEngineCall::Source() const { return reinterpret_cast<const char *>(m_block.sourcePath); }

std::string FakeEngineCall::Target() const { return reinterpret_cast<const char *>(m_block.targetPath); }

uint32_t FakeEngineCall::Options() const { return static_cast<uint32_t>(m_block.options); }

int32_t FakeEngineCall::Send(int32_t code, const void *data) const
{
    auto callback = reinterpret_cast<EngineCallbackFn>(m_block.callback);
    return callback(code, data, m_block.userData);
}

} // namespace guitest
