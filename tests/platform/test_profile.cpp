/*
 * Checks reading and writing INI settings through the private profile functions. The fixture's
 * helpers all work on conf.ini in a scratch folder, and most tests write exact bytes, make one
 * call and compare the value or the whole file. Reads cover trimming, quotes, truncation, number
 * parsing and damaged files. Writes are checked for leaving every other byte alone and for
 * replacing the file through a temporary one and a rename, including when a writer is killed, a
 * link is involved or several threads write at once.
 */
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/profile.h"
#include "platform/scratch_folder.h"

namespace {

constexpr const char* kConf = "./conf.ini";

class ProfileTest : public ScratchFolder {
protected:
    void TearDown() override {
        // The hook is shared by the whole process; one left behind would run during a later test's
        // writes.
        SetProfileWriteHookForTesting(nullptr);
        ScratchFolder::TearDown();
    }
    // The size must be from 1 to 512. With zero nothing is written, so strlen below would find no
    // NUL, and more than 512 would overstate the local buffer. The returned count leaves out the
    // final NUL.
    static std::string ReadString(const char* section, const char* key, const char* default_value = "d",
                                  DWORD size = 256, DWORD* count = nullptr) {
        char buffer[512];
        memset(buffer, '#', sizeof buffer);
        DWORD result = GetPrivateProfileStringA(section, key, default_value, buffer, size, kConf);
        if (count) *count = result;
        EXPECT_EQ(strlen(buffer), result) << key;
        return buffer;
    }
    // The default is 9, a value the test files do not store under the keys read, so a result of 9
    // means that no usable number was found.
    static UINT ReadInt(const char* section, const char* key) { return GetPrivateProfileIntA(section, key, 9, kConf); }
    static BOOL Write(const char* section, const char* key, const char* value) {
        return WritePrivateProfileStringA(section, key, value, kConf);
    }
};

// Each row: the file, then one string read.
struct StringCase {
    const char* name;
    // A std::string can carry NUL bytes inside the file's contents, which a plain C string could
    // not.
    std::string file;
    const char* section;
    const char* key;
    const char* default_value;
    DWORD size;
    std::string expected;
};

}  // namespace

TEST_F(ProfileTest, StringReads) {
    // A size counts the final NUL, so size 5 turns "abcdefghij" into "abcd", and a long default is
    // cut in the same way. Quotes come off only as a matching pair: "Bob " keeps its inner blank,
    // while a mixed pair or a lone quote stays. The row with a NUL passes its length, 17, because
    // construction from a plain literal would stop at that byte.
    const StringCase cases[] = {
        {"R1", "[KQ]\r\nXRes=800\r\n", "KQ", "XRes", "d", 16, "800"},
        {"R2", "[kq]\n  xres = 800 \n", "KQ", "XRES", "d", 16, "800"},
        {"R2 names asked for are trimmed", "[kq]\nxres=800\n", " KQ ", "\txres ", "d", 16, "800"},
        {"R6 comment", "[KQ]\n;A=1\nB\nC=\n", "KQ", "A", "d", 16, "d"},
        {"R6 no equals", "[KQ]\n;A=1\nB\nC=\n", "KQ", "B", "d", 16, "d"},
        {"R6 empty value", "[KQ]\n;A=1\nB\nC=\n", "KQ", "C", "d", 16, ""},
        {"R7 quotes", "[KQ]\nN=\"Bob \"\nM='x\"\nQ=\"\n", "KQ", "N", "d", 16, "Bob "},
        {"R7 unlike quotes", "[KQ]\nN=\"Bob \"\nM='x\"\nQ=\"\n", "KQ", "M", "d", 16, "'x\""},
        {"R7 one quote", "[KQ]\nN=\"Bob \"\nM='x\"\nQ=\"\n", "KQ", "Q", "d", 16, "\""},
        {"R8 size 5", "[KQ]\nL=abcdefghij\n", "KQ", "L", "d", 5, "abcd"},
        {"R8 size 1", "[KQ]\nL=abcdefghij\n", "KQ", "L", "d", 1, ""},
        {"R10", "[KQ] ; note\nA=x=y\n", "KQ", "A", "d", 16, "x=y"},
        {"R12", "[ Terrain ]\r\nScale = 250\r\n", "Terrain", "Scale", "d", 256, "250"},
        {"missing section", "[KQ]\nA=1\n", "DEFKEYS", "A", "hmapbig.gif", 256, "hmapbig.gif"},
        {"default loses trailing blanks", "[KQ]\n", "KQ", "A", "0,0 \t ", 256, "0,0"},
        {"default too long", "[KQ]\n", "KQ", "A", "0xffffffff", 5, "0xff"},
        {"NUL ends the value", std::string("[KQ]\nA=ab\0cd\nB=2\n", 17), "KQ", "A", "d", 16, "ab"},
        {"bytes above 0x7F", "[KQ]\nName01=\xC3\xA9t\xC3\xA9\n", "KQ", "NAME01", "d", 30, "\xC3\xA9t\xC3\xA9"},
        {"no final line end", "[Terrain]\nScale=250", "Terrain", "Scale", "d", 256, "250"},
    };
    for (const StringCase& c : cases) {
        WriteFile("conf.ini", c.file);
        DWORD count = 0;
        EXPECT_EQ(ReadString(c.section, c.key, c.default_value, c.size, &count), c.expected) << c.name;
        EXPECT_EQ(count, c.expected.size()) << c.name;
    }
}

