/*
 * Lists a folder's entry names as raw bytes with opendir and readdir, leaving out "." and "..";
 * nullopt when the folder cannot be opened.
 */
#include "frontend_common/platform/FolderListing.h"

#include <dirent.h>

#include <memory>

namespace FolderListing {

std::optional<QByteArrayList> EntryNames(const QByteArray &nativeFolder)
{
    // The deleter runs closedir on every return path.
    std::unique_ptr<DIR, int (*)(DIR *)> listing(::opendir(nativeFolder.constData()), ::closedir);
    if (!listing)
        return std::nullopt;
    QByteArrayList names;
    while (const dirent *entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

} // namespace FolderListing
