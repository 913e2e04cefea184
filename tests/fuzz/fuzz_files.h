// Files for the fuzz targets and their seed tools: whole-file reads and
// writes, a private folder to work in (entered once, removed at exit with
// whatever was written there), and the seed corpus written out.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz_files {

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const char* path) {
    std::string bytes;
    FILE* file = std::fopen(path, "rb");
    if (!file) return bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes += static_cast<char>(c);
    std::fclose(file);
    return bytes;
}

// The bytes as the whole file; false when it cannot be written whole.
inline bool WriteFile(const char* path, const void* data, size_t size) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool whole = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
}

inline char* PrivateFolder() {
    static char folder[256] = "";
    return folder;
}

inline void RemovePrivateFolder() {
    std::error_code error;
    std::filesystem::remove_all(PrivateFolder(), error);
}

// A folder made from the mkdtemp pattern and entered, once per process;
// false when it cannot be made or entered.
inline bool EnterPrivateFolder(const char* pattern) {
    static bool entered = false;
    if (entered) return true;
    char* folder = PrivateFolder();
    std::snprintf(folder, 256, "%s", pattern);
    if (!mkdtemp(folder) || chdir(folder) != 0) return false;
    std::atexit(RemovePrivateFolder);
    entered = true;
    return true;
}

// Seed k as the file "<folder>/<prefix><k><suffix>"; false at the first
// that cannot be written.
template <class Bytes>
bool WriteSeeds(const std::string& folder, const std::string& prefix, const std::vector<Bytes>& seeds,
                const std::string& suffix = "") {
    for (size_t k = 0; k < seeds.size(); ++k) {
        const std::string path = folder + "/" + prefix + std::to_string(k) + suffix;
        if (!WriteFile(path.c_str(), seeds[k].data(), seeds[k].size())) {
            std::fprintf(stderr, "can't write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace fuzz_files
