// The names in a folder as the file system spells them (opendir and readdir): the bytes the
// kernel keeps, so a name that is not UTF-8 comes back as it is (NativePath.h turns it into a
// path). The names come in the order the file system gives them; sorting and matching them is
// the caller's business.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

namespace FolderListing {

// The names of the entries of the folder of this native name, "." and ".." left out; nullopt
// when the folder cannot be listed (it does not exist, is no folder, or may not be read).
std::optional<QByteArrayList> EntryNames(const QByteArray &nativeFolder);

} // namespace FolderListing
