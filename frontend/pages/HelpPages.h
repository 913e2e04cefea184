// The help screens' files, and the boxes their texts are drawn in.
#pragma once

#include <cstdint>

#include "frontend/widgets/MenuDrawing.h"

constexpr const char* kKeyboardHelpText = "./fichas/txt/keyboard.txt";
constexpr const char* kMouseHelpText = "./fichas/txt/mouse.txt";
constexpr const char* kTextIndexFile = "./Fichas/txt/txt.ini";
constexpr const char* kOverviewTextPattern = "./fichas/txt/overview%02d.txt";

// The keyboard page's two columns (block 0 left, 1 right), the mouse page's
// block, the overview's page and the title of each, as the help screens
// draw them with FontB.
enum HelpTextBlock : uint32_t { HelpKeyboardLeft, HelpKeyboardRight, HelpMouse, HelpOverview, HelpTitle };
MenuTextBox HelpTextBox(HelpTextBlock block);

// Where the controls help draws its keyboard and mouse pictures.
struct HelpPicturePlace {
    float x, y, width, height;
};
constexpr HelpPicturePlace kKeyboardPicturePlace{0.214f, 0.152f, 0.5687f, 0.4375f};
constexpr HelpPicturePlace kMousePicturePlace{0.664f, 0.1458f, 0.1453f, 0.5145f};
