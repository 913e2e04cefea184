/*
 * Decodes a memory block with MagickCore and reports only success; StartMagick must come before
 * the first decode and StopMagick after the last.
 */
#include "magick_decode.h"

#include <magick/MagickCore.h>

void StartMagick(const char* program) { MagickCoreGenesis(program, MagickFalse); }

void StopMagick() { MagickCoreTerminus(); }

bool MagickDecode(const char* format, const void* data, size_t size) {
    ImageInfo* info = CloneImageInfo(nullptr);
    CopyMagickString(info->magick, format, MaxTextExtent);
    // The prefix selects the decoder, as there is no real file name.
    FormatLocaleString(info->filename, MaxTextExtent, "%s:picture", format);
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = BlobToImage(info, data, size, exception);
    const bool decoded = image != nullptr;
    if (image) DestroyImage(image);
    DestroyExceptionInfo(exception);
    DestroyImageInfo(info);
    return decoded;
}
