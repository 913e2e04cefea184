/*
 * Fills the parallel tables the main menu is drawn and run from, where one button's state is
 * spread over several arrays at the same index. AddMainMenuButton comes first for an index,
 * because it clears the drop-down values that the two setters write afterwards. The layout table
 * holds only constants: the menu art reads its rows and passes them to these builders.
 */
#include "frontend/menu/MainMenuButtons.h"

MainMenuButtonTables MainMenuButtons;

// Frees the button records and puts every flag, fade and latch back to its start value. The
// surfaces are not released, since a record holds plain pointers to them.
void ResetMainMenuButtons() {
    for (auto& button : MainMenuButtons.Buttons) button.reset();
    MainMenuButtons = MainMenuButtonTables{};
}

// Top: file, options, credits, help, exit; bottom: vehicles, play, Top Ten.
const MainMenuButtonLayout MainMenuButtonLayouts[kMainMenuButtonCount] = {
    {0.2031f, 0.0125f, 0.1109f, 0.0541f, {0.0f, 0.0f, 0.2777f, 0.1015f}, {0.0f, 0.3046f, 0.2777f, 0.4062f}, 5,
     0.3583f},
    {0.3234f, 0.0125f, 0.1109f, 0.0541f, {0.2773f, 0.0f, 0.5507f, 0.1015f}, {0.2773f, 0.3046f, 0.5507f, 0.4062f}, 4,
     0.4125f},
    {0.4437f, 0.0125f, 0.1109f, 0.0541f, {0.5537f, 0.0f, 0.8281f, 0.1015f}, {0.5507f, 0.3046f, 0.8281f, 0.4062f}, 0,
     0.0f},
    {0.564f, 0.0125f, 0.1109f, 0.0541f, {0.0f, 0.1015f, 0.2777f, 0.2031f}, {0.0f, 0.4062f, 0.2777f, 0.5078f}, 3,
     0.4125f},
    {0.6843f, 0.0125f, 0.1109f, 0.0541f, {0.2773f, 0.1015f, 0.5507f, 0.2031f}, {0.2773f, 0.4062f, 0.5507f, 0.5078f}, 2,
     0.4125f},
    {0.2421f, 0.9333f, 0.2f, 0.0541f, {0.0f, 0.2031f, 0.5f, 0.3007f}, {0.0f, 0.5078f, 0.5f, 0.6054f}, 0, 0.0f},
    {0.4515f, 0.9333f, 0.1031f, 0.0541f, {0.5546f, 0.1015f, 0.8125f, 0.2031f}, {0.5546f, 0.4062f, 0.8125f, 0.5078f}, 0,
     0.0f},
    {0.564f, 0.9333f, 0.2f, 0.0541f, {0.5039f, 0.2031f, 1.0f, 0.3007f}, {0.5039f, 0.5078f, 1.0f, 0.6054f}, 0, 0.0f},
};

void AddMainMenuButton(uint32_t index, IDirectDrawSurface7* texture, float x, float y, float width, float height,
                       const TextureCell& normal, const TextureCell& open) {
    // The index is unsigned, so a negative number passed in wraps to a huge one and is refused
    // here too; 49 is the last accepted.
    if (index >= kMainMenuButtonRoom) return;
    MainMenuButtonTables& t = MainMenuButtons;
    auto button = std::make_unique<MainMenuButton>();
    button->index = index;
    button->x = x;
    button->y = y;
    button->width = width;
    button->height = height;
    button->normal = normal;
    button->open = open;
    button->texture = texture;
    // Moving into the slot destroys an earlier button of this index. The new record's panel is
    // null, so a replaced button needs SetMainMenuDropDown again.
    t.Buttons[index] = std::move(button);
    t.Exists[index] = 1;
    t.Visible[index] = 0;
    t.Open[index] = 0;
    t.HasDropDown[index] = 0;
    t.PanelFade[index] = 0.0f;
    t.ItemCount[index] = 0;
    t.ItemX[index] = 0.0f;
    t.FirstItemTop[index] = 0.0f;
    t.ItemStep[index] = 0.0f;
    t.HoveredItem[index] = 0;
}

void SetMainMenuDropDown(uint32_t index, uint32_t item_count, IDirectDrawSurface7* panel) {
    if (index >= kMainMenuButtonRoom) return;
    MainMenuButtonTables& t = MainMenuButtons;
    t.HasDropDown[index] = 1;
    t.ItemCount[index] = item_count;
    t.HoveredItem[index] = 0;
    // With no button built, the flag and count are still set but the panel is dropped.
    if (t.Buttons[index]) t.Buttons[index]->panel = panel;
}

// Touches no field that SetMainMenuDropDown writes, so those two may be called in either order.
void SetMainMenuItemLayout(uint32_t index, float item_x, float first_top, float step) {
    if (index >= kMainMenuButtonRoom) return;
    MainMenuButtons.ItemX[index] = item_x;
    MainMenuButtons.FirstItemTop[index] = first_top;
    MainMenuButtons.ItemStep[index] = step;
}
