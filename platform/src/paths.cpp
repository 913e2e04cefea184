// The file-name resolver. The game's data and code were made on a file system
// that ignores case and drops trailing blanks and dots, so names in data files
// and code rarely match the disk byte for byte. Every open and stat comes here.
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "folder_listings.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> components;
    std::string current;
    for (char c : path) {
        if (IsSeparator(c)) {
            if (!current.empty()) components.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) components.push_back(current);
    return components;
}

bool IsDotName(const std::string& name) { return name == "." || name == ".."; }

std::string WithoutTrailingBlanksAndDots(const std::string& name) {
    if (IsDotName(name)) return name;
    size_t end = name.size();
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.')) --end;
    return name.substr(0, end);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// 0 when the entry exists (a symbolic link counts, whatever it points to),
// else the errno of the lookup.
int EntryError(const std::string& path) {
    struct stat st;
    return fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// The entry of `folder` that `name` stands for: the exact name, the name
// without trailing blanks and dots, or an entry equal to it but for case.
int ResolveComponent(const std::string& folder, const std::string& name, std::string* resolved) {
    const std::string trimmed = WithoutTrailingBlanksAndDots(name);
    int error = 0;
    // A folder looked through before answers without a look at the disk.
    if (platform_internal::ResolveInKeptListing(folder, name, trimmed, resolved, &error)) return error;
    error = EntryError(Join(folder, name));
    if (error != ENOENT) {
        *resolved = name;
        return error;
    }
    if (!trimmed.empty() && trimmed != name) {
        error = EntryError(Join(folder, trimmed));
        if (error != ENOENT) {
            *resolved = trimmed;
            return error;
        }
    }
    if (IsDotName(name)) return ENOENT;
    // Among several entries equal but for case, the first in byte order wins,
    // so that every machine picks the same one whatever order the folder
    // lists them in.
    return platform_internal::FindInFolderIgnoringCase(folder, name, trimmed.empty() ? name : trimmed, resolved);
}

ResolveResult Failure(int error) {
    ResolveResult result;
    result.error = error;
    return result;
}

// A path whose every component exists as written resolves to itself, with
// its separators made single slashes and its "." components dropped: one
// stat of the whole path tells, where the walk would take one per component.
bool ResolvesAsWritten(bool absolute, const std::vector<std::string>& components, std::string* resolved) {
    std::string probe = absolute ? "/" : "";
    std::string path = probe;
    for (const std::string& name : components) {
        probe = Join(probe, name);
        if (name != ".") path = Join(path, name);
    }
    if (EntryError(probe.empty() ? "." : probe) != 0) return false;
    *resolved = path.empty() ? "." : path;
    return true;
}

}  // namespace

ResolveResult ResolvePath(const std::string& path, ResolvePurpose purpose) {
    if (path.empty()) return Failure(ENOENT);
    if (path.size() >= PATH_MAX) return Failure(ENAMETOOLONG);

    std::vector<std::string> components = SplitComponents(path);
    const bool absolute = IsSeparator(path[0]);
    ResolveResult result;
    if (ResolvesAsWritten(absolute, components, &result.path)) {
        result.ok = true;
        return result;
    }
    std::string folder = absolute ? "/" : "";
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& name = components[i];
        bool last = i + 1 == components.size();
        std::string entry;
        int error = ResolveComponent(folder, name, &entry);
        if (error == ENOENT && last && purpose == ResolvePurpose::Create) {
            entry = WithoutTrailingBlanksAndDots(name);
            if (entry.empty()) return Failure(EINVAL);
            error = 0;
        }
        if (error) return Failure(error);
        // "." has been checked (it fails under a file) and adds nothing to the path.
        if (entry != ".") folder = Join(folder, entry);
    }

    result.ok = true;
    result.path = folder.empty() ? "." : folder;
    return result;
}
