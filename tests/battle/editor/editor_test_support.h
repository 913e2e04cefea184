// The editor tests' clean state: the mission tests' small world (a flat
// terrain, empty zone and objective lists), a clean editor, and helpers that
// feed choice sequences.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "battle/mission/editor/MissionEditor.h"
#include "battle/mission/mission_test_support.h"

namespace editor_tests {

using namespace mission_tests;

class EditorTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        ResetEditorState();
        TheLevel.terrainGrid = TheObjectWorld->terrain;
    }
    void TearDown() override {
        ResetEditorState();
        MissionTest::TearDown();
    }

    static void Choose(std::initializer_list<int32_t> choices) {
        for (int32_t c : choices) EditorChoose(c);
    }
    // A vehicle selected in mode 1.
    Vehicle& SelectedVehicle(PlacementId id = 7) {
        VehicleEntry* entry = PlaceVehicle("Sherman", id, 100.0f, 100.0f);
        TheEditor.EditorMode = EditorVehicles;
        TheEditor.subMode = kEditorMenu;
        TheEditor.selectedVehicle = entry->vehicle;
        return *entry->vehicle;
    }
};

}  // namespace editor_tests
