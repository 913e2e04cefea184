/*
 * Replaces or creates whole files through a synced temporary and one rename, and creates folders,
 * for names that the resolver turns into real paths. write_file_atomically resolves the name,
 * follows links to the file behind them, notes its type and mode, and passes the bytes, expanded
 * in text mode, to ReplaceFile. Once a name in a folder may have changed, its kept listing is
 * forgotten, so that later lookups don't rely on old entries.
 */
#include "file_replace.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crt.h"
#include "platform/paths.h"
#include "folder_listings.h"

namespace platform_internal {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted call wrote nothing, so `done` still marks where to resume.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// The rename changes the folder, not the file, so the folder needs its own sync for the new name
// to survive a power cut. Failures are ignored: the target has already been replaced.
void SyncFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool FollowLinks(std::string path, std::string* target) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A path that can't be examined also ends the walk, so a link to a file not yet made
        // yields the name to create. The hop limit ends link cycles.
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = path;
            return true;
        }
        char link[PATH_MAX];
        ssize_t length = readlink(path.c_str(), link, sizeof link);
        // readlink cuts long targets silently, so a full buffer counts as failure.
        if (length <= 0 || length >= static_cast<ssize_t>(sizeof link)) return false;
        std::string next(link, static_cast<size_t>(length));
        size_t slash = path.rfind('/');
        // A relative target starts from the link's own folder: "/d/a" pointing to "b" gives
        // "/d/b".
        if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        path = next;
    }
    return false;
}

// The temporary name is fixed, so that one left by a killed writer is simply
// replaced next time.
bool ReplaceFile(const std::string& target, std::string_view bytes, bool had_file, mode_t mode, ReplaceHook hook) {
    std::string temporary = target + ".tmp";
    unlink(temporary.c_str());
    int fd = open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, had_file ? mode : 0666);
    if (fd < 0) return false;
    // The creation mode passes through the umask; the old file's bits are kept whole.
    bool ok = (!had_file || fchmod(fd, mode) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
    if (ok && hook) hook(temporary.c_str());
    // close comes first in the expression so that it runs even after an earlier failure.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        ForgetFolderListingOf(target);
        return false;
    }
    SyncFolderOf(target);
    ForgetFolderListingOf(target);
    return true;
}

}  // namespace platform_internal

namespace crt {

namespace {
AtomicWriteHook atomic_write_hook = nullptr;
}  // namespace

void SetAtomicWriteHookForTesting(AtomicWriteHook hook) { atomic_write_hook = hook; }

int mkdir(const char* name) {
    if (!name || !*name) {
        errno = ENOENT;
        return -1;
    }
    struct ::stat st;
    if (crt::stat(name, &st) == 0) {
        // A folder that already exists counts as success.
        if (S_ISDIR(st.st_mode)) return 0;
        errno = EEXIST;
        return -1;
    }
    ResolveResult resolved = ResolvePath(name, ResolvePurpose::Create);
    if (!resolved.ok) {
        errno = resolved.error ? resolved.error : ENOENT;
        return -1;
    }
    if (::mkdir(resolved.path.c_str(), 0777) != 0) return -1;
    platform_internal::ForgetFolderListingOf(resolved.path);
    return 0;
}

bool write_file_atomically(const char* name, std::string_view bytes, bool text_mode) {
    if (!name) return false;
    ResolveResult resolved = ResolvePath(name, ResolvePurpose::Create);
    std::string target;
    if (!resolved.ok || !platform_internal::FollowLinks(resolved.path, &target)) return false;
    struct stat st;
    bool had_file = false;
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;  // a folder or a device is never replaced
        had_file = true;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        // Only a missing file may be created; after other errors the old mode is unknown.
        return false;
    }
    if (!text_mode) return platform_internal::ReplaceFile(target, bytes, had_file, mode, atomic_write_hook);
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        // "a\nb" is written as "a\r\nb".
        if (c == '\n') text += '\r';
        text += c;
    }
    return platform_internal::ReplaceFile(target, text, had_file, mode, atomic_write_hook);
}

}  // namespace crt
