// The mission editor's zone texture, "miscelanea/trigger-happy.tga": 64 by
// 64, 32 bits, translucent yellow diagonal stripes on a clear ground.
#pragma once

#include <string>

#include "ImageWriters.h"

namespace level_objects {

constexpr const char* kZoneTexturePath = "miscelanea/trigger-happy.tga";

image_writers::RgbPicture MakeZoneTexture();
bool WriteZoneTexture(const std::string& gameFolder);

}  // namespace level_objects
