// The text-page reader: blocks between "TextBegin" and "TextEnd" lines, the
// caps of the buffers, long lines, line ends, and a page's file and marker.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "frontend/widgets/TextPages.h"
#include "platform/crt.h"

namespace {

class TextPages : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvale-text-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ResetPageTexts();
    }
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + folder_ + "'").c_str()), 0); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }
    // Consecutive blocks of the bytes, each read into a buffer of its size.
    std::vector<std::string> Blocks(const std::string& bytes, const std::vector<size_t>& sizes) {
        const std::string path = Write("page.txt", bytes);
        FILE* file = crt::fopen(path.c_str(), "rt");
        EXPECT_NE(file, nullptr);
        std::vector<std::string> blocks;
        for (size_t size : sizes) {
            std::vector<char> out(size, 'x');
            ReadTextPage(out.data(), size, file);
            blocks.emplace_back(out.data());
        }
        std::fclose(file);
        return blocks;
    }

    std::string folder_;
};

TEST_F(TextPages, BlocksStartAtTheWordTextBeginAndEndAtTextEnd) {
    struct BlockCase {
        const char* what;
        std::string bytes;
        std::vector<std::string> expected;  // one per call
    };
    const BlockCase cases[] = {
        {"no TextBegin", "some words\nTextEnd\nmore\n", {""}},
        {"one block", "before\nTextBegin\nline one\nline two\nTextEnd\nafter\n", {"line one\nline two\n"}},
        {"two blocks by two calls", "TextBegin\nfirst\nTextEnd\nbetween\nTextBegin\nsecond\nTextEnd\n",
         {"first\n", "second\n", ""}},
        {"TextBegin after blanks", "  \tTextBegin\nkept\nTextEnd\n", {"kept\n"}},
        {"TextBegin and more words", "TextBegin the labels\nkept\n  TextEnd now\nlost\n", {"kept\n"}},
        {"TextBeginX starts nothing", "TextBeginX\nnot kept\nTextEnd\n", {""}},
        {"TextEndX ends nothing", "TextBegin\na\nTextEndX\nb\nTextEnd\n", {"a\nTextEndX\nb\n"}},
        {"CR LF reads as LF", "TextBegin\r\nfirst\r\nsecond\r\nTextEnd\r\n", {"first\nsecond\n"}},
        {"the end of the file before TextEnd", "TextBegin\nhalf a page\nno end", {"half a page\nno end"}},
        {"an empty block", "TextBegin\nTextEnd\n", {""}},
        {"an empty file", "", {""}},
    };
    for (const BlockCase& c : cases) {
        std::vector<size_t> sizes(c.expected.size(), kPageTextSize);
        EXPECT_EQ(Blocks(c.bytes, sizes), c.expected) << c.what;
    }
}

TEST_F(TextPages, TheBuffersCapWhatIsKept) {
    const std::string line(99, 'a');
    std::string bytes = "TextBegin\n";
    for (int k = 0; k < 30; ++k) bytes += line + "\n";  // 3000 characters
    bytes += "TextEnd\nTextBegin\nnext\nTextEnd\n";
    const std::vector<std::string> page = Blocks(bytes, {kPageTextSize, kPageTextSize});
    EXPECT_EQ(page[0].size(), kPageTextSize - 1);
    EXPECT_EQ(page[0], std::string(bytes, 10, kPageTextSize - 1));
    EXPECT_EQ(page[1], "next\n");  // the cut text does not leak into the next block
    const std::vector<std::string> label = Blocks(bytes, {kKeyPageLineSize});
    EXPECT_EQ(label[0].size(), kKeyPageLineSize - 1);
    EXPECT_EQ(Blocks(bytes, {1})[0], "");
}

