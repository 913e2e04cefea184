// The one piece of the configuration language that needs the engine: the
// lint and the fuzz target link the language without it.
#include "battle/simulation/config/ConfigLanguage.h"
#include "engine/shell/FileHelpers.h"

namespace {

// Closes the file on every way out of the parse.
class DataFileCloser {
public:
    explicit DataFileCloser(FILE* file) : file_(file) {}
    ~DataFileCloser() { CloseDataFile(&file_); }
    DataFileCloser(const DataFileCloser&) = delete;
    DataFileCloser& operator=(const DataFileCloser&) = delete;

private:
    FILE* file_;
};

}  // namespace

int ConfigClass::LoadFile(const char* path, uint8_t verbose) {
    FILE* file = OpenDataFile(path, "rt");
    if (!file) return -1;
    DataFileCloser closer(file);
    return LoadStream(file, verbose);
}
