/*
 * Checks ResolvePath, which turns a path spelled in another case or with other separators into the
 * name that exists on disk, or reports an errno value. ResolverTest builds a small tree in a
 * scratch folder, and Resolved folds path and failure into one string so that a single comparison
 * covers both. Read requires the whole path to exist, while Create lets the last name be new.
 * KeptListingTest adds a count of folder listings read, to show when a listing is reused and when
 * a change on disk makes the resolver read it again.
 */
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/crt.h"
#include "platform/paths.h"
#include "platform/paths_testing.h"
#include "platform/profile.h"
#include "platform/scratch_folder.h"

namespace {

// The tree that the game's own data names in other cases and spellings.
class ResolverTest : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // Parents come before their children: "Fichas" has to exist before "Fichas/txt" is made in
        // it.
        for (const char* folder : {"data", "sfx", "textures", "Fichas", "Fichas/txt", "SAVE", "both"}) MakeFolder(folder);
        for (const char* file : {"data/Levels.TXT", "sfx/musica_juego.xm", "textures/foo0001.tga",
                                 "Fichas/txt/txt.ini", "both/conf.ini", "both/CONF.INI", "both/Conf.INI",
                                 "file.txt"}) {
            WriteFile(file, file);
        }
    }
};

// A failure comes back as "error " plus the strerror text, so a failed lookup shows its reason in
// the test output and cannot be mistaken for a path.
std::string Resolved(const std::string& path, ResolvePurpose purpose = ResolvePurpose::Read) {
    ResolveResult result = ResolvePath(path, purpose);
    return result.ok ? result.path : "error " + std::string(strerror(result.error));
}

}  // namespace

TEST_F(ResolverTest, FindsNamesThatDifferInCaseSeparatorsAndTrailingBlanksAndDots) {
    // Blanks and dots at the end are dropped from folder names too, as in "data./", while "." and
    // ".." keep their meaning. An inner ".." stays in the result; a leading "./" and a doubled
    // separator do not.
    struct Case {
        const char* query;
        const char* expected;
    } cases[] = {
        {"data/Levels.TXT", "data/Levels.TXT"},
        {"data/levels.txt", "data/Levels.TXT"},
        {"./DATA/LEVELS.TXT", "data/Levels.TXT"},
        {"data/levels.txt. ", "data/Levels.TXT"},
        {"data./levels.txt", "data/Levels.TXT"},
        {"data//levels.txt", "data/Levels.TXT"},
        {"data\\Levels.txt", "data/Levels.TXT"},
        {"data/../data/levels.txt", "data/../data/Levels.TXT"},
        {"Sfx/musica_juego.xm", "sfx/musica_juego.xm"},
        {"TEXTURES/FOO0001.TGA", "textures/foo0001.tga"},
        {"FICHAS/TXT/TXT.INI", "Fichas/txt/txt.ini"},
        {".", "."},
        {"./", "."},
    };
    for (const Case& c : cases) EXPECT_EQ(Resolved(c.query), c.expected) << c.query;
}

TEST_F(ResolverTest, SeveralCandidatesGiveTheExactSpellingElseTheFirstInByteOrder) {
    EXPECT_EQ(Resolved("both/conf.ini"), "both/conf.ini");
    EXPECT_EQ(Resolved("both/Conf.INI"), "both/Conf.INI");
    EXPECT_EQ(Resolved("both/CONF.INI"), "both/CONF.INI");
    // None of the three files is spelled "Conf.ini", so byte order decides. Upper-case letters
    // sort before lower-case ones, which puts CONF.INI before Conf.INI and conf.ini.
    EXPECT_EQ(Resolved("both/Conf.ini"), "both/CONF.INI");
    EXPECT_EQ(Resolved("BOTH/conf.INI"), "both/CONF.INI");
}

TEST_F(ResolverTest, AbsolutePathsResolveTheirComponentsToo) {
    EXPECT_EQ(Resolved(folder_ + "/DATA/levels.txt"), folder_ + "/data/Levels.TXT");
    EXPECT_EQ(Resolved("/"), "/");
}

TEST_F(ResolverTest, BytesAboveAsciiAreComparedExactly) {
    WriteFile("data/\xC3\xA9t\xC3\xA9.txt", "x");  // UTF-8 lower-case e acute
    // The ASCII letters T and TXT match in either case, but the accented letter must match byte
    // for byte. The next query has 0x89 where the file has 0xA9, so it finds nothing.
    EXPECT_EQ(Resolved("DATA/\xC3\xA9T\xC3\xA9.TXT"), "data/\xC3\xA9t\xC3\xA9.txt");
    EXPECT_EQ(Resolved("data/\xC3\x89t\xC3\x89.txt"), "error " + std::string(strerror(ENOENT)));
}