TEST_F(ProfileTest, SizeZeroWritesNothingAndAMissingFileGivesTheDefault) {
    WriteFile("conf.ini", "[KQ]\nL=abcdefghij\n");
    char buffer[4] = {'#', '#', '#', '#'};
    // With no room even for a NUL, the call returns 0 and leaves the buffer alone.
    EXPECT_EQ(GetPrivateProfileStringA("KQ", "L", "d", buffer, 0, kConf), 0u);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(ReadString(nullptr, "L"), "");  // name listing is not offered
    EXPECT_EQ(ReadString("KQ", nullptr), "");

    // R9: no file.
    ASSERT_EQ(unlink("conf.ini"), 0);
    DWORD count = 0;
    // The two trailing blanks of the default are dropped, which leaves four characters.
    EXPECT_EQ(ReadString("KQ", "A", "dflt  ", 256, &count), "dflt");
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(ReadString("KQ", "A", nullptr), "");
    EXPECT_EQ(ReadInt("KQ", "A"), 9u);
    // Reading must not create the file it failed to find.
    EXPECT_FALSE(Exists("conf.ini"));
}

TEST_F(ProfileTest, IntegerReads) {
    // Only the first section of a given name counts, so B in the second [KQ] is not found. A
    // header without its closing bracket opens no section; A=1 below it is skipped and A=2 is
    // read.
    struct Case {
        const char* name;
        std::string file;
        const char* key;
        UINT expected;
    } cases[] = {
        {"R3 byte-order mark", "\xEF\xBB\xBF[KQ]\nA=1", "A", 1},
        {"R4 key before any section", "A=1\n[KQ]\nB=2\n", "A", 9},
        {"R5 first key", "[KQ]\nA=1\nA=2\n[KQ]\nB=3\n", "A", 1},
        {"R5 first section only", "[KQ]\nA=1\nA=2\n[KQ]\nB=3\n", "B", 9},
        {"R11 header without bracket", "[KQ\nA=1\n[KQ]\nA=2", "A", 2},
        {"missing key", "[KQ]\nA=1\n", "B", 9},
    };
    for (const Case& c : cases) {
        WriteFile("conf.ini", c.file);
        EXPECT_EQ(ReadInt("KQ", c.key), c.expected) << c.name;
    }

    // Digits are read up to the first other character, so "0x10" gives 0 and "42A9" gives 42. Text
    // with no digit right after an optional sign gives the default. Large numbers wrap modulo
    // 2^32: 4294967297 is 2^32 + 1 and gives 1.
    struct Value {
        const char* text;
        UINT expected;
    } values[] = {
        {"800", 800},     {"-1", 0xFFFFFFFFu}, {"+5", 5},  {"42A9", 42}, {"1.5", 1}, {"4294967297", 1},
        {"\"7\"", 7},     {"  12  ", 12},      {"abc", 9}, {"-", 9},     {"+ 5", 9}, {"0x10", 0},
        {"", 9},          {"--1", 9},          {"-0", 0},  {"99999999999999999999", 1661992959},
    };
    for (const Value& v : values) {
        WriteFile("conf.ini", std::string("[KQ]\nA=") + v.text + "\n");
        EXPECT_EQ(ReadInt("KQ", "A"), v.expected) << v.text;
    }
    // The default is a signed argument but the result is unsigned, so -1 comes back as 0xFFFFFFFF.
    EXPECT_EQ(GetPrivateProfileIntA("KQ", "A", -1, "missing.ini"), 0xFFFFFFFFu);
}

