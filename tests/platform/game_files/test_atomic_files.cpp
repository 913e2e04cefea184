// The whole-file replacement as the front end's game files use it, and the
// C runtime's folder making.
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crt.h"
#include "platform/scratch_folder.h"

namespace {

// Runs crt::write_file_atomically and crt::mkdir on real files in a scratch folder, then checks
// the bytes, names and leftovers with calls that match names exactly. Text mode is judged by the
// raw bytes on disk, so a CR added before LF shows. One test installs a hook that looks at the
// target and the temporary in the middle of a write and passes both back through static strings.
// TearDown removes that hook before the folder goes.
class AtomicFiles : public ScratchFolder {
protected:
    void TearDown() override {
        // The hook is set through a free function and outlives the fixture, so a later test's
        // write would still call it.
        crt::SetAtomicWriteHookForTesting(nullptr);
        ScratchFolder::TearDown();
    }
    // lstat does not follow links, so even a dangling link counts as a leftover.
    static bool Exists(const char* path) {
        struct stat st;
        return ::lstat(path, &st) == 0;
    }
    // The hook's lambda captures nothing, so statics carry what it read back to the test body.
    static std::string seen_old;
    static std::string seen_new;
};

std::string AtomicFiles::seen_old;
std::string AtomicFiles::seen_new;

TEST_F(AtomicFiles, TextModeWritesCrLfAndBinaryModeWritesTheBytes) {
    ASSERT_TRUE(crt::write_file_atomically("text.txt", "a\nb", true));
    EXPECT_EQ(ReadFile("text.txt"), "a\r\nb");
    ASSERT_TRUE(crt::write_file_atomically("bin.txt", "a\nb", false));
    EXPECT_EQ(ReadFile("bin.txt"), "a\nb");
    EXPECT_FALSE(Exists("text.txt.tmp"));
}

TEST_F(AtomicFiles, DuringTheHookTheOldFileIsWholeAndTheTemporaryHoldsTheNewBytes) {
    WriteFile("leveldata.txt", "1\r\n0\r\n0");
    crt::SetAtomicWriteHookForTesting([](const char* temporary) {
        seen_old = ReadFile("leveldata.txt");
        seen_new = ReadFile(temporary);
    });
    ASSERT_TRUE(crt::write_file_atomically("leveldata.txt", "2\n1200\n3", true));
    EXPECT_EQ(seen_old, "1\r\n0\r\n0");
    EXPECT_EQ(seen_new, "2\r\n1200\r\n3");
    EXPECT_EQ(ReadFile("leveldata.txt"), "2\r\n1200\r\n3");
}

TEST_F(AtomicFiles, AFolderOrAMissingFolderFailsAndLeavesNothingBehind) {
    ASSERT_EQ(::mkdir("leveldata.txt", 0755), 0);
    EXPECT_FALSE(crt::write_file_atomically("leveldata.txt", "1\n0\n0", true));
    struct stat st;
    ASSERT_EQ(::stat("leveldata.txt", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // A failed replacement must also remove its temporary.
    EXPECT_FALSE(Exists("leveldata.txt.tmp"));
    EXPECT_FALSE(crt::write_file_atomically("nosuch/slot00.sav", "1\n0", true));
    EXPECT_FALSE(Exists("nosuch"));
}

TEST_F(AtomicFiles, AnExistingNameInAnotherCaseIsReplacedUnderItsOwnName) {
    WriteFile("LEVELDATA.TXT", "old");
    ASSERT_TRUE(crt::write_file_atomically("leveldata.txt", "9\n0\n0", true));
    EXPECT_EQ(ReadFile("LEVELDATA.TXT"), "9\r\n0\r\n0");
    // Names are case-sensitive here, so this proves no second file was made beside LEVELDATA.TXT.
    EXPECT_FALSE(Exists("leveldata.txt"));
}

TEST_F(AtomicFiles, AStaleTemporaryFileIsReplaced) {
    // The old text is longer than the four new bytes, so reusing the file without truncating it
    // would leave a visible tail.
    WriteFile("leveldata.txt.tmp", "left by a killed writer, much longer than the new bytes");
    ASSERT_TRUE(crt::write_file_atomically("leveldata.txt", "1\n0", true));
    EXPECT_EQ(ReadFile("leveldata.txt"), "1\r\n0");
    EXPECT_FALSE(Exists("leveldata.txt.tmp"));
}

TEST_F(AtomicFiles, MkdirMakesAFolderAcceptsOneInAnyCaseAndRefusesAFile) {
    EXPECT_EQ(crt::mkdir("SAVE"), 0);
    struct stat st;
    ASSERT_EQ(::stat("SAVE", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(crt::mkdir("SAVE"), 0);
    // Clears the name so that the next case starts with only the lower-case folder.
    EXPECT_EQ(::rmdir("SAVE"), 0);

    ASSERT_EQ(::mkdir("save", 0755), 0);
    EXPECT_EQ(crt::mkdir("SAVE"), 0);
    EXPECT_FALSE(Exists("SAVE"));
    EXPECT_EQ(::rmdir("save"), 0);

    WriteFile("SAVE", "not a folder");
    // Zeroed so that the EEXIST below can only come from this call.
    errno = 0;
    EXPECT_EQ(crt::mkdir("SAVE"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(crt::mkdir("nosuch/SAVE"), -1);
    EXPECT_EQ(crt::mkdir(nullptr), -1);
}

}  // namespace
