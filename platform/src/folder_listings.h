// The resolver's memory of folder listings, so that many lookups of names in
// other cases list each folder once. A listing is used again only while the
// folder's modification time is the one it had when listed, and that time
// lay far enough back that no later change can have kept it. The platform's
// own writes that create, rename or remove a name also forget the folder's
// listing at once.
#pragma once

#include <string>

namespace platform_internal {

// What the resolver's steps for one component (the exact name, the name
// without trailing blanks and dots, then any case) give in the folder ("" is
// the working folder), from its kept listing: true with *resolved or
// *error (ENOENT) set. False when no listing is kept that can tell, so that
// the steps must look on the disk.
bool ResolveInKeptListing(const std::string& folder, const std::string& name, const std::string& trimmed,
                          std::string* resolved, int* error);

// The entry of the folder ("" is the working folder) equal to `name` or to
// `trimmed` in ASCII case, the first in byte order among several; 0, or
// ENOENT when there is none, or the errno of listing the folder.
int FindInFolderIgnoringCase(const std::string& folder, const std::string& name, const std::string& trimmed,
                             std::string* found);

// After a write that may have created, renamed or removed `path`: the
// listing of the folder that holds it is read afresh next time.
void ForgetFolderListingOf(const std::string& path);

// Every listing is read afresh next time.
void ForgetAllFolderListings();

}  // namespace platform_internal
