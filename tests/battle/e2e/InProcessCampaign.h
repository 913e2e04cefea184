// The fixture of the sample campaign's missions run in-process, without
// drawing.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "SampleBattle.h"
#include "support/ProgramRun.h"

namespace sample_battle {

// Missions run in-process, without drawing: the test runs in a folder of
// links of its own with the definitions and the type models loaded, and
// leaves it with the mission ended and the models freed, however it ends.
class InProcessCampaign : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Ok());
        ASSERT_NO_FATAL_FAILURE(PrepareFolder());
        start_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder_.Game().c_str()), 0);
        sample_battle::LoadDefinitions();
        sample_battle::LoadTypeModels();
    }
    void TearDown() override {
        sample_battle::EndMission();
        sample_battle::FreeModels();
        if (start_) {
            EXPECT_EQ(chdir(start_), 0);
            free(start_);
        }
    }

    // Files of the test's own put into the folder before the test enters it.
    virtual void PrepareFolder() {}

    test_support::LinkedGameFolder folder_;

private:
    char* start_ = nullptr;
};

}  // namespace sample_battle
