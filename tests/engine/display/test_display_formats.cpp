// The texture and depth format choices over hand-made lists.
#include <gtest/gtest.h>

#include <vector>

#include "display_test_support.h"
#include "engine/display/DisplayFormats.h"

namespace {

// The arguments run bit count, then red, green, blue and alpha masks. kX1R5G5B5 and kA1R5G5B5 are
// given the same colour masks, so the alpha mask 0x8000 alone separates them.
const DDPIXELFORMAT kR5G6B5 = RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0);
const DDPIXELFORMAT kX1R5G5B5 = RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0);
const DDPIXELFORMAT kA1R5G5B5 = RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
const DDPIXELFORMAT kA4R4G4B4 = RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
const DDPIXELFORMAT kX8R8G8B8 = RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0);
const DDPIXELFORMAT kA8R8G8B8 = RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);

// Value-initialisation leaves the masks at zero, so the listing filter has only the flags and the
// bit count to judge by. dwSize is filled in because DirectDraw structures carry their own size.
DDPIXELFORMAT Flagged(DWORD flags, DWORD bits) {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    format.dwFlags = flags;
    format.dwRGBBitCount = bits;
    return format;
}

// It carries DDPF_RGB as well as the palette flag, so code that tests for RGB alone would take it
// for an ordinary colour format.
const DDPIXELFORMAT kPalette8 = Flagged(DDPF_RGB | DDPF_PALETTEINDEXED8, 8);

// A 16-bit format whose alpha channel is width bits wide.
DDPIXELFORMAT AlphaOfWidth(DWORD width) {
    // The run of ones sits at the top of the 16 bits: width 4 gives 0xF shifted by 12, or 0xF000,
    // and width 8 gives 0xFF00.
    return RgbFormat(16, 0, 0, 0, ((1u << width) - 1) << (16 - width));
}

// Owns the nodes that AppendTextureFormat links to head. The destructor frees them even when an
// ASSERT leaves the test early, and copying is deleted because two owners would free the same
// nodes.
class FormatList {
public:
    explicit FormatList(const std::vector<DDPIXELFORMAT>& formats) {
        for (const DDPIXELFORMAT& format : formats) AppendTextureFormat(&head, format);
    }
    ~FormatList() { FreeTextureFormatList(&head); }
    FormatList(const FormatList&) = delete;
    FormatList& operator=(const FormatList&) = delete;

    // Counts the nodes really linked, which can be fewer than the formats passed in, since
    // AppendTextureFormat drops some kinds.
    int Count() const {
        int count = 0;
        for (TextureFormat* format = head; format; format = format->next) ++count;
        return count;
    }

    TextureFormat* head = nullptr;
};

// Compares field by field and leaves dwSize out. Flags take part, so equal masks under different
// flags still count as different formats.
bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
    return a.dwFlags == b.dwFlags && a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask &&
           a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask && a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

struct SlotCase {
    const char* name;
    std::vector<DDPIXELFORMAT> formats;
    // An entry written as {} has a bit count of 0, which the loop reads as a slot that must stay
    // empty.
    DDPIXELFORMAT expected[TextureSlotCount];
};

