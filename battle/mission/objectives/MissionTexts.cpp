// Stand-in bodies until the mission texts land.
#include "battle/mission/objectives/MissionTexts.h"

MissionTextSet* TheMissionTexts = nullptr;

uint32_t TextRecord::Draw(const Font*) const { return displayTime; }

MissionTextSet::MissionTextSet(const char*, Font* font, SoundBank* bank) : bank(bank), font(font) {}

void MissionTextSet::DrawTitle(uint32_t) const {}

void MessageQueue::Push(const TextRecord*, Font*, SoundBank*) {}

void MessageQueue::Update() {}
