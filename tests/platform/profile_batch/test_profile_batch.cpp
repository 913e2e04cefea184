// A batch of profile writes leaves the bytes that the same writes made one by
// one would leave, in one replacement of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/scratch_folder.h"

namespace {

// Compares crt::write_profile_batch with WritePrivateProfileStringA, which serves as the
// reference: both get the same starting bytes and the same writes, and the two files must end up
// equal. Other tests install CountingHook, which counts replacements and records what the target
// held at that moment, to show that a good batch replaces the file once and a refused one not at
// all. The hook keeps its results in globals, so a test resets hook_calls before the call it
// measures. TearDown removes the hook before leaving the folder.
class ProfileBatch : public ScratchFolder {
protected:
    void TearDown() override {
        SetProfileWriteHookForTesting(nullptr);
        ScratchFolder::TearDown();
    }
};

struct Entry {
    const char* section;
    const char* key;
    const char* value;
};

// One starting file and the writes applied to it. No expected bytes are stored, since the
// one-by-one result supplies them.
struct BatchCase {
    const char* name;
    const char* start;  // null: no file
    std::vector<Entry> writes;
};

// Keeps the order of the entries, which matters when a key repeats: one case writes A, a and A
// with 1, 2 and 3.
std::vector<ProfileWrite> AsWrites(const std::vector<Entry>& entries) {
    std::vector<ProfileWrite> writes;
    for (const Entry& e : entries) writes.push_back({e.section, e.key, e.value});
    return writes;
}

// Called once per replacement: counts, and keeps what the target held then.
int hook_calls = 0;
std::string target_during_hook;
// Ignores the temporary's path it is given and reads batch.ini from the current directory, so it
// only suits tests that write that file.
void CountingHook(const char*) {
    ++hook_calls;
    // Binary mode keeps the CR bytes, so the result can be compared with the raw starting text.
    FILE* file = std::fopen("batch.ini", "rb");
    target_during_hook.clear();
    if (!file) {
        target_during_hook = "<missing>";
        return;
    }
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) target_during_hook += static_cast<char>(c);
    std::fclose(file);
}

}  // namespace

TEST_F(ProfileBatch, LeavesTheBytesOfTheSameWritesMadeOneByOne) {
    const BatchCase cases[] = {
        {"no file", nullptr, {{"KQ", "Crosshair", "1"}, {"KQ", "Difficulty", "1"}, {"KQ", "XRes", "640"}}},
        {"empty file", "", {{"KQ", "A", "1"}, {"SCORES", "Name01", "Ann"}}},
        {"keys kept in place with their spelling", "[kq]\r\nxres = 800\r\nDifficulty=2\r\n",
         {{"KQ", "XRes", "640"}, {"KQ", "Difficulty", "1"}, {"KQ", "MipMapping", "0"}}},
        {"only the first of two sections", "[KQ]\r\nDifficulty=0\r\n[KQ]\r\nDifficulty=2\r\n",
         {{"KQ", "Difficulty", "1"}, {"KQ", "New", "5"}}},
        {"LF lines and no final line end", "[KQ]\nA=1\n\n[DEFKEYS]\nShoot=2,1,1,157",
         {{"KQ", "A", "2"}, {"KQ", "B", "3"}, {"DEFKEYS", "Other", "1,2"}, {"SCORES", "Score01", "10"}}},
        {"the same key twice", "[KQ]\r\n", {{"KQ", "A", "1"}, {"KQ", "a", "2"}, {"KQ", "A", "3"}}},
        {"names trimmed, leading blanks of values dropped", "; note\r\n[ KQ ]\r\n  A=1\r\n",
         {{" KQ ", "\tA ", "  7"}, {"KQ", " B", " \t8 "}}},
        {"a byte-order mark", "\xEF\xBB\xBF[KQ]\r\nA=1\r\n", {{"KQ", "A", "2"}, {"X", "Y", "z"}}},
        {"a section added to a file without a final line end", "[VALOR_ITEMS]\r\nHealth0=50",
         {{"KQ", "Crosshair", "3"}, {"KQ", "Difficulty", "-1"}}},
        {"comments and blank lines around a section", "[KQ]\r\n;c\r\nA=1\r\n\r\n\r\n[Z]\r\nq=1\r\n",
         {{"KQ", "B", "2"}, {"Z", "r", "3"}, {"KQ", "C", ""}}},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.start) {
            WriteFile("one_by_one.ini", c.start);
            WriteFile("batch.ini", c.start);
        } else {
            // The cases share one folder, so files left by an earlier case must go. When there are
            // none, unlink just fails and the result is ignored.
            unlink("one_by_one.ini");
            unlink("batch.ini");
        }
        for (const Entry& e : c.writes) {
            // The leading ./ matters: the profile functions look for a bare file name in the
            // Windows directory, not in the current one.
            ASSERT_TRUE(WritePrivateProfileStringA(e.section, e.key, e.value, "./one_by_one.ini"));
        }
        const std::vector<ProfileWrite> writes = AsWrites(c.writes);
        ASSERT_TRUE(crt::write_profile_batch(writes.data(), writes.size(), "./batch.ini"));
        EXPECT_EQ(ReadFile("batch.ini"), ReadFile("one_by_one.ini"));
    }
}

