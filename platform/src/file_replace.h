// Whole-file replacement, shared by the profile writer and the C runtime's
// atomic write: the new contents go into a temporary file beside the target,
// are synced, and replace the target in one rename, so that a crash or a
// failed write never leaves half a file.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform_internal {

// The file that a write replaces: a symbolic link's target, not the link.
bool FollowLinks(std::string path, std::string* target);

// Called once the new contents are in the temporary file and synced, before
// that file replaces the old one (tests kill the process there).
typedef void (*ReplaceHook)(const char* temporary_path);

// Writes the bytes to "<target>.tmp", syncs them and renames that over the
// target; a file that existed keeps its permission bits (`mode`). On any
// failure the temporary file is removed and the target left as it was.
bool ReplaceFile(const std::string& target, std::string_view bytes, bool had_file, mode_t mode,
                 ReplaceHook hook = nullptr);

}  // namespace platform_internal
