// The model reader's cursor: little-endian fields, bounded strings, counts
// checked against the bytes left, and failures that stick.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/models/ModelFileCursor.h"

namespace {

// Runs the cursor over small byte arrays and checks both the values it returns and whether it
// reports failure. A read that can't be met returns zero or null and marks the cursor failed. That
// mark is never cleared, so a new case needs a new cursor.
TEST(ModelFileCursor, ReadsLittleEndianFieldsAndStopsAtTheEnd) {
    const uint8_t bytes[] = {0x33, 0x44, 0x42, 0x46, 0x00, 0x00, 0x80, 0x3F, 0x01};
    ModelFileCursor cursor(bytes, sizeof(bytes));
    EXPECT_EQ(cursor.ReadU32(), 0x46424433u);
    EXPECT_EQ(cursor.ReadF32(), 1.0f);
    EXPECT_FALSE(cursor.Failed());
    EXPECT_EQ(cursor.ReadU32(), 0u);  // one byte left
    EXPECT_TRUE(cursor.Failed());
    // The refused read consumed nothing: 9 bytes less the two 4-byte fields still leaves 1.
    EXPECT_EQ(cursor.Remaining(), 1u);
}

TEST(ModelFileCursor, StringsAreBoundedAndMayBeLowerCased) {
    const char text[] = "TuRRet\0ab\xC3\x89Z";
    ModelFileCursor cursor(reinterpret_cast<const uint8_t*>(text), sizeof(text));
    // The limit counts characters without the closing zero, so 6 just admits this name.
    std::unique_ptr<char[]> name(cursor.ReadString(6, true));
    ASSERT_TRUE(name);
    EXPECT_STREQ(name.get(), "turret");
    std::unique_ptr<char[]> other(cursor.ReadString(5, true));
    ASSERT_TRUE(other);
    EXPECT_STREQ(other.get(), "ab\xC3\x89z");  // bytes above 127 are not folded

    ModelFileCursor too_long(reinterpret_cast<const uint8_t*>(text), sizeof(text));
    EXPECT_EQ(too_long.ReadString(5, false), nullptr);
    EXPECT_TRUE(too_long.Failed());

    const uint8_t unterminated[] = {'a', 'b'};
    ModelFileCursor cut(unterminated, sizeof(unterminated));
    EXPECT_EQ(cut.ReadString(100, false), nullptr);
    EXPECT_TRUE(cut.Failed());
}

TEST(ModelFileCursor, CountsMustFitInTheBytesLeft) {
    std::vector<uint8_t> bytes(24);
    ModelFileCursor cursor(bytes.data(), bytes.size());
    // An exact fit is accepted: 2 items of 12 bytes use all 24.
    EXPECT_TRUE(cursor.CanHold(2, 12));
    EXPECT_FALSE(cursor.Failed());
    EXPECT_FALSE(cursor.CanHold(0xFFFFFFFFu, 24));  // no overflow in the product
    EXPECT_TRUE(cursor.Failed());
    // Zero items need no bytes, so only the earlier failure can make this false.
    EXPECT_FALSE(cursor.CanHold(0, 1));  // failures stick
}

}  // namespace
