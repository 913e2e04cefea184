/*
 * Defines the shared model tables; a reset drops the pointers and deletes nothing.
 */
#include "battle/simulation/common/TypeModels.h"

TypeModels TheTypeModels;

void ResetTypeModels() { TheTypeModels = TypeModels{}; }
