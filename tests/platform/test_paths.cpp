#include <cerrno>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/scratch_folder.h"

namespace {

// The tree that the game's own data names in other cases and spellings.
class ResolverTest : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        for (const char* folder : {"data", "sfx", "textures", "Fichas", "Fichas/txt", "SAVE", "both"}) MakeFolder(folder);
        for (const char* file : {"data/Levels.TXT", "sfx/musica_juego.xm", "textures/foo0001.tga",
                                 "Fichas/txt/txt.ini", "both/conf.ini", "both/CONF.INI", "both/Conf.INI",
                                 "file.txt"}) {
            WriteFile(file, file);
        }
    }
};

std::string Resolved(const std::string& path, ResolvePurpose purpose = ResolvePurpose::Read) {
    ResolveResult result = ResolvePath(path, purpose);
    return result.ok ? result.path : "error " + std::string(strerror(result.error));
}

}  // namespace

TEST_F(ResolverTest, FindsNamesThatDifferInCaseSeparatorsAndTrailingBlanksAndDots) {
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
    EXPECT_EQ(Resolved("both/Conf.ini"), "both/CONF.INI");
    EXPECT_EQ(Resolved("BOTH/conf.INI"), "both/CONF.INI");
}

TEST_F(ResolverTest, AbsolutePathsResolveTheirComponentsToo) {
    EXPECT_EQ(Resolved(folder_ + "/DATA/levels.txt"), folder_ + "/data/Levels.TXT");
    EXPECT_EQ(Resolved("/"), "/");
}

TEST_F(ResolverTest, BytesAboveAsciiAreComparedExactly) {
    WriteFile("data/\xC3\xA9t\xC3\xA9.txt", "x");  // UTF-8 lower-case e acute
    EXPECT_EQ(Resolved("DATA/\xC3\xA9T\xC3\xA9.TXT"), "data/\xC3\xA9t\xC3\xA9.txt");
    EXPECT_EQ(Resolved("data/\xC3\x89t\xC3\x89.txt"), "error " + std::string(strerror(ENOENT)));
}

TEST_F(ResolverTest, MissingNamesFailWithTheErrnoOfTheFailingStep) {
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
    EXPECT_EQ(Resolved("LINKED/levels.txt"), "linked/Levels.TXT");
    ResolveResult result = ResolvePath("loop/x", ResolvePurpose::Read);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ELOOP);
}

TEST_F(ResolverTest, AnUnreadableFolderFailsWithItsErrno) {
    MakeFolder("locked");
    WriteFile("locked/Inner.txt", "x");
    ASSERT_EQ(chmod("locked", 0111), 0);  // searchable, not listable
    EXPECT_EQ(RunUnprivileged([] {
                  if (Resolved("locked/Inner.txt") != "locked/Inner.txt") return 1;  // the exact name needs no listing
                  ResolveResult result = ResolvePath("locked/inner.txt", ResolvePurpose::Read);
                  return !result.ok && result.error == EACCES ? 0 : 2;
              }),
              0);
}

TEST_F(ResolverTest, CreateResolvesTheFoldersAndReusesAnExistingFile) {
    EXPECT_EQ(Resolved("save/slot01.sav", ResolvePurpose::Create), "SAVE/slot01.sav");
    WriteFile("SAVE/slot01.sav", "1\r\n0");
    EXPECT_EQ(Resolved("SAVE/Slot01.sav", ResolvePurpose::Create), "SAVE/slot01.sav");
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
