// Private-profile (INI) files: "./conf.ini", the level files, the physics
// sets and the text index all read through here, and the front end writes its
// settings and scores through here. Files are read anew on every call, since
// the other program may have rewritten them; a write keeps every byte it does
// not change and replaces the file in one rename, so that a crash never leaves
// half a conf.ini.
#include "platform/profile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "file_replace.h"
#include "platform/crt.h"
#include "platform/paths.h"

namespace {

std::mutex& ProfileLock() {
    static std::mutex* lock = new std::mutex;  // never destroyed: threads may outlive statics
    return *lock;
}

std::atomic<ProfileWriteHook> write_hook{nullptr};

// --- Text helpers ---

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    auto trimmed = [](char c) { return IsBlank(c) || c == '\r'; };
    while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
    return text;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

bool HasLineBreak(const char* text) { return strpbrk(text, "\r\n") != nullptr; }

// --- Reading the file's structure ---

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Line {
    size_t begin;     // first byte
    size_t text_end;  // past the text, before the line end
    size_t next;      // first byte of the next line
};

std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    size_t begin = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    while (begin < bytes.size()) {
        size_t newline = bytes.find('\n', begin);
        if (newline == std::string_view::npos) {
            lines.push_back({begin, bytes.size(), bytes.size()});
            break;
        }
        size_t text_end = newline > begin && bytes[newline - 1] == '\r' ? newline - 1 : newline;
        lines.push_back({begin, text_end, newline + 1});
        begin = newline + 1;
    }
    return lines;
}

// Where a key stands in a file, as far as the first matching section goes.
struct Lookup {
    bool section_found = false;
    size_t last_filled_line = 0;  // the section's last non-blank line
    bool key_found = false;
    size_t key_line = 0;
    std::string_view key_spelling;
    std::string_view value;  // trimmed, up to a NUL byte
};

Lookup Find(std::string_view bytes, const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Lookup found;
    bool in_section = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view text = Trim(bytes.substr(lines[i].begin, lines[i].text_end - lines[i].begin));
        if (!text.empty() && text[0] == '[') {
            size_t close = text.rfind(']');
            if (close != std::string_view::npos) {
                if (in_section) break;  // only the first matching section is consulted
                in_section = EqualIgnoringAsciiCase(Trim(text.substr(1, close - 1)), section);
                if (in_section) {
                    found.section_found = true;
                    found.last_filled_line = i;
                }
                continue;
            }
            // A "[" line without "]" is no header and no key.
        }
        if (!in_section || text.empty()) continue;
        found.last_filled_line = i;
        if (text[0] == ';' || text[0] == '[') continue;
        size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view name = Trim(text.substr(0, equals));
        if (!EqualIgnoringAsciiCase(name, key)) continue;
        std::string_view value = text.substr(equals + 1);
        found.key_found = true;
        found.key_line = i;
        found.key_spelling = name;
        found.value = Trim(value.substr(0, value.find('\0')));
        return found;
    }
    return found;
}

// The whole file, or false when it cannot be read.
bool ReadWholeFile(int fd, std::string* bytes) {
    char chunk[8192];
    for (;;) {
        ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        bytes->append(chunk, static_cast<size_t>(count));
    }
}

// The value of section/key in the named file, without its quotes; false
// when the file, the section or the key is missing.
bool ReadValue(LPCSTR section, LPCSTR key, LPCSTR file_name, std::string* value) {
    int fd = crt::open_read(file_name);
    if (fd < 0) return false;
    std::string bytes;
    bool complete = ReadWholeFile(fd, &bytes);
    close(fd);
    if (!complete) return false;
    Lookup found = Find(bytes, SplitLines(bytes), Trim(section), Trim(key));
    if (!found.key_found) return false;
    std::string_view text = found.value;
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0]) {
        text = text.substr(1, text.size() - 2);
    }
    *value = std::string(text);
    return true;
}

// Decimal digits after blanks and one sign, wrapping modulo 2^32; the
// default when no digit follows.
UINT ParseInteger(std::string_view text, INT default_value) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return static_cast<UINT>(default_value);
    uint32_t result = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        result = result * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    return negative ? 0u - result : result;
}

// --- Writing ---

