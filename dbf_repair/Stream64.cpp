/*
 * Stream errors and the 64-bit stream classes. TStream64's two base Seek forms forward to each
 * other, and m_baseSeekRunning catches a class that overrides neither. THandleStream64 passes
 * reads, writes, seeks and truncation straight to FileHandle on its descriptor. TFileStream64
 * opens or creates the file through SharedFileOpen, throws when that fails and closes the
 * descriptor it owns. Error texts put the display form of the file name where "%s" stands.
 */
#include "dbf_repair/Stream64.h"

#include "dbf_repair/platform/FileHandle.h"
#include "dbf_repair/platform/SharedFileOpen.h"
#include "frontend_common/NativePath.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <typeinfo>

namespace {

bool FitsInt32(int64_t value)
{
    // Both ends count: 2147483647 fits and 2147483648 does not.
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

std::string WithFileName(const char *pattern, const QString &fileName)
{
    QString text = QString::fromLatin1(pattern);
    text.replace(QStringLiteral("%s"), KestroUtils::DisplayPath(fileName));
    return text.toStdString();
}

// The name of the object's own class without namespaces, as the stream error names it.
std::string ClassNameOf(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free; when demangling fails, the
    // mangled name is used as it is.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Keeps what follows the last "::", so "ns::TFoo" gives "TFoo".
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

} // namespace

ERangeError::ERangeError() : std::runtime_error("Range check error") {}

EFCreateError::EFCreateError(const QString &fileName) : EStreamError(WithFileName("Cannot create file %s", fileName)) {}

EFOpenError::EFOpenError(const QString &fileName) : EStreamError(WithFileName("Cannot open file %s", fileName)) {}

EWin32Error::EWin32Error(int code)
    : std::runtime_error("System Error. Code: " + std::to_string(code) + ". " + std::strerror(code)), m_code(code)
{
}

// --- TStream64 -------------------------------------------------------------------------

void TStream64::SetSize(int32_t) {}

void TStream64::SetSize(int64_t newSize)
{
    if (!FitsInt32(newSize))
        throw ERangeError();
    SetSize(static_cast<int32_t>(newSize));
}

void TStream64::ThrowSeekNotImplemented() const
{
    // typeid on *this gives the dynamic type, so the text names the derived class that left Seek
    // alone, not TStream64.
    throw EStreamError(ClassNameOf(typeid(*this)) + ".Seek not implemented");
}

int32_t TStream64::Seek(int32_t offset, uint16_t origin)
{
    // Reached from the base 64-bit form: the class overrides neither form.
    if (m_baseSeekRunning == BaseSeek::Seek64)
        ThrowSeekNotImplemented();
    // Trace for a class that overrides neither form: a 32-bit call marks Seek32 and calls the
    // virtual 64-bit form, which lands in the base one, sees Seek32 and throws; a 64-bit entry
    // fails the same way in the other direction. Restore puts back the outer state on return and
    // on throw, so the next call starts from None.
    const BaseSeek outer = m_baseSeekRunning;
    m_baseSeekRunning = BaseSeek::Seek32;
    struct Restore {
        BaseSeek &running;
        BaseSeek value;
        ~Restore() { running = value; }
    } restore{m_baseSeekRunning, outer};
    return static_cast<int32_t>(Seek(static_cast<int64_t>(offset), static_cast<TSeekOrigin>(origin)));
}

int64_t TStream64::Seek(int64_t offset, TSeekOrigin origin)
{
    if (m_baseSeekRunning == BaseSeek::Seek32)
        ThrowSeekNotImplemented();
    // Checked before forwarding, because the 32-bit form cannot carry a larger offset.
    if (!FitsInt32(offset))
        throw ERangeError();
    const BaseSeek outer = m_baseSeekRunning;
    m_baseSeekRunning = BaseSeek::Seek64;
    struct Restore {
        BaseSeek &running;
        BaseSeek value;
        ~Restore() { running = value; }
    } restore{m_baseSeekRunning, outer};
    return Seek(static_cast<int32_t>(offset), static_cast<uint16_t>(origin));
}

// --- THandleStream64 -------------------------------------------------------------------

int32_t THandleStream64::Read(void *buffer, int32_t count)
{
    // No system call is made for a non-positive count or a null buffer.
    if (count <= 0 || buffer == nullptr)
        return 0;
    const int64_t got = FileHandle::ReadSome(Handle, buffer, static_cast<std::size_t>(count));
    // A failure (-1) reads as 0 bytes, the same as the end of the file.
    return got < 0 ? 0 : static_cast<int32_t>(got);
}

int32_t THandleStream64::Write(const void *buffer, int32_t count)
{
    if (count <= 0 || buffer == nullptr)
        return 0;
    const int64_t put = FileHandle::WriteSome(Handle, buffer, static_cast<std::size_t>(count));
    return put < 0 ? 0 : static_cast<int32_t>(put);
}

int64_t THandleStream64::Seek(int64_t offset, TSeekOrigin origin)
{
    static_assert(static_cast<int>(TSeekOrigin::soBeginning) == 0 && static_cast<int>(TSeekOrigin::soCurrent) == 1 &&
                      static_cast<int>(TSeekOrigin::soEnd) == 2,
                  "the origins are FileHandle::Seek's numbers");
    return FileHandle::Seek(Handle, offset, static_cast<int>(origin));
}

void THandleStream64::SetSize(int32_t newSize) { SetSize(static_cast<int64_t>(newSize)); }

void THandleStream64::SetSize(int64_t newSize)
{
    // On success the position is left at newSize; a short seek or a failed truncate throws with
    // the errno of the failing call.
    if (Seek(newSize, TSeekOrigin::soBeginning) != newSize || !FileHandle::Truncate(Handle, newSize))
        throw EWin32Error(errno);
}

// --- TFileStream64 ---------------------------------------------------------------------

TFileStream64::TFileStream64(const QString &fileName, uint16_t mode) : TFileStream64(fileName, mode, 0) {}

// fmCreate is compared whole before any masking, so 0xFFFF never reaches OpenExisting; other modes
// are split into access bits (0x3) and sharing bits (0xF0).
TFileStream64::TFileStream64(const QString &fileName, uint16_t mode, uint32_t)
    : THandleStream64(mode == fmCreate ? SharedFileOpen::CreateExclusive(KestroUtils::NativePath(fileName))
                                       : SharedFileOpen::OpenExisting(KestroUtils::NativePath(fileName), mode & 0x3,
                                                                      mode & 0xF0))
{
    // A negative handle means the open failed; the mode picks which error is thrown.
    if (Handle < 0) {
        if (mode == fmCreate)
            throw EFCreateError(fileName);
        throw EFOpenError(fileName);
    }
}

TFileStream64::~TFileStream64()
{
    if (Handle >= 0)
        FileHandle::Close(Handle);
}
