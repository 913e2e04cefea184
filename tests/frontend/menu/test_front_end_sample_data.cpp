// The game folder holds every file the menus open, under the names the code
// opens them by (through the resolver).
#include <gtest/gtest.h>

#include <string>

#include "MenuArt.h"
#include "engine/images/Material.h"
#include "engine/models/Model.h"
#include "frontend/menu/MenuArt.h"
#include "frontend/pages/HelpPages.h"
#include "frontend/pages/OptionPages.h"
#include "platform/paths.h"
#include "support/ProgramRun.h"

namespace {

bool Resolves(const std::string& path) {
    return ResolvePath(test_support::BuiltGameFolder() + "/" + path, ResolvePurpose::Read).ok;
}

TEST(FrontEndSampleData, EveryFileOfTheMenuArtIsThere) {
    for (const std::string& file : MenuArtFiles()) EXPECT_TRUE(Resolves(file)) << file;
    // The art writer makes every schematic the vehicle files name.
    for (const char* schematic : SchematicFiles) {
        bool written = false;
        for (const char* name : menu_art::kSchematicNames) written |= std::string(name) == schematic;
        EXPECT_TRUE(written) << schematic;
    }
}

TEST(FrontEndSampleData, EveryViewerModelHasItsMaterialTextures) {
    for (const char* path : ViewerModelFiles) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(Resolves(path));
        const Model model((test_support::BuiltGameFolder() + "/" + path).c_str());
        EXPECT_GT(model.NodeCount(), 0u);
        for (const Material* material : model.materials) {
            for (const char* name : material->slot_name) {
                if (name && *name) {
                    EXPECT_TRUE(Resolves(std::string(kViewerModelTextureFolder) + name)) << name;
                }
            }
        }
    }
}

TEST(FrontEndSampleData, EveryTextPageIsThere) {
    const char* pages[] = {kBasicVideoText, kAdvancedVideoText, kAudioText,        kMouseText,
                           kGameText,       kKeyboardHelpText,  kMouseHelpText,    kTextIndexFile,
                           "./fichas/txt/overview00.txt", "./fichas/txt/overview01.txt", "./fichas/txt/overview02.txt"};
    for (const char* page : pages) EXPECT_TRUE(Resolves(page)) << page;
    // Font pages of the two fonts.
    EXPECT_TRUE(Resolves("miscelanea/fuente con sombra.TGA"));
    EXPECT_TRUE(Resolves("miscelanea/fuenteB.TGA"));
    EXPECT_TRUE(Resolves("KR.VKX"));
}

}  // namespace
