// The exception family of the engines' file layer and helpers.
//
// The engines throw these by value and catch them by reference. Each carries an error text
// that FormatErrorMessage inserts for "%1" in the engines' numbered messages.
#pragma once

#include <string>

namespace engine {

class CException {
public:
    virtual ~CException() = default;
    // The text that stands for "%1" in an error message.
    virtual std::string ErrorText() const = 0;
};

// A file operation failed. Cause values keep the numbering the engines' callers expect
// (diskFull is 13, sharingViolation 11).
class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException() = default;
    CFileException(Cause cause, int osError, std::string fileName = {})
        : m_cause(cause), m_osError(osError), m_fileName(std::move(fileName)) {}

    // errno -> cause: ENOENT fileNotFound, ENOTDIR badPath, EACCES/EPERM accessDenied,
    // EMFILE/ENFILE tooManyOpenFiles, ENOSPC diskFull, EIO hardIO, others generic.
    static Cause CauseFromErrno(int error);
    static CFileException FromErrno(int error, std::string fileName = {});

    Cause m_cause = none;
    int m_osError = 0;          // errno, or -1 where no system call failed
    std::string m_fileName;     // the name as the caller passed it; may be empty

    std::string ErrorText() const override;
};

class CMemoryException : public CException {
public:
    static constexpr const char *kText = "Out of memory.";
    std::string ErrorText() const override;
};

class CNotSupportedException : public CException {
public:
    std::string ErrorText() const override;
};

} // namespace engine
