// Whole-file replacement of the C runtime: the hand-over file, the save slots
// and the high scores are written through it.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crt.h"
#include "platform/scratch_folder.h"

namespace {

// Checks that crt::write_file_atomically replaces a file completely or leaves it untouched.
// Results are read back raw with ReadFile and, where line ends matter, through the C runtime's
// text mode with ReadText. The cases cover names in another case, symbolic links, refused targets
// and kept permission bits. The unwritable folder is tried in an unprivileged child, because root
// ignores permission bits.
class AtomicWrite : public ScratchFolder {
protected:
    static std::string ReadText(const std::string& name) {
        FILE* file = crt::fopen(name.c_str(), "rt");
        if (!file) return "<no file>";
        std::string text;
        for (int c = fgetc(file); c != EOF; c = fgetc(file)) text += static_cast<char>(c);
        fclose(file);
        return text;
    }
};

TEST_F(AtomicWrite, AtomicWriteReplacesTheWholeFileInTextOrBinaryMode) {
    EXPECT_TRUE(crt::write_file_atomically("./handover.txt", "1\n250\n0"));
    EXPECT_EQ(ReadFile("handover.txt"), "1\r\n250\r\n0");
    EXPECT_EQ(ReadText("handover.txt"), "1\n250\n0");
    // Shorter than the nine bytes already there, so any tail left over would show.
    EXPECT_TRUE(crt::write_file_atomically("handover.txt", "2\n0"));
    EXPECT_EQ(ReadFile("handover.txt"), "2\r\n0");
    // The explicit length of 5 keeps the NUL and the c after it, which a plain C string would cut
    // off.
    EXPECT_TRUE(crt::write_file_atomically("handover.txt", std::string("a\nb\0c", 5), false));
    EXPECT_EQ(ReadFile("handover.txt"), std::string("a\nb\0c", 5));
    EXPECT_FALSE(Exists("handover.txt.tmp"));
}

TEST_F(AtomicWrite, AtomicWriteGoesThroughTheResolverAndFollowsLinks) {
    MakeFolder("Data");
    WriteFile("Data/Level.TXT", "old");
    EXPECT_TRUE(crt::write_file_atomically("data/level.txt", "new"));
    EXPECT_EQ(ReadFile("Data/Level.TXT"), "new");
    EXPECT_TRUE(crt::write_file_atomically("data/fresh.txt", "x"));
    // A new file keeps the spelling asked for, while its folder is matched to the existing Data.
    EXPECT_EQ(ReadFile("Data/fresh.txt"), "x");
    ASSERT_EQ(symlink("Data/Level.TXT", "link.txt"), 0);
    EXPECT_TRUE(crt::write_file_atomically("link.txt", "through"));
    EXPECT_EQ(ReadFile("Data/Level.TXT"), "through");
    struct stat st;
    ASSERT_EQ(lstat("link.txt", &st), 0);
    // Renaming over the link itself would have turned it into a plain file.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(AtomicWrite, AFailedAtomicWriteLeavesTheOldFileWhole) {
    MakeFolder("folder");
    EXPECT_FALSE(crt::write_file_atomically("folder", "x"));
    EXPECT_FALSE(crt::write_file_atomically("nosuch/x.txt", "x"));
    EXPECT_FALSE(crt::write_file_atomically(nullptr, "x"));
    EXPECT_FALSE(Exists("nosuch"));
    // A folder the writer may not write into: the file stays as it was.
    MakeFolder("locked");
    WriteFile("locked/leveldata.txt", "1\r\n0");
    // The file itself is writable by anyone, so overwriting it in place would succeed. Only the
    // folder's 0555 stands in the way of a temporary and a rename.
    ASSERT_EQ(chmod("locked/leveldata.txt", 0666), 0);
    ASSERT_EQ(chmod("locked", 0555), 0);
    // The child returns 1 if the write succeeded. A child that could not drop its rights returns
    // 99 and one that crashed gives -1, so those fail the check too.
    EXPECT_EQ(RunUnprivileged([] { return crt::write_file_atomically("locked/leveldata.txt", "9\n9\n9") ? 1 : 0; }),
              0);
    EXPECT_EQ(ReadFile("locked/leveldata.txt"), "1\r\n0");
    EXPECT_FALSE(Exists("locked/leveldata.txt.tmp"));
    // The permission bits of a replaced file are kept.
    WriteFile("kept.txt", "a");
    ASSERT_EQ(chmod("kept.txt", 0640), 0);
    EXPECT_TRUE(crt::write_file_atomically("kept.txt", "b"));
    struct stat st;
    ASSERT_EQ(stat("kept.txt", &st), 0);
    // A newly created file would not normally get 0640, so these bits must come from the old file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
