// Placeholder until the resolver and the text mode land.
#include <fcntl.h>

#include "platform/crt.h"

namespace crt {
FILE* fopen(const char* name, const char* mode) { return name && mode ? ::fopen(name, mode) : nullptr; }
int stat(const char* name, struct ::stat* out) { return ::stat(name, out); }
int open_read(const char* name) { return ::open(name, O_RDONLY | O_CLOEXEC); }
}  // namespace crt
