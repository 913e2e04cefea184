// The file-name resolver. The game's data and code were made on a file system
// that ignores case and drops trailing blanks and dots, so names in data files
// and code rarely match the disk byte for byte. Every open and stat comes here.
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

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

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes above 0x7F are compared exactly: their case depends on an encoding
// that the names do not carry.
bool EqualIgnoringAsciiCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0' || AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return b[i] == '\0';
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

// Scans the folder for an entry equal to one of the names in ASCII case.
// Among several, the first in byte order wins, so that every machine picks
// the same one whatever order the folder lists them in.
int FindIgnoringCase(const std::string& folder, const std::string& name, const std::string& trimmed,
                     std::string* found) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return errno;
    bool any = false;
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        const char* candidate = entry->d_name;
        if (EqualIgnoringAsciiCase(trimmed, candidate) ||
            (trimmed.size() != name.size() && EqualIgnoringAsciiCase(name, candidate))) {
            if (!any || std::string(candidate) < *found) *found = candidate;
            any = true;
        }
        errno = 0;
    }
    int error = errno;
    closedir(dir);
    if (error) return error;
    return any ? 0 : ENOENT;
}

// The entry of `folder` that `name` stands for: the exact name, the name
// without trailing blanks and dots, or an entry equal to it but for case.
int ResolveComponent(const std::string& folder, const std::string& name, std::string* resolved) {
    int error = EntryError(Join(folder, name));
    if (error != ENOENT) {
        *resolved = name;
        return error;
    }
    std::string trimmed = WithoutTrailingBlanksAndDots(name);
    if (!trimmed.empty() && trimmed != name) {
        error = EntryError(Join(folder, trimmed));
        if (error != ENOENT) {
            *resolved = trimmed;
            return error;
        }
    }
    if (IsDotName(name)) return ENOENT;
    return FindIgnoringCase(folder, name, trimmed.empty() ? name : trimmed, resolved);
}

ResolveResult Failure(int error) {
    ResolveResult result;
    result.error = error;
    return result;
}

}  // namespace

ResolveResult ResolvePath(const std::string& path, ResolvePurpose purpose) {
    if (path.empty()) return Failure(ENOENT);
    if (path.size() >= PATH_MAX) return Failure(ENAMETOOLONG);

    std::vector<std::string> components = SplitComponents(path);
    std::string folder = IsSeparator(path[0]) ? "/" : "";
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

    ResolveResult result;
    result.ok = true;
    result.path = folder.empty() ? "." : folder;
    return result;
}
