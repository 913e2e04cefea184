/*
 * Reads menu texts from files into fixed, zero-terminated buffers, either block by block or whole.
 * ReadTextPageFile opens a file once and calls ReadTextPage for each buffer; the file position
 * left by one block is where the next search starts. PageTextIsStale lets a page skip the reading
 * while what it shows is unchanged.
 */
#include "frontend/widgets/TextPages.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/crt.h"

PageTextBuffers PageTexts;

void ResetPageTexts() { PageTexts = PageTextBuffers{}; }

namespace {

constexpr size_t kLineBufferSize = 8192;
constexpr size_t kTextLimit = 16383;

// True when the first blank-delimited word of the line is exactly word.
bool FirstWordIs(const char* line, const char* word) {
    while (*line == ' ' || *line == '\t') ++line;
    const size_t length = std::strlen(word);
    if (std::strncmp(line, word, length) != 0) return false;
    // The character after the word must end it, so "TextBeginning" does not match "TextBegin".
    const char after = line[length];
    return after == '\0' || after == ' ' || after == '\t' || after == '\n' || after == '\r';
}

// Appends as much of the line as the text still holds.
void Append(std::string& text, const char* line) {
    if (text.size() >= kTextLimit) return;
    const size_t room = kTextLimit - text.size();
    // strnlen stops at the remaining room, so the text ends at exactly kTextLimit characters and
    // later lines are dropped.
    text.append(line, strnlen(line, room));
}

}  // namespace

void ReadTextPage(char* out, size_t out_size, FILE* file) {
    if (out_size == 0) return;
    // Done before the null check, so a null file still gives an empty text.
    out[0] = '\0';
    if (!file) return;
    std::string text;
    char line[kLineBufferSize];
    bool inside = false;
    // A line longer than 8191 characters comes in pieces, and each piece is tested as a line of
    // its own.
    while (std::fgets(line, sizeof(line), file)) {
        if (!inside) {
            inside = FirstWordIs(line, "TextBegin");
            continue;
        }
        // Stops just past the end line, ready for the next call.
        if (FirstWordIs(line, "TextEnd")) break;
        Append(text, line);
    }
    const size_t kept = text.size() < out_size - 1 ? text.size() : out_size - 1;
    std::memcpy(out, text.data(), kept);
    out[kept] = '\0';
}

// Checked before opening because fopen can succeed on a directory on Unix systems.
bool IsPageFile(const char* path) {
    struct ::stat info {};
    return crt::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadTextPageFile(const char* path, char* const* buffers, const size_t* sizes, uint32_t count) {
    if (!IsPageFile(path)) return false;
    FILE* file = crt::fopen(path, "rt");
    if (!file) return false;
    // When the file has fewer blocks than count, the remaining buffers become empty.
    for (uint32_t k = 0; k < count; ++k) ReadTextPage(buffers[k], sizes[k], file);
    std::fclose(file);
    return true;
}

bool ReadWholeTextFile(const char* path, char* out, size_t out_size) {
    if (out_size == 0 || !IsPageFile(path)) return false;
    FILE* file = crt::fopen(path, "rt");
    if (!file) return false;
    const size_t read = std::fread(out, 1, out_size - 1, file);
    // The zero goes after what was actually read, which may be less than the file's size.
    out[read] = '\0';
    std::fclose(file);
    return true;
}

bool PageTextIsStale(int32_t* marker, int32_t shown) {
    if (*marker == shown) return false;
    *marker = shown;
    return true;
}