TEST_F(TextPages, LongLinesComeInPiecesAndNeverOverrun) {
    // A line of 20,000 characters is read in pieces of 8191; every piece is
    // a line of the block, and the text keeps at most 16,383 characters.
    std::string bytes = "TextBegin\n" + std::string(20000, 'b') + "\nTextEnd\nTextBegin\nafter\nTextEnd\n";
    const std::vector<std::string> blocks = Blocks(bytes, {kPageTextSize, kPageTextSize});
    EXPECT_EQ(blocks[0], std::string(kPageTextSize - 1, 'b'));
    EXPECT_EQ(blocks[1], "after\n");
    // A piece that happens to start with the end word ends the block.
    std::string cut = "TextBegin\n" + std::string(8191, 'c') + "TextEnd\nstill in\nTextEnd\n";
    EXPECT_EQ(Blocks(cut, {kPageTextSize})[0], std::string(kPageTextSize - 1, 'c'));
    // A NUL ends a line's text early.
    std::string nul = std::string("TextBegin\nab") + '\0' + "cd\nef\nTextEnd\n";
    EXPECT_EQ(Blocks(nul, {kPageTextSize})[0], "abef\n");
}

TEST_F(TextPages, APageFileIsReadOnlyWhenItIsAFile) {
    const std::string path = Write("help.txt", "TextBegin\nleft\nTextEnd\nTextBegin\nright\nTextEnd\n");
    char* buffers[2] = {PageTexts.PageText2, PageTexts.PageText3};
    const size_t sizes[2] = {sizeof(PageTexts.PageText2), sizeof(PageTexts.PageText3)};
    EXPECT_TRUE(ReadTextPageFile(path.c_str(), buffers, sizes, 2));
    EXPECT_STREQ(PageTexts.PageText2, "left\n");
    EXPECT_STREQ(PageTexts.PageText3, "right\n");
    // Missing, or a folder in the file's place: the texts stay.
    EXPECT_FALSE(ReadTextPageFile((folder_ + "/missing.txt").c_str(), buffers, sizes, 2));
    ASSERT_EQ(mkdir((folder_ + "/folder.txt").c_str(), 0755), 0);
    EXPECT_FALSE(ReadTextPageFile((folder_ + "/folder.txt").c_str(), buffers, sizes, 2));
    EXPECT_STREQ(PageTexts.PageText2, "left\n");
    EXPECT_STREQ(PageTexts.PageText3, "right\n");
    // The name goes through the resolver: any case finds the file.
    ResetPageTexts();
    EXPECT_TRUE(ReadTextPageFile((folder_ + "/HELP.TXT").c_str(), buffers, sizes, 1));
    EXPECT_STREQ(PageTexts.PageText2, "left\n");
}

TEST_F(TextPages, AWholeFileIsCutAtItsBuffer) {
    const std::string path = Write("overview.txt", std::string(3000, 'o') + "\r\n");
    char out[kPageTextSize];
    EXPECT_TRUE(ReadWholeTextFile(path.c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), std::string(kPageTextSize - 1, 'o'));
    const std::string small = Write("small.txt", "one\r\ntwo\r\n");
    EXPECT_TRUE(ReadWholeTextFile(small.c_str(), out, sizeof(out)));
    EXPECT_STREQ(out, "one\ntwo\n");
    EXPECT_FALSE(ReadWholeTextFile((folder_ + "/none.txt").c_str(), out, sizeof(out)));
    EXPECT_STREQ(out, "one\ntwo\n");
}

TEST_F(TextPages, AMarkerTakesTheValueItShowsFileOrNoFile) {
    int32_t marker = -1;
    EXPECT_TRUE(PageTextIsStale(&marker, 0));
    EXPECT_EQ(marker, 0);
    EXPECT_FALSE(PageTextIsStale(&marker, 0));
    EXPECT_TRUE(PageTextIsStale(&marker, 1));
    EXPECT_EQ(marker, 1);
    marker = -1;  // a forced reload
    EXPECT_TRUE(PageTextIsStale(&marker, 1));
}

}  // namespace
