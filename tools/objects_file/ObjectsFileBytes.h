// The byte image that every writer of the level objects file builds: the
// little-endian words of the file, and the name and offset of every field
// written, so that hostile fixtures can overwrite any count in place or cut
// the file at any field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ObjectsFileField {
    std::string name;  // e.g. "vehicle[0].long.patrolRoute.count"
    size_t offset;
    size_t size;
};

class ObjectsFileBytes {
public:
    void PutU32(const std::string& name, uint32_t value);
    void PutI32(const std::string& name, int32_t value) { PutU32(name, static_cast<uint32_t>(value)); }
    void PutF32(const std::string& name, float value);
    void PutU8(const std::string& name, uint8_t value);
    // Appends another image, its field names behind the prefix.
    void Append(const ObjectsFileBytes& other, const std::string& prefix);

    // The offset of the named field; throws std::out_of_range when absent.
    size_t Offset(const std::string& name) const;
    // Overwrites a word in place (hostile fixtures).
    void OverwriteU32(size_t offset, uint32_t value);

    std::vector<uint8_t> bytes;
    std::vector<ObjectsFileField> fields;  // in file order
};

// Creates the file's folders as needed; false when anything fails.
bool WriteObjectsFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
