// The fixture levels of levels/ as a run's data/ folder: a real folder of
// links to the level files, with the objects file of each level that has a
// source there ("<level>.kfg") written beside them by the sample levels'
// own source reader and writer, as the build writes the campaign's.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "LevelObjectsSource.h"
#include "ObjectsFileWriter.h"

namespace fixture_levels {

inline const std::string kLevels = std::string(KORVALE_E2E_SCRIPTS) + "/levels";

// Fills the folder `data` (made here); false when any entry fails.
inline bool MakeFixtureData(const std::string& data) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::create_directory(data, error)) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(kLevels, error)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".kfg") {
            if (symlink(path.c_str(), (data + "/" + path.filename().string()).c_str()) != 0) return false;
            continue;
        }
        ObjectsFileDescription level;
        std::string why;
        if (!level_objects::ReadLevelSource(path.string(), {}, &level, &why)) return false;
        if (!WriteObjectsFileBytes(data + "/" + path.stem().string() + ".dat", WriteObjectsFile(level).bytes)) return false;
    }
    return !error;
}

}  // namespace fixture_levels