std::string Rewrite(const std::string& old, std::string_view section, std::string_view key, std::string_view value) {
    std::vector<Line> lines = SplitLines(old);
    Lookup found = Find(old, lines, section, key);
    std::string entry = std::string(key) + "=" + std::string(value);
    if (found.key_found) {
        const Line& line = lines[found.key_line];
        std::string_view line_end = std::string_view(old).substr(line.text_end, line.next - line.text_end);
        return old.substr(0, line.begin) + std::string(found.key_spelling) + "=" + std::string(value) +
               std::string(line_end) + old.substr(line.next);
    }
    if (found.section_found) {
        const Line& line = lines[found.last_filled_line];
        std::string before_entry = line.next == line.text_end ? "\r\n" : "";  // the file's last line had no end
        return old.substr(0, line.next) + before_entry + entry + "\r\n" + old.substr(line.next);
    }
    size_t content_start = std::string_view(old).substr(0, kByteOrderMark.size()) == kByteOrderMark ? 3 : 0;
    std::string text = old;
    if (text.size() > content_start && text.back() != '\n') text += "\r\n";
    return text + "[" + std::string(section) + "]\r\n" + entry + "\r\n";
}

std::string WithoutLeadingBlanks(const char* text) {
    while (IsBlank(*text)) ++text;
    return text;
}

// Deleting keys and sections is not offered; line breaks would add lines.
bool IsWritable(const ProfileWrite& write) {
    if (!write.section || !write.key || !write.value) return false;
    return !HasLineBreak(write.section) && !HasLineBreak(write.key) && !HasLineBreak(write.value);
}

// The writes applied in order to the file's contents in memory, then the
// file replaced once. Every entry is checked before anything is read, so a
// refused one leaves the file untouched.
bool WriteProfileEntries(const ProfileWrite* writes, size_t count, LPCSTR file_name) {
    if (!file_name) return false;
    for (size_t k = 0; k < count; ++k) {
        if (!IsWritable(writes[k])) return false;
    }
    if (count == 0) return true;

    std::lock_guard<std::mutex> guard(ProfileLock());
    ResolveResult resolved = ResolvePath(file_name, ResolvePurpose::Create);
    std::string target;
    if (!resolved.ok || !platform_internal::FollowLinks(resolved.path, &target)) return false;

    std::string bytes;
    bool had_file = false;
    mode_t mode = 0;
    int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        bool complete = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadWholeFile(fd, &bytes);
        close(fd);
        if (!complete) return false;
        had_file = true;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    for (size_t k = 0; k < count; ++k) {
        bytes = Rewrite(bytes, Trim(writes[k].section), Trim(writes[k].key), WithoutLeadingBlanks(writes[k].value));
    }
    return platform_internal::ReplaceFile(target, bytes, had_file, mode, write_hook.load());
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size,
                               LPCSTR file_name) {
    if (!buffer || size == 0) return 0;
    // Listing the names of sections or keys is not offered.
    if (!section || !key) {
        buffer[0] = '\0';
        return 0;
    }
    std::string value;
    bool found;
    {
        std::lock_guard<std::mutex> guard(ProfileLock());
        found = ReadValue(section, key, file_name, &value);
    }
    if (!found) {
        value = default_value ? default_value : "";
        while (!value.empty() && IsBlank(value.back())) value.pop_back();
    }
    size_t count = value.size() < size - 1 ? value.size() : size - 1;
    memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file_name) {
    if (!section || !key) return static_cast<UINT>(default_value);
    std::string value;
    std::lock_guard<std::mutex> guard(ProfileLock());
    if (!ReadValue(section, key, file_name, &value)) return static_cast<UINT>(default_value);
    return ParseInteger(value, default_value);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name) {
    const ProfileWrite write = {section, key, value};
    return WriteProfileEntries(&write, 1, file_name) ? TRUE : FALSE;
}

BOOL crt::write_profile_batch(const ProfileWrite* writes, size_t count, LPCSTR file_name) {
    if (count > 0 && !writes) return FALSE;
    return WriteProfileEntries(writes, count, file_name) ? TRUE : FALSE;
}

void SetProfileWriteHookForTesting(ProfileWriteHook hook) { write_hook = hook; }
