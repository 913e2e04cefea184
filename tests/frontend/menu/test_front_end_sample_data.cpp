// The game folder holds every file the menus open, under the names the code
// opens them by (through the resolver).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "MenuArt.h"
#include "MenuArtColours.h"
#include "engine/images/Image.h"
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

// The drop-down panels fade in and out over the doors: a stroke of one texel
// fades to nothing before its letter does ("NEW GAME" read "NIW GAMI"). Every
// texel of a label's ink lies in a 2 x 2 block of ink.
TEST(FrontEndSampleData, TheDropDownLabelsHaveStrokesTwoTexelsWide) {
    auto distance = [](const uint8_t* argb, uint32_t colour) {
        return std::abs(argb[1] - int((colour >> 16) & 0xFF)) + std::abs(argb[2] - int((colour >> 8) & 0xFF)) +
               std::abs(argb[3] - int(colour & 0xFF));
    };
    for (const char* panel : {"menu1 file.tga", "menu2 opciones.tga", "menu3 help.tga", "menu4 exit.tga",
                              "menu6_training.tga"}) {
        SCOPED_TRACE(panel);
        const std::string path = test_support::BuiltGameFolder() + "/Fichas/TEXMENU/" + panel;
        const std::unique_ptr<Image> image(Image::FromFile(path.c_str()));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetBitsPerPixel(), 32);
        uint32_t width = 0, height = 0;
        image->GetSize(&width, &height);
        // Ink: at least half opaque and nearer the label's colour than the
        // panel's (the title lies on the opaque panel, the items on clear rows).
        auto ink = [&](int32_t x, int32_t y) {
            if (x < 0 || y < 0 || x >= int32_t(width) || y >= int32_t(height)) return false;
            const uint8_t* p = image->GetPixels() + (size_t(y) * width + size_t(x)) * 4;
            return p[0] >= 128 && distance(p, menu_art::kDropDownLabel) < distance(p, menu_art::kDropDownPanel);
        };
        int inked = 0, thin = 0;
        for (int32_t y = 0; y < int32_t(height); ++y) {
            for (int32_t x = 0; x < int32_t(width); ++x) {
                if (!ink(x, y)) continue;
                ++inked;
                bool in_block = false;
                for (int32_t bx = x - 1; bx <= x; ++bx) {
                    for (int32_t by = y - 1; by <= y; ++by) {
                        in_block |= ink(bx, by) && ink(bx + 1, by) && ink(bx, by + 1) && ink(bx + 1, by + 1);
                    }
                }
                if (!in_block && thin++ == 0) ADD_FAILURE() << "a stroke one texel wide at " << x << ", " << y;
            }
        }
        EXPECT_EQ(thin, 0);
        EXPECT_GT(inked, 300);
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
