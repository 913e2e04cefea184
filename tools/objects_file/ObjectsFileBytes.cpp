/*
 * Grows a byte image beside an index of named fields, then saves the bytes to disk. A field's
 * offset is the image's size just before its bytes are added, so the two lists must grow together.
 * A name can then be turned into the position of a word to overwrite.
 */
#include "ObjectsFileBytes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

void ObjectsFileBytes::PutU32(const std::string& name, uint32_t value) {
    fields.push_back({name, bytes.size(), 4});
    // Lowest byte first whatever the host's order: 0x12345678 becomes 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void ObjectsFileBytes::PutF32(const std::string& name, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(name, bits);
}

void ObjectsFileBytes::PutU8(const std::string& name, uint8_t value) {
    fields.push_back({name, bytes.size(), 1});
    bytes.push_back(value);
}

void ObjectsFileBytes::Append(const ObjectsFileBytes& other, const std::string& prefix) {
    // Taken before the insert, because incoming offsets count from the other image's start: offset
    // 8 appended to 100 bytes becomes 108.
    const size_t base = bytes.size();
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    for (const ObjectsFileField& field : other.fields) fields.push_back({prefix + field.name, base + field.offset, field.size});
}

// When a name occurs twice, the first one written wins.
size_t ObjectsFileBytes::Offset(const std::string& name) const {
    for (const ObjectsFileField& field : fields)
        if (field.name == name) return field.offset;
    throw std::out_of_range("no field " + name);
}

void ObjectsFileBytes::OverwriteU32(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

bool WriteObjectsFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only then.
    return std::fclose(file) == 0 && written;
}
