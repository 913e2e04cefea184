// The module that our player and libxmp both play: only behaviours the two
// share (see the comparison test for what stays out and why). Each part is
// one channel's line; the whole module puts every part on its own channel.
#pragma once

#include <cstddef>

#include "XmWriter.h"

size_t ComparisonPartCount();
const char* ComparisonPartName(size_t part);
// The part alone, as a one-channel module with the same instruments.
XmModule ComparisonPart(size_t part);
XmModule ComparisonModule();