TEST_F(ResolverTest, MissingNamesFailWithTheErrnoOfTheFailingStep) {
    // A regular file used as a folder gives ENOTDIR, and an absent name gives ENOENT. A path of
    // PATH_MAX characters leaves no room for the final NUL, and a single name of 300 characters is
    // over the usual limit of 255; both give ENAMETOOLONG.
    struct Case {
        std::string query;
        int error;
    } cases[] = {
        {"file.txt/x", ENOTDIR},
        {"missing/x", ENOENT},
        {"data/missing.txt", ENOENT},
        {"", ENOENT},
        {std::string(PATH_MAX, 'a'), ENAMETOOLONG},
        {"data/" + std::string(300, 'n'), ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        ResolveResult result = ResolvePath(c.query, ResolvePurpose::Read);
        EXPECT_FALSE(result.ok) << c.query;
        EXPECT_EQ(result.error, c.error) << c.query;
    }
}

TEST_F(ResolverTest, SymbolicLinksResolveAndALoopFailsCleanly) {
    ASSERT_EQ(symlink("data", "linked"), 0);
    ASSERT_EQ(symlink("loop", "loop"), 0);
    // The result keeps the link's own name, "linked", and does not put the target "data" in its
    // place.
    EXPECT_EQ(Resolved("LINKED/levels.txt"), "linked/Levels.TXT");
    ResolveResult result = ResolvePath("loop/x", ResolvePurpose::Read);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ELOOP);
}

TEST_F(ResolverTest, AnUnreadableFolderFailsWithItsErrno) {
    MakeFolder("locked");
    WriteFile("locked/Inner.txt", "x");
    ASSERT_EQ(chmod("locked", 0111), 0);  // searchable, not listable
    // Root ignores permission bits, so the checks run without privileges. Return code 1 means the
    // exact name failed, and 2 means the other spelling did not end in EACCES.
    EXPECT_EQ(RunUnprivileged([] {
                  if (Resolved("locked/Inner.txt") != "locked/Inner.txt") return 1;  // the exact name needs no listing
                  ResolveResult result = ResolvePath("locked/inner.txt", ResolvePurpose::Read);
                  return !result.ok && result.error == EACCES ? 0 : 2;
              }),
              0);
}

TEST_F(ResolverTest, CreateResolvesTheFoldersAndReusesAnExistingFile) {
    // The folder takes its spelling from disk, while a file that does not exist yet keeps the
    // spelling asked for. Once slot01.sav exists, "Slot01.sav" leads to it instead of to a second
    // file.
    EXPECT_EQ(Resolved("save/slot01.sav", ResolvePurpose::Create), "SAVE/slot01.sav");
    WriteFile("SAVE/slot01.sav", "1\r\n0");
    EXPECT_EQ(Resolved("SAVE/Slot01.sav", ResolvePurpose::Create), "SAVE/slot01.sav");
    // The trailing dot and blank are removed before the new file gets its name.
    EXPECT_EQ(Resolved("SAVE/new. ", ResolvePurpose::Create), "SAVE/new");
    EXPECT_EQ(Resolved("save\\New.txt", ResolvePurpose::Create), "SAVE/New.txt");
}

TEST_F(ResolverTest, CreateNeverMakesFolders) {
    ResolveResult result = ResolvePath("nosuch/x.txt", ResolvePurpose::Create);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_FALSE(Exists("nosuch"));

    result = ResolvePath("SAVE/...", ResolvePurpose::Create);  // nothing is left of the name
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, EINVAL);

    result = ResolvePath("file.txt/x", ResolvePurpose::Create);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ENOTDIR);
}

