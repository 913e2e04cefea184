// Test support for the file-name resolver's memory of folder listings.
#pragma once

#include <cstdint>

namespace paths_testing {

// How long a folder must have been left unchanged before its listing is
// kept (two seconds unless a test sets it; 0 keeps any listing of a folder
// that did not change within the current tick of the clock).
void SetListingSettleNanoseconds(int64_t nanoseconds);
// Folder listings read from the disk so far.
uint64_t ListingsRead();

}  // namespace paths_testing
