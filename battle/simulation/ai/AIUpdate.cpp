// Stand-in body until the AI's per-frame behaviour lands: it will age the
// messages, search for enemies, run the current state's behaviour and set the
// vehicle's drive commands; for now a vehicle without a driver stands still.
#include "battle/simulation/ai/AIController.h"

void AIController::Update() {}