namespace {

// The resolver keeps a folder's listing once the folder has been left alone
// for a while (two seconds by default). Here it may keep any listing of a
// folder that did not change within the current tick of the clock, and the
// tree is a few ticks old when each test starts.
class KeptListingTest : public ResolverTest {
protected:
    void SetUp() override {
        ResolverTest::SetUp();
        for (const char* file : {"data/Level02.txt", "data/Level03.txt"}) WriteFile(file, file);
        paths_testing::SetListingSettleNanoseconds(0);
        // The writes above have just changed "data". Without this pause its change could fall in
        // the current clock tick, its listing would not be kept, and the counts below would be too
        // high.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    void TearDown() override {
        // The setting outlives the fixture object, so the default is put back for the tests that
        // follow.
        paths_testing::SetListingSettleNanoseconds(2'000'000'000);
        ResolverTest::TearDown();
    }
    // Listings read by `lookups` resolutions.
    template <typename Lookups>
    static uint64_t ListingsReadBy(Lookups lookups) {
        // Taking a difference makes the result independent of lookups done earlier in the process.
        const uint64_t before = paths_testing::ListingsRead();
        lookups();
        return paths_testing::ListingsRead() - before;
    }
};

}  // namespace

TEST_F(KeptListingTest, AFolderThatStaysAsItIsIsListedOnce) {
    // Two listings: the top folder, to turn DATA into "data", and then "data" itself.
    EXPECT_EQ(ListingsReadBy([] { EXPECT_EQ(Resolved("DATA/LEVEL02.TXT"), "data/Level02.txt"); }), 2u);
    // Both earlier listings are reused here, even to answer that a name is missing. Only "both" is
    // new, and its second lookup costs nothing more.
    EXPECT_EQ(ListingsReadBy([] {
                  EXPECT_EQ(Resolved("DATA/level03.TXT"), "data/Level03.txt");
                  EXPECT_EQ(Resolved("Data/Levels.txt"), "data/Levels.TXT");
                  EXPECT_EQ(Resolved("data/LEVEL02.txt. "), "data/Level02.txt");
                  EXPECT_EQ(Resolved("DATA/missing.txt"), "error " + std::string(strerror(ENOENT)));
                  EXPECT_EQ(Resolved("BOTH/conf.INI"), "both/CONF.INI");
                  EXPECT_EQ(Resolved("BOTH/conf.INI"), "both/CONF.INI");
              }),
              1u);  // "both" only
    // The exact spelling still wins over the others.
    EXPECT_EQ(Resolved("both/Conf.INI"), "both/Conf.INI");
    EXPECT_EQ(Resolved("Both/Conf.INI"), "both/Conf.INI");
}

TEST_F(KeptListingTest, FilesMadeOrRenamedThroughThePlatformAreFound) {
    // This lookup makes the resolver keep a listing of "data". Without it the later lookups would
    // read the folder for the first time and prove nothing about stale listings.
    ASSERT_EQ(Resolved("DATA/LEVEL02.TXT"), "data/Level02.txt");
    FILE* file = crt::fopen("data/Made.txt", "wb");
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_EQ(Resolved("DATA/MADE.TXT"), "data/Made.txt");
    // Settings are written to a temporary file and renamed over the target.
    ASSERT_TRUE(WritePrivateProfileStringA("KQ", "Key", "1", "data/Settings.ini"));
    EXPECT_EQ(Resolved("data/SETTINGS.INI"), "data/Settings.ini");
    EXPECT_EQ(Resolved("data/settings.ini.tmp"), "error " + std::string(strerror(ENOENT)));
}

TEST_F(KeptListingTest, FilesMadeOrRemovedBehindItsBackAreSeen) {
    ASSERT_EQ(Resolved("DATA/LEVEL02.TXT"), "data/Level02.txt");
    WriteFile("data/Behind.txt", "x");  // through the C library, not the platform
    EXPECT_EQ(Resolved("DATA/BEHIND.TXT"), "data/Behind.txt");
    ASSERT_EQ(rename("data/Behind.txt", "data/Moved.txt"), 0);
    EXPECT_EQ(Resolved("data/behind.txt"), "error " + std::string(strerror(ENOENT)));
    EXPECT_EQ(Resolved("data/MOVED.txt"), "data/Moved.txt");
    ASSERT_EQ(unlink("data/Level03.txt"), 0);
    EXPECT_EQ(Resolved("DATA/LEVEL03.TXT"), "error " + std::string(strerror(ENOENT)));
    // A new spelling that comes first in byte order takes over.
    WriteFile("data/LEVEL02.txt", "x");
    // LEVEL02.txt sorts before Level02.txt because E (0x45) is less than e (0x65), and the query
    // matches neither exactly.
    EXPECT_EQ(Resolved("data/level02.TXT"), "data/LEVEL02.txt");
}

TEST_F(KeptListingTest, AFolderJustChangedIsListedAgainUntilItSettles) {
    paths_testing::SetListingSettleNanoseconds(2'000'000'000);
    WriteFile("data/New.txt", "x");
    // The folder "data" is spelled exactly, so the top folder needs no listing. The one listing is
    // of "data", repeated on the next line because the folder changed less than two seconds ago.
    EXPECT_EQ(ListingsReadBy([] { EXPECT_EQ(Resolved("data/NEW.TXT"), "data/New.txt"); }), 1u);
    EXPECT_EQ(ListingsReadBy([] { EXPECT_EQ(Resolved("data/NEW.TXT"), "data/New.txt"); }), 1u);
}

TEST_F(KeptListingTest, AnotherUserSeesTheFolderAsItIsForThem) {
    MakeFolder("private");
    WriteFile("private/Inner.txt", "x");
    ASSERT_EQ(chmod("private", 0700), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(Resolved("PRIVATE/inner.txt"), "private/Inner.txt");
    // The repeated lookup runs when a listing may already be kept, the state in which the check as
    // another user matters.
    ASSERT_EQ(Resolved("PRIVATE/inner.txt"), "private/Inner.txt");
    if (geteuid() != 0) GTEST_SKIP() << "needs root to check as another user";
    EXPECT_EQ(RunUnprivileged([] {
                  // Mode 0700 shuts other users out, so a listing read earlier as root must not
                  // answer for them.
                  ResolveResult result = ResolvePath("PRIVATE/inner.txt", ResolvePurpose::Read);
                  return !result.ok && result.error == EACCES ? 0 : 1;
              }),
              0);
}
