// ImageMagick's MagickCore as a second decoder, for the benchmark only; a
// file of its own because MagickCore's names clash with the engine's.
#pragma once

#include <cstddef>

void StartMagick(const char* program);
void StopMagick();
// Decodes the bytes as the format ("GIF", "PCX", "TGA"); true on success.
bool MagickDecode(const char* format, const void* data, size_t size);