TEST_F(ProfileTest, MalformedAndOversizedFilesReadWithoutFault) {
    std::string file = "[\n]]\n[]\n==\n=5\n\x01\xFF\xFE\n[KQ]\n" + std::string(100000, 'x') + "\nC=" +
                       std::string(100000, 'c') + "\nD=4";
    WriteFile("conf.ini", file);
    EXPECT_EQ(ReadInt("KQ", "D"), 4u);
    // The value of 100000 characters is cut to 255 plus the NUL, and key D after it is still
    // found.
    EXPECT_EQ(ReadString("KQ", "C", "d", 256), std::string(255, 'c'));
    // The long line of x characters has no equals sign, so it is not a key even when asked for by
    // its full text.
    EXPECT_EQ(ReadString("KQ", std::string(100000, 'x').c_str()), "d");

    WriteFile("conf.ini", std::string("\0\0\0[KQ]\0\nA=1\n", 13));
    EXPECT_EQ(ReadInt("KQ", "A"), 9u);  // the header holds a NUL byte: no "KQ" section
    WriteFile("conf.ini", "");
    EXPECT_EQ(ReadInt("KQ", "A"), 9u);
}

TEST_F(ProfileTest, AnUnreadableFileOrAFolderGivesTheDefaults) {
    MakeFolder("folder.ini");
    EXPECT_EQ(GetPrivateProfileIntA("KQ", "A", 9, "folder.ini"), 9u);
    WriteFile("conf.ini", "[KQ]\nA=1\n");
    ASSERT_EQ(chmod("conf.ini", 0), 0);
    // Root could read the file in spite of mode 0, so the reads run without privileges.
    EXPECT_EQ(RunUnprivileged([] { return ReadInt("KQ", "A") == 9 && ReadString("KQ", "A") == "d" ? 0 : 1; }), 0);
}

