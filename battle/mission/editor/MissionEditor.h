// The mission editor that the free camera drives: picks, selections and its
// menu of number keys. The shipped game never enters it.
//
// Stand-in until the mission editor lands: its state, with no option open,
// and its zone calls, which do nothing.
#pragma once

#include <cstdint>

struct MapObject;

struct MissionEditorState {
    uint32_t mode = 0;      // 0 map objects, 1 vehicles, 2 zones and objectives, 3 soldier routes
    int32_t subMode = -1;   // -1 while a menu choice is awaited, else the option open
    MapObject* selectedObject = nullptr;
};

extern MissionEditorState TheMissionEditor;

void ResetMissionEditor();

// Will run the editor's menu machine on a choice (digits, the key codes of
// *, +, - and /, 1000 confirm, -1 delete).
void EditorChoose(int32_t choice);
// Will move or resize the selected trigger zone.
void MoveEditorZone(float dx, float dz);
void ResizeEditorZone(float d1, float d2);