TEST(DisplayFormats, SlotsFollowTheSixChoiceSteps) {
    const std::vector<DDPIXELFORMAT> platform = {kR5G6B5, kX1R5G5B5, kA1R5G5B5, kA4R4G4B4, kX8R8G8B8, kA8R8G8B8};
    // Slot 0 takes a palettised format if one is listed and otherwise matches slot 1. More colour
    // bits beat list order: R5G6B5 wins although X1R5G5B5 comes first. With 16-bit formats alone,
    // the third slot falls back to R5G6B5 and both alpha slots prefer A4R4G4B4 to A1R5G5B5.
    const SlotCase cases[] = {
        {"the platform's six", platform, {kR5G6B5, kR5G6B5, kX8R8G8B8, kA8R8G8B8, kA8R8G8B8}},
        {"4-bit and 8-bit alpha", {kA4R4G4B4, kA8R8G8B8}, {kA4R4G4B4, kA4R4G4B4, kA8R8G8B8, kA8R8G8B8, kA8R8G8B8}},
        {"16-bit only", {kR5G6B5, kX1R5G5B5, kA1R5G5B5, kA4R4G4B4}, {kR5G6B5, kR5G6B5, kR5G6B5, kA4R4G4B4, kA4R4G4B4}},
        {"fewer colour bits first", {kX1R5G5B5, kR5G6B5}, {kR5G6B5, kR5G6B5, kR5G6B5, {}, {}}},
        {"32-bit only", {kX8R8G8B8, kA8R8G8B8}, {kX8R8G8B8, kX8R8G8B8, kX8R8G8B8, kA8R8G8B8, kA8R8G8B8}},
        {"a palettised format", {kPalette8, kR5G6B5, kA1R5G5B5}, {kPalette8, kR5G6B5, kR5G6B5, kA1R5G5B5, kA1R5G5B5}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        FormatList list(c.formats);
        TextureFormat slots[TextureSlotCount];
        ChooseTextureFormats(list.head, slots);
        for (uint32_t slot = 0; slot < TextureSlotCount; ++slot) {
            SCOPED_TRACE(slot);
            // For an empty slot only bits_per_pixel is checked; the other fields are not compared.
            if (c.expected[slot].dwRGBBitCount == 0) {
                EXPECT_EQ(slots[slot].bits_per_pixel, 0u);
                continue;
            }
            EXPECT_TRUE(SameFormat(slots[slot].pixel_format, c.expected[slot]));
            // A slot is a copy that stands outside the list. A link carried over from the node
            // would dangle once the list is freed.
            EXPECT_EQ(slots[slot].next, nullptr);
        }
    }
}

TEST(DisplayFormats, AlphaFinderWalksToTheNarrowestAboveElseTheWidestBelow) {
    struct WalkCase {
        std::vector<DWORD> widths;
        DWORD expected;
    };
    // The wanted width is 4. From 1, 8, 6 the answer is 6, the narrowest that reaches 4; from 1,
    // 2, 3 nothing reaches it, so the widest, 3, is taken. An exact 4 wins over an earlier 8.
    const WalkCase cases[] = {{{1, 8, 6}, 6}, {{6, 8}, 6}, {{2, 8}, 8}, {{8, 2}, 8}, {{1, 2, 3}, 3}, {{8, 4, 4}, 4}};
    for (const WalkCase& c : cases) {
        std::vector<DDPIXELFORMAT> formats;
        for (DWORD width : c.widths) formats.push_back(AlphaOfWidth(width));
        FormatList list(formats);
        const TextureFormat* found = FindAlphaTextureFormat(list.head, 16, 4);
        ASSERT_NE(found, nullptr);
        // alpha_lost is 8 less the channel's width, so subtracting it from 8 gives the width back:
        // 6 bits lose 2, and 8 - 2 = 6.
        EXPECT_EQ(8 - found->layout.alpha_lost, c.expected) << "first width " << c.widths[0];
    }
    // Both nodes have the same content, so the pointer comparison is what shows that the first of
    // two equals wins.
    FormatList equal({AlphaOfWidth(6), AlphaOfWidth(6)});
    EXPECT_EQ(FindAlphaTextureFormat(equal.head, 16, 4), equal.head);
    // Each format misses one condition: R5G6B5 has the 16 bits but no alpha, A8R8G8B8 has alpha
    // but 32 bits.
    FormatList none({kR5G6B5, kA8R8G8B8});
    EXPECT_EQ(FindAlphaTextureFormat(none.head, 16, 4), nullptr);
}

TEST(DisplayFormats, ListingFilterDropsWhatTexturesCannotBe) {
    const DWORD dropped[] = {DDPF_BUMPDUDV, DDPF_BUMPLUMINANCE, DDPF_LUMINANCE, DDPF_ALPHAPREMULT,
                             DDPF_PALETTEINDEXED1, DDPF_PALETTEINDEXED2, DDPF_PALETTEINDEXED4,
                             DDPF_PALETTEINDEXEDTO8};
    for (DWORD flag : dropped) {
        // DDPF_RGB is set beside the tested flag because a plain RGB format is kept, so an empty
        // list must be due to the other flag.
        FormatList list({Flagged(DDPF_RGB | flag, 16)});
        EXPECT_EQ(list.Count(), 0) << std::hex << flag;
    }
    FormatList fourcc({Flagged(DDPF_FOURCC, 16)});
    EXPECT_EQ(fourcc.Count(), 0);

    // Nodes keep the order in which they were appended, and the walk below relies on it to match
    // each kind to its format.
    FormatList kept({kR5G6B5, kPalette8, Flagged(DDPF_ALPHA, 8), Flagged(DDPF_ALPHAPIXELS, 8)});
    ASSERT_EQ(kept.Count(), 4);
    const TextureFormat* node = kept.head;
    EXPECT_EQ(node->kind, uint32_t{TextureKindRgb});
    node = node->next;
    // Kinds are bits that combine: the palettised format is marked as RGB too.
    EXPECT_EQ(node->kind, uint32_t{TextureKindRgb | TextureKindPalettized8});
    EXPECT_EQ(node->bits_per_pixel, 8u);
    node = node->next;
    EXPECT_EQ(node->kind, uint32_t{TextureKindAlphaOnly});
    EXPECT_EQ(node->next->kind, uint32_t{TextureKindAlphaPixels});
}

TEST(DisplayFormats, ChannelLayoutsGiveShiftsAndLostBits) {
    struct LayoutCase {
        const char* name;
        DDPIXELFORMAT format;
        uint32_t expected[8];  // shift and lost bits of red, green, blue, alpha
    };
    // The shift is the lowest set bit of the mask and the loss is 8 less its width, never below 0.
    // Green 0x07E0 has 6 bits from bit 5, giving 5 and 2; a ten-bit channel loses 0. A missing
    // colour gives 0 and 8, but alpha without its flag gives 0 and 0.
    const LayoutCase cases[] = {
        {"R5G6B5", kR5G6B5, {11, 3, 5, 2, 0, 3, 0, 0}},
        {"X1R5G5B5", kX1R5G5B5, {10, 3, 5, 3, 0, 3, 0, 0}},
        {"A1R5G5B5", kA1R5G5B5, {10, 3, 5, 3, 0, 3, 15, 7}},
        {"A4R4G4B4", kA4R4G4B4, {8, 4, 4, 4, 0, 4, 12, 4}},
        {"X8R8G8B8", kX8R8G8B8, {16, 0, 8, 0, 0, 0, 0, 0}},
        {"A8R8G8B8", kA8R8G8B8, {16, 0, 8, 0, 0, 0, 24, 0}},
        {"no red", RgbFormat(16, 0, 0x07E0, 0x001F, 0), {0, 8, 5, 2, 0, 3, 0, 0}},
        {"a ten-bit channel", RgbFormat(32, 0x3FF00000, 0xFFC00, 0x3FF, 0), {20, 0, 10, 0, 0, 0, 0, 0}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelLayout layout = BuildChannelLayout(c.format);
        const uint32_t got[8] = {layout.red_shift,  layout.red_lost,  layout.green_shift, layout.green_lost,
                                 layout.blue_shift, layout.blue_lost, layout.alpha_shift, layout.alpha_lost};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.expected[i]) << "field " << i;
        EXPECT_EQ(layout.alpha_mask, (c.format.dwFlags & DDPF_ALPHAPIXELS) ? c.format.dwRGBAlphaBitMask : 0u);
    }
    // With the alpha flag set and an empty mask, alpha counts as a channel of no width and loses
    // all 8 bits, unlike a format without the flag.
    DDPIXELFORMAT empty_alpha = kR5G6B5;
    empty_alpha.dwFlags |= DDPF_ALPHAPIXELS;
    const ChannelLayout layout = BuildChannelLayout(empty_alpha);
    EXPECT_EQ(layout.alpha_shift, 0u);
    EXPECT_EQ(layout.alpha_lost, 8u);
}

class DisplayFormatsOnDevice : public FakeDisplayTest {};

TEST_F(DisplayFormatsOnDevice, SlotsStayValidAfterTheListIsFreedAndBuiltAgain) {
    ASSERT_EQ(Start(0x92), 1);
    const TextureFormat before = TheDisplay.texture_slots[TextureSlotAlpha16];
    FreeTextureFormatList(&TheDisplay.texture_formats);
    EXPECT_EQ(TheDisplay.texture_formats, nullptr);
    // The next listing offers a single different format, so a slot that still depended on the list
    // would no longer show A8R8G8B8.
    fake.texture_formats = {kX1R5G5B5};
    TextureFormat* list = nullptr;
    ASSERT_EQ(EnumTextureFormats(&list), 1);
    // A list that still holds nodes is emptied before it is built again.
    ASSERT_EQ(EnumTextureFormats(&list), 1);
    ASSERT_NE(list, nullptr);
    // One format listed twice leaves one node; without the emptying there would be two.
    EXPECT_EQ(list->next, nullptr);
    FreeTextureFormatList(&list);
    const TextureFormat& after = TheDisplay.texture_slots[TextureSlotAlpha16];
    EXPECT_TRUE(SameFormat(after.pixel_format, kA8R8G8B8));
    EXPECT_EQ(after.layout.alpha_shift, before.layout.alpha_shift);
    EXPECT_EQ(after.next, nullptr);
}

TEST_F(DisplayFormatsOnDevice, TrueColourMakesTheSixteenBitSlotsThirtyTwoBit) {
    ASSERT_EQ(Start(0x92), 1);
    EXPECT_TRUE(SameFormat(TheDisplay.texture_slots[TextureSlotOpaque16].pixel_format, kR5G6B5));
    // Runs after Start, which has filled the slots it changes. The palettised slot is left alone
    // and keeps its 16-bit format.
    UseTrueColorTextureFormats();
    EXPECT_TRUE(SameFormat(TheDisplay.texture_slots[TextureSlotOpaque16].pixel_format, kX8R8G8B8));
    EXPECT_TRUE(SameFormat(TheDisplay.texture_slots[TextureSlotAlpha16].pixel_format, kA8R8G8B8));
    EXPECT_TRUE(SameFormat(TheDisplay.texture_slots[TextureSlotPaletted].pixel_format, kR5G6B5));
}

TEST(DisplayFormats, ChooseDepthFormatTable) {
    struct Depth {
        uint32_t depth, stencil;
    };
    struct DepthCase {
        std::vector<Depth> formats;
        uint32_t wanted;
        int expected;  // the index chosen, -1 for none
    };
    // An exact depth wins, then a deeper one: 24 from 16 and 32 gives 32. If all are shallower the
    // deepest is taken, so 8 and 16 give 16. At equal depth a format without stencil is preferred,
    // and full ties go to the first.
    const DepthCase cases[] = {
        {{{16, 0}, {24, 8}, {32, 0}}, 24, 1}, {{{16, 0}, {24, 8}, {32, 0}}, 16, 0},
        {{{16, 0}, {24, 8}, {32, 0}}, 32, 2}, {{{16, 0}, {32, 0}}, 24, 1},
        {{{24, 8}, {24, 0}}, 24, 1},          {{{32, 0}, {16, 0}}, 24, 0},
        {{{8, 0}, {16, 0}}, 24, 1},           {{{24, 0}, {24, 0}}, 24, 0},
        {{{32, 0}, {32, 0}}, 24, 0},          {{}, 24, -1},
    };
    for (const DepthCase& c : cases) {
        DepthFormat* list = nullptr;
        std::vector<DepthFormat*> nodes;
        for (const Depth& format : c.formats) AppendDepthFormat(&list, DepthBufferFormat(format.depth, format.stencil));
        // The node pointers are gathered in list order so that the table can name its choice by
        // index, which also tells two identical formats apart.
        for (DepthFormat* node = list; node; node = node->next) nodes.push_back(node);
        const DepthFormat* chosen = ChooseDepthFormat(list, c.wanted);
        const DepthFormat* expected = c.expected < 0 ? nullptr : nodes[static_cast<size_t>(c.expected)];
        EXPECT_EQ(chosen, expected) << "wanted " << c.wanted << " from " << c.formats.size() << " formats";
        FreeDepthFormatList(&list);
    }
}

TEST(DisplayFormats, DepthBitsLeaveTheStencilOut) {
    DepthFormat* list = nullptr;
    AppendDepthFormat(&list, DepthBufferFormat(24, 8));
    ASSERT_NE(list, nullptr);
    // Depth and stencil are held apart: the node must say 24, not the 32 bits that both take
    // together.
    EXPECT_EQ(list->depth_bits, 24u);
    EXPECT_EQ(list->stencil_bits, 8u);
    FreeDepthFormatList(&list);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
