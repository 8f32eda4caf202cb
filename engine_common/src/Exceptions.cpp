/*
 * Maps errno values to CFileException causes and builds the texts that stand for "%1" in the
 * engines' messages. FromErrno keeps the errno next to its cause, and ErrorText renders that errno
 * through strerror; the memory and not-supported exceptions give fixed texts.
 */
#include "Exceptions.h"

#include <cerrno>
#include <cstring>

namespace engine {

CFileException::Cause CFileException::CauseFromErrno(int error)
{
    // Several errno values share a cause: ENOTDIR, ENAMETOOLONG and ELOOP become badPath, EROFS
    // accessDenied, EDQUOT diskFull; anything unlisted, EISDIR included, is genericException.
    switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EACCES:
    case EPERM:
    case EROFS: return accessDenied;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EIO: return hardIO;
    case ESPIPE: return badSeek;
    default: return genericException;
    }
}

CFileException CFileException::FromErrno(int error, std::string fileName)
{
    return CFileException(CauseFromErrno(error), error, std::move(fileName));
}

namespace {

const char *CauseText(CFileException::Cause cause)
{
    switch (cause) {
    case CFileException::none: return "No error occurred";
    case CFileException::genericException: return "An unexpected error occurred";
    case CFileException::fileNotFound: return "The file was not found";
    case CFileException::badPath: return "All or part of the path is invalid";
    case CFileException::tooManyOpenFiles: return "Too many files are open";
    case CFileException::accessDenied: return "Access to the file was denied";
    case CFileException::invalidFile: return "An invalid file handle was used";
    case CFileException::removeCurrentDir: return "The current working directory cannot be removed";
    case CFileException::directoryFull: return "There are no more directory entries";
    case CFileException::badSeek: return "Error trying to set the file pointer";
    case CFileException::hardIO: return "A hardware I/O error was reported";
    case CFileException::sharingViolation: return "A sharing violation occurred";
    case CFileException::lockViolation: return "There was an attempt to lock a region that was already locked";
    case CFileException::diskFull: return "The disk is full";
    case CFileException::endOfFile: return "The end of the file was reached";
    }
    // Reached only by a value outside the enumeration; it reads like genericException.
    return "An unexpected error occurred";
}

} // namespace

std::string CFileException::ErrorText() const
{
    std::string text = CauseText(m_cause);
    if (!m_fileName.empty())
        text += " while accessing '" + m_fileName + "'";
    text += '.';
    // Only a real errno adds its system text: 0 and -1 add nothing. Example: fileNotFound, name
    // "a.dbf" and ENOENT give "The file was not found while accessing 'a.dbf'. (" followed by
    // strerror(ENOENT) and ")".
    if (m_osError > 0) {
        text += " (";
        text += std::strerror(m_osError);
        text += ')';
    }
    return text;
}

std::string CMemoryException::ErrorText() const
{
    return kText;
}

std::string CNotSupportedException::ErrorText() const
{
    return "The operation is not supported.";
}

} // namespace engine