TEST_F(ProfileBatch, ReplacesTheFileOnceWhileTheOldOneIsStillWhole) {
    const std::string old = "[KQ]\r\nA=1\r\nB=2\r\n";
    WriteFile("batch.ini", old);
    SetProfileWriteHookForTesting(CountingHook);
    hook_calls = 0;
    const std::vector<ProfileWrite> writes = {{"KQ", "A", "5"}, {"KQ", "B", "6"}, {"KQ", "C", "7"}};
    ASSERT_TRUE(crt::write_profile_batch(writes.data(), writes.size(), "./batch.ini"));
    EXPECT_EQ(hook_calls, 1);
    // At the time of the hook the target still holds A=1 and B=2, so a reader would never meet a
    // half-applied batch.
    EXPECT_EQ(target_during_hook, old);
    EXPECT_EQ(ReadFile("batch.ini"), "[KQ]\r\nA=5\r\nB=6\r\nC=7\r\n");
    EXPECT_FALSE(Exists("batch.ini.tmp"));
}

TEST_F(ProfileBatch, ARefusedEntryWritesNothing) {
    const std::string old = "[KQ]\r\nA=1\r\n";
    // Each bad entry sits between two good ones, so writing A early or carrying on to C would
    // change the file. The first three have a null value, key or section, which the single-write
    // function takes as a deletion or a flush. The others carry a line break that would split a
    // line of the file.
    const std::vector<std::vector<ProfileWrite>> batches = {
        {{"KQ", "A", "5"}, {"KQ", "B", nullptr}, {"KQ", "C", "7"}},
        {{"KQ", "A", "5"}, {"KQ", nullptr, "6"}, {"KQ", "C", "7"}},
        {{"KQ", "A", "5"}, {nullptr, "B", "6"}, {"KQ", "C", "7"}},
        {{"KQ", "A", "5"}, {"KQ", "B", "6\r\n[X]"}, {"KQ", "C", "7"}},
        {{"KQ", "A", "5"}, {"KQ", "B\n", "6"}, {"KQ", "C", "7"}},
        {{"KQ", "A", "5"}, {"K\nQ", "B", "6"}, {"KQ", "C", "7"}},
    };
    SetProfileWriteHookForTesting(CountingHook);
    for (size_t k = 0; k < batches.size(); ++k) {
        SCOPED_TRACE(k);
        // Restored for each batch, so that one failure does not spill into the next.
        WriteFile("batch.ini", old);
        hook_calls = 0;
        EXPECT_FALSE(crt::write_profile_batch(batches[k].data(), batches[k].size(), "./batch.ini"));
        EXPECT_EQ(hook_calls, 0);
        EXPECT_EQ(ReadFile("batch.ini"), old);
    }
    const ProfileWrite one = {"KQ", "A", "5"};
    EXPECT_FALSE(crt::write_profile_batch(&one, 1, nullptr));
    // A null array with a count of 2 is refused, while a count of 0 succeeds in the next test.
    EXPECT_FALSE(crt::write_profile_batch(nullptr, 2, "./batch.ini"));
    // The file still holds what the last round of the loop wrote.
    EXPECT_EQ(ReadFile("batch.ini"), old);
}

TEST_F(ProfileBatch, CreatesAMissingFileButNotAMissingFolder) {
    const std::vector<ProfileWrite> writes = {{"SCORES", "Name01", "Ann"}, {"SCORES", "Score01", "900"}};
    ASSERT_TRUE(crt::write_profile_batch(writes.data(), writes.size(), "./new.ini"));
    EXPECT_EQ(ReadFile("new.ini"), "[SCORES]\r\nName01=Ann\r\nScore01=900\r\n");

    EXPECT_FALSE(crt::write_profile_batch(writes.data(), writes.size(), "./no such folder/new.ini"));
    // The failed write must not create the folder on its way.
    EXPECT_FALSE(Exists("no such folder"));

    // A folder under the file's name is never replaced.
    MakeFolder("folder.ini");
    EXPECT_FALSE(crt::write_profile_batch(writes.data(), writes.size(), "./folder.ini"));

    // Nothing to write: nothing is created.
    EXPECT_TRUE(crt::write_profile_batch(writes.data(), 0, "./empty.ini"));
    EXPECT_FALSE(Exists("empty.ini"));
}

TEST_F(ProfileBatch, FindsTheFileWhateverTheCaseOfItsName) {
    WriteFile("CONF.INI", "[KQ]\r\nA=1\r\n");
    const ProfileWrite write = {"KQ", "A", "2"};
    ASSERT_TRUE(crt::write_profile_batch(&write, 1, "./conf.ini"));
    EXPECT_EQ(ReadFile("CONF.INI"), "[KQ]\r\nA=2\r\n");
    // An exact-case check: the update went into CONF.INI and made no second file.
    EXPECT_FALSE(Exists("conf.ini"));
}
