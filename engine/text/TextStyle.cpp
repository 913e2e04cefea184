/*
 * Keeps a style's horizontal scale and spacing in step with its height. The scale comes from the
 * height and the spacing from the scale, so both setters recompute the spacing and may be called
 * in either order.
 */
#include "engine/text/TextStyle.h"

TextStyle::TextStyle()
    : alignment(TextAlignLeft),
      color(0xFFFFFFFFu),
      interline(1.0f),
      height(0.0f),
      width_scale(0.0f),
      spacing(0.0f),
      relative_spacing(0.0f) {
    SetHeight(0.0f, 0.0f);
}

void TextStyle::CopyConstruct(const TextStyle& other) {
    alignment = other.alignment;
    color = other.color;
    interline = other.interline;
    height = other.height;
    width_scale = other.width_scale;
    spacing = other.spacing;
    relative_spacing = other.relative_spacing;
}

TextStyle& TextStyle::Assign(const TextStyle& other) {
    if (this != &other) CopyConstruct(other);
    return *this;
}

void TextStyle::SetHeight(float new_height, float cell_fraction) {
    height = new_height;
    // Height 0.04 with a cell fraction of 0.0625 gives 0.12 / 0.25 = 0.48.
    width_scale = cell_fraction > 0.0f ? new_height * 3.0f / (cell_fraction * 4.0f) : 0.0f;
    spacing = width_scale * relative_spacing;
}

void TextStyle::SetSpacing(float new_relative_spacing) {
    relative_spacing = new_relative_spacing;
    spacing = new_relative_spacing * width_scale;
}
