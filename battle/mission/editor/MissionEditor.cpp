// Stand-in bodies until the mission editor lands.
#include "battle/mission/editor/MissionEditor.h"

MissionEditorState TheMissionEditor;

void ResetMissionEditor() { TheMissionEditor = MissionEditorState{}; }

void EditorChoose(int32_t) {}

void MoveEditorZone(float, float) {}

void ResizeEditorZone(float, float) {}