// Each row: the file before (null: none), one write, the file after.
TEST_F(ProfileTest, Writes) {
    // A changed line keeps its own ending, even when it has none, while an added line ends in CR
    // LF. A new key goes after the last non-blank line of its section, so in W3 the blank line
    // still separates the sections. A last line without an ending gets one before anything is
    // added after it.
    struct Case {
        const char* name;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"W1", nullptr, "KQ", "XRes", "800", "[KQ]\r\nXRes=800\r\n"},
        {"W2", "[kq]\nXRES=640\n[SCORES]\r\nName01=A\r\n", "KQ", "XRes", "1024",
         "[kq]\nXRES=1024\n[SCORES]\r\nName01=A\r\n"},
        {"W3", "[KQ]\r\nA=1\r\n\r\n[SCORES]\r\n", "KQ", "B", "2", "[KQ]\r\nA=1\r\nB=2\r\n\r\n[SCORES]\r\n"},
        {"W4", "[KQ]\r\nA=1", "SCORES", "Name05", "", "[KQ]\r\nA=1\r\n[SCORES]\r\nName05=\r\n"},
        {"W5", "[KQ]\r\nA=1\r\n", "KQ", "A", "  7", "[KQ]\r\nA=7\r\n"},
        {"last line without end", "[KQ]\r\nA=1", "KQ", "A", "7", "[KQ]\r\nA=7"},
        {"new key after a header at the end", "[KQ]", "KQ", "A", "1", "[KQ]\r\nA=1\r\n"},
        {"new key after a comment", "[KQ]\n; keep\n\n", "KQ", "A", "1", "[KQ]\n; keep\nA=1\r\n\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[KQ]\nA=1\n", "KQ", "A", "2", "\xEF\xBB\xBF[KQ]\nA=2\n"},
        {"only the first section", "[KQ]\nA=1\n[KQ]\nB=1\n", "KQ", "B", "2", "[KQ]\nA=1\nB=2\r\n[KQ]\nB=1\n"},
        {"names trimmed", "", " KQ ", " A ", "1", "[KQ]\r\nA=1\r\n"},
    };
    for (const Case& c : cases) {
        // Each row starts without the file, and the result is ignored because it may not exist
        // yet.
        unlink("conf.ini");
        if (c.before) WriteFile("conf.ini", c.before);
        EXPECT_TRUE(Write(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(ReadFile("conf.ini"), c.after) << c.name;
        EXPECT_FALSE(Exists("conf.ini.tmp")) << c.name;
    }
}

TEST_F(ProfileTest, RefusedWritesChangeNothing) {
    const char* before = "[KQ]\r\nA=1\r\n";
    WriteFile("conf.ini", before);
    // A line break inside a value would add lines of its own, here a section [X], so it is
    // refused, as it is in a key or section name.
    EXPECT_FALSE(Write("KQ", "A", "1\r\n[X]"));
    EXPECT_FALSE(Write("KQ", "A\nB", "1"));
    EXPECT_FALSE(Write("K\rQ", "A", "1"));
    EXPECT_FALSE(Write(nullptr, "A", "1"));
    // On Windows a null key deletes the section and a null value deletes the key. Here both are
    // refused and the file stays as it was.
    EXPECT_FALSE(Write("KQ", nullptr, "1"));
    EXPECT_FALSE(Write("KQ", "A", nullptr));
    EXPECT_FALSE(WritePrivateProfileStringA("KQ", "A", "1", nullptr));
    EXPECT_EQ(ReadFile("conf.ini"), before);

    // W7: no folder, and a folder that cannot be written.
    EXPECT_FALSE(WritePrivateProfileStringA("KQ", "A", "1", "nosuch/conf.ini"));
    EXPECT_FALSE(Exists("nosuch"));
    MakeFolder("locked");
    WriteFile("locked/conf.ini", before);
    // The folder loses its write bits while the file in it is left alone. Replacing a file needs a
    // new entry in its folder, so the write fails there.
    ASSERT_EQ(chmod("locked", 0555), 0);
    EXPECT_EQ(RunUnprivileged([] {
                  if (WritePrivateProfileStringA("KQ", "A", "2", "locked/conf.ini")) return 1;
                  return WritePrivateProfileStringA("KQ", "A", "2", "locked/new.ini") ? 2 : 0;
              }),
              0);
    EXPECT_EQ(ReadFile("locked/conf.ini"), before);
    EXPECT_FALSE(Exists("locked/conf.ini.tmp"));
    EXPECT_FALSE(Exists("locked/new.ini"));
}

TEST_F(ProfileTest, WritesKeepTheFileThatMatchesAndItsPermissions) {
    // W6: the existing file of another case is the one written.
    WriteFile("CONF.INI", "[KQ]\r\nXRes=640\r\n");
    EXPECT_TRUE(Write("KQ", "XRes", "800"));
    EXPECT_EQ(ReadFile("CONF.INI"), "[KQ]\r\nXRes=800\r\n");
    EXPECT_FALSE(Exists("conf.ini"));

    // W8, also when the umask would take bits away.
    ASSERT_EQ(chmod("CONF.INI", 0600), 0);
    EXPECT_TRUE(Write("KQ", "XRes", "1024"));
    struct stat st;
    ASSERT_EQ(stat("CONF.INI", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(chmod("CONF.INI", 0664), 0);
    // A mask of 077 would cut 0664 down to 0600 for a newly created file. The replacement must
    // therefore be given the old mode explicitly. The mask belongs to the whole process and is
    // restored before the checks.
    mode_t old_mask = umask(077);
    EXPECT_TRUE(Write("KQ", "XRes", "640"));
    umask(old_mask);
    ASSERT_EQ(stat("CONF.INI", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(ProfileTest, ASymbolicLinkHasItsTargetReplaced) {
    MakeFolder("real");
    WriteFile("real/settings.ini", "[KQ]\r\nA=1\r\n");
    ASSERT_EQ(symlink("real/settings.ini", "conf.ini"), 0);
    EXPECT_TRUE(Write("KQ", "A", "2"));
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and hide that the link had been
    // replaced by a file.
    ASSERT_EQ(lstat("conf.ini", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile("real/settings.ini"), "[KQ]\r\nA=2\r\n");
    EXPECT_FALSE(Exists("real/settings.ini.tmp"));
}

TEST_F(ProfileTest, AStaleTemporaryFileIsReplaced) {
    WriteFile("conf.ini", "[KQ]\r\nA=1\r\n");
    WriteFile("elsewhere.txt", "untouched");
    // The leftover temporary name is a link to another file. Opening it for writing would follow
    // the link and overwrite that file, so the old entry has to go first.
    ASSERT_EQ(symlink("elsewhere.txt", "conf.ini.tmp"), 0);
    EXPECT_TRUE(Write("KQ", "A", "2"));
    EXPECT_EQ(ReadFile("conf.ini"), "[KQ]\r\nA=2\r\n");
    EXPECT_EQ(ReadFile("elsewhere.txt"), "untouched");
    EXPECT_FALSE(Exists("conf.ini.tmp"));
}

namespace {
// SIGKILL cannot be caught, so no cleanup runs and the disk stays as it was when the hook was
// called.
void KillThisProcess(const char*) { kill(getpid(), SIGKILL); }
}  // namespace

TEST_F(ProfileTest, AWriterKilledBeforeTheRenameLeavesTheOldFileWhole) {
    const std::string before = "[KQ]\r\nXRes=640\r\n[SCORES]\r\nName01=Ann\r\n";
    WriteFile("conf.ini", before);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The hook is set in the child's copy of the process only, so the parent's write further
        // down completes normally.
        SetProfileWriteHookForTesting(KillThisProcess);
        Write("KQ", "XRes", "1024");
        // Reached only if the hook did not fire; the parent then sees a normal exit and its signal
        // check fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ReadFile("conf.ini"), before);
    EXPECT_TRUE(Exists("conf.ini.tmp"));  // what the killed writer left

    // The leftover temporary file must not block the next write, which uses it up in the rename.
    EXPECT_TRUE(Write("KQ", "XRes", "800"));
    EXPECT_EQ(ReadInt("KQ", "XRes"), 800u);
    EXPECT_EQ(ReadString("SCORES", "Name01"), "Ann");
    EXPECT_FALSE(Exists("conf.ini.tmp"));
}

TEST_F(ProfileTest, ValuesWrittenByOneProcessAreReadByTheNext) {
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    // _exit ends the child without running the test framework's cleanup or flushing output buffers
    // copied from the parent.
    if (writer == 0) _exit(Write("KQ", "Difficulty", "2") && Write("SCORES", "Name01", "Bob") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadInt("KQ", "Difficulty"), 2u);
    EXPECT_EQ(ReadString("SCORES", "Name01"), "Bob");

    ASSERT_TRUE(Write("KQ", "Difficulty", "0"));
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    // The stored 0 becomes status 40, which cannot be confused with a plain successful exit. If
    // the key were not found, the default 9 would give 49.
    if (reader == 0) _exit(static_cast<int>(ReadInt("KQ", "Difficulty")) + 40);
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 40);
}

TEST_F(ProfileTest, TheThirtySettingsWritesKeepForeignSectionsByteForByte) {
    const std::string head = "; written by hand\r\n[DEFKEYS]\r\nForward=200\r\n\r\n";
    const std::string tail =
        "\r\n[VALOR_ITEMS]\r\nEasy=1,2,3\n; note\n[SCORES]\r\nName01=Ann\r\nScore01=500\r\n";
    // The [KQ] section lies between two foreign parts. XRes is already there and is changed in
    // place; the other 29 keys are added before the blank line that begins the tail.
    WriteFile("conf.ini", head + "[KQ]\r\nXRes=800\r\nObjectTextureDetail=1\r\nDestructionTextures=0\r\n" + tail);
    const char* keys[] = {"Crosshair", "Difficulty", "VirtualGun", "AutomaticShellChange", "FreeTurretRotation",
                          "MusicVolume", "FxVolume", "EnvironmentSound", "InvertMouse", "MouseSensitivityX",
                          "MouseSensitivityY", "XRes", "BitDepth", "TextureBitDepth", "TextureDetail", "Detail3D",
                          "Shadows", "Atmospheric", "GenericTextureDetail", "TerrainTextureDetail",
                          "TreeTextureDetail", "OtherTextures", "TerrainDetail3D", "VehiclesDetail3D", "Other3D",
                          "ShadowVisibility", "ShadowVisibility2", "HWTnL", "TextureFiltering", "MipMapping"};
    // The first round adds the keys and the second replaces their values: for i = 3 the file holds
    // 30 and then 31. The checks below expect the second value.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(Write("KQ", keys[i], std::to_string(i * 10 + round).c_str())) << keys[i];
        }
    }
    std::string after = ReadFile("conf.ini");
    EXPECT_EQ(after.substr(0, head.size()), head);
    ASSERT_GE(after.size(), tail.size());
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(ReadInt("KQ", keys[i]), static_cast<UINT>(i * 10 + 1)) << keys[i];
    EXPECT_EQ(ReadInt("KQ", "ObjectTextureDetail"), 1u);
    EXPECT_EQ(ReadInt("KQ", "DestructionTextures"), 0u);
    EXPECT_EQ(ReadString("VALOR_ITEMS", "Easy"), "1,2,3");
}

TEST_F(ProfileTest, WritesFromSeveralThreadsAreNeverLost) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop changes it while the threads
        // run.
        writers.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                std::string key = "Key" + std::to_string(t) + "_" + std::to_string(i);
                // Each write replaces the whole file, so two overlapping writers working from the
                // same old contents would drop one of the keys. Writers have to take turns from
                // reading to renaming.
                Write("KQ", key.c_str(), std::to_string(t * 100 + i).c_str());
            }
        });
    }
    // All the threads must finish before the checks. Each of the 40 keys has its own value, such
    // as 207 for Key2_7, so a lost or misplaced write shows up by name.
    for (std::thread& writer : writers) writer.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) {
            std::string key = "Key" + std::to_string(t) + "_" + std::to_string(i);
            EXPECT_EQ(ReadInt("KQ", key.c_str()), static_cast<UINT>(t * 100 + i)) << key;
        }
    }
}
