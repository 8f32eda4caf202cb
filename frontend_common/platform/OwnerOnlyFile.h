// A whole file written for its owner's eyes only: a saved log carries the environment, the
// folders and the file names of the machine.
//
// Replace writes the bytes to a new file beside the target, syncs it and renames it over the
// target, so a failed save leaves the old file as it was and a reader never sees a torn one.
// The new file is made with O_EXCL and mode 0600 whatever the umask, so no other user can open
// it at any moment, under a short name of its own (".log-" and eight random letters or digits),
// not one made from the target's: a name may be 255 bytes long, the most a folder entry takes,
// and any longer temporary name would fail every such save with "File name too long". The
// folder is opened once and both names are taken relative to it, so the temporary file and the
// target are in the same folder however long its path and whatever happens to the path during
// the save. The result is a file of mode 0600 owned by the caller, also where it replaces a file
// that others could read: what it holds now is what the mode is for. A link of the target's
// name is replaced by the file, not followed (a link planted in a shared folder cannot send the
// log into another file), and a link of the temporary name is never followed either. A save
// killed halfway leaves its temporary file beside the target.
//
// The path is the file's own bytes (KestroUtils::NativePath), so a name that is not UTF-8 is
// written as it is spelled.
#pragma once

#include <QByteArray>
#include <QString>

namespace OwnerOnlyFile {

// "" when the file was written; otherwise the system's reason, and nothing of the save is left.
QString Replace(const QByteArray &path, const QByteArray &bytes);

} // namespace OwnerOnlyFile
