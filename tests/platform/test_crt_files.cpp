/*
 * Runs the crt file functions on real files in a scratch folder. Text mode writes a line feed as
 * CR LF and reads the pair back as one character, binary mode passes bytes through, and offsets
 * count bytes on disk. Most cases prepare or inspect the file by a separate raw route, so that a
 * writing error and a reading error can't cancel out. Later cases cover name matching without
 * regard to case, close-on-exec flags and refused opens.
 */
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/crt.h"
#include "platform/scratch_folder.h"

namespace {

class CrtFilesTest : public ScratchFolder {
protected:
    // Reads from the current position to the end and leaves the file open there, so a caller must
    // seek before reading again. c is an int so that a 0xFF byte stays distinct from EOF.
    static std::string ReadAll(FILE* file) {
        std::string text;
        for (int c = fgetc(file); c != EOF; c = fgetc(file)) text += static_cast<char>(c);
        return text;
    }
    static std::string ReadText(const std::string& name) {
        FILE* file = crt::fopen(name.c_str(), "rt");
        // The marker text makes a failed open show up in a comparison instead of passing for an
        // empty file.
        if (!file) return "<no file>";
        std::string text = ReadAll(file);
        fclose(file);
        return text;
    }
    // The descriptor flags of the open descriptor that refers to `name`.
    static int DescriptorFlagsOf(const std::string& name) {
        // The links in /proc/self/fd hold absolute, resolved paths, so the folder must be resolved
        // too before the strings can match. realpath allocates its result, hence the free.
        char* here = realpath(".", nullptr);
        std::string target = std::string(here) + "/" + name;
        free(here);
        int flags = -1;
        DIR* fds = opendir("/proc/self/fd");
        while (dirent* entry = readdir(fds)) {
            std::string link = std::string("/proc/self/fd/") + entry->d_name;
            char buffer[4096];
            // readlink adds no terminator, so the string below is built from the returned length.
            // Entries that aren't links, such as "." and "..", fail here and are skipped.
            ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
            if (length <= 0) continue;
            if (std::string(buffer, static_cast<size_t>(length)) == target) flags = fcntl(atoi(entry->d_name), F_GETFD);
        }
        closedir(fds);
        return flags;
    }
};

}  // namespace

TEST_F(CrtFilesTest, TextModeWritesEachLineEndAsCrLf) {
    for (const char* mode : {"wt", "w"}) {
        FILE* file = crt::fopen("text.txt", mode);
        ASSERT_NE(file, nullptr) << mode;
        fprintf(file, "%i\n%i", 12, 345);
        fclose(file);
        EXPECT_EQ(ReadFile("text.txt"), "12\r\n345") << mode;
    }
    FILE* file = crt::fopen("binary.txt", "wb");
    ASSERT_NE(file, nullptr);
    fprintf(file, "%i\n%i", 12, 345);
    fclose(file);
    EXPECT_EQ(ReadFile("binary.txt"), "12\n345");
}

TEST_F(CrtFilesTest, TextModeReadsCrLfAsLineEndAndKeepsALoneCr) {
    WriteFile("numbers.txt", "1\r\n2500\r\n3");
    FILE* file = crt::fopen("numbers.txt", "rt");
    ASSERT_NE(file, nullptr);
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(fscanf(file, "%i\n%i\n%i", &a, &b, &c), 3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2500);
    EXPECT_EQ(c, 3);
    fclose(file);

    WriteFile("chars.txt", "a\r\nb\rc");
    EXPECT_EQ(ReadText("chars.txt"), "a\nb\rc");
    // A CR before a CR LF stays, a CR at the very end stays, and 0x1A is an ordinary byte.
    WriteFile("edges.txt", "x\r\r\ny\x1Az\r");
    EXPECT_EQ(ReadText("edges.txt"), "x\r\ny\x1Az\r");

    WriteFile("binary.txt", "a\r\nb");
    FILE* binary = crt::fopen("binary.txt", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(ReadAll(binary), "a\r\nb");
    fclose(binary);
}

TEST_F(CrtFilesTest, ACrLfSplitAcrossTheReadBufferIsOneLineEnd) {
    // Pairs at every offset around the likely buffer sizes, read by
    // characters and in bulk.
    for (size_t length : {4094, 4095, 4096, 4097, 8190, 8191, 8192, 8193, 16383, 16384}) {
        // With length 4095 the CR is the last byte of a 4096-byte block and its LF opens the next
        // one. 8191 and 16383 do the same for larger blocks.
        std::string raw = std::string(length, 'x') + "\r\ny\r\n";
        std::string expected = std::string(length, 'x') + "\ny\n";
        WriteFile("split.txt", raw);
        EXPECT_EQ(ReadText("split.txt"), expected) << length;
        FILE* file = crt::fopen("split.txt", "r");
        ASSERT_NE(file, nullptr);
        // The 16 spare bytes let fread run into the end of the file, so its count must be the
        // translated length and not the raw one.
        std::vector<char> bulk(expected.size() + 16);
        EXPECT_EQ(fread(bulk.data(), 1, bulk.size(), file), expected.size()) << length;
        EXPECT_EQ(std::string(bulk.data(), expected.size()), expected) << length;
        fclose(file);
    }
}

TEST_F(CrtFilesTest, TextSeeksAndTellsUseFileOffsets) {
    // Ten bytes: "ab" at 0, CR LF at 2 and 3, "cd" at 4, CR LF at 6 and 7, "ef" at 8.
    WriteFile("lines.txt", "ab\r\ncd\r\nef");
    FILE* file = crt::fopen("lines.txt", "rt");
    ASSERT_NE(file, nullptr);
    char line[16];
    ASSERT_NE(fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "ab\n");
    EXPECT_EQ(ftell(file), 4);
    EXPECT_EQ(fgetc(file), 'c');
    EXPECT_EQ(ftell(file), 5);
    // Offset 2 is the CR. One fgetc takes the whole pair, so the position moves on by two bytes to
    // 4.
    ASSERT_EQ(fseek(file, 2, SEEK_SET), 0);
    EXPECT_EQ(fgetc(file), '\n');
    EXPECT_EQ(ftell(file), 4);
    ASSERT_EQ(fseek(file, -2, SEEK_END), 0);
    EXPECT_EQ(ftell(file), 8);
    EXPECT_EQ(ReadAll(file), "ef");
    ASSERT_EQ(fseek(file, 1, SEEK_SET), 0);
    // Relative seeks count file bytes as well: 1 + 3 = 4, the 'c', although only two translated
    // characters lie between.
    ASSERT_EQ(fseek(file, 3, SEEK_CUR), 0);
    EXPECT_EQ(ReadAll(file), "cd\nef");
    fclose(file);
}

TEST_F(CrtFilesTest, ATellAfterScanningCanBeSoughtBackToTheSameText) {
    // fscanf looks one character past each number and pushes it back.
    WriteFile("scan.txt", "12\r\n345\r\n6 7\r\n");
    FILE* file = crt::fopen("scan.txt", "rt");
    ASSERT_NE(file, nullptr);
    int value = 0;
    while (fscanf(file, "%i", &value) == 1) {
        long position = ftell(file);
        // Reading the rest first gives the reference text. The case compares text, not a number,
        // because the pushed-back character may be a line end that takes two bytes on disk.
        std::string rest = ReadAll(file);
        ASSERT_EQ(fseek(file, position, SEEK_SET), 0);
        EXPECT_EQ(ReadAll(file), rest) << value;
        // ReadAll ran to the end, so the position is restored for the next fscanf. After 7 only a
        // line end is left, so fscanf finds no number and value keeps 7.
        ASSERT_EQ(fseek(file, position, SEEK_SET), 0);
    }
    EXPECT_EQ(value, 7);
    fclose(file);
}

TEST_F(CrtFilesTest, TextUpdateAndAppendModes) {
    FILE* file = crt::fopen("update.txt", "w+");
    ASSERT_NE(file, nullptr);
    fputs("a\nb\n", file);
    rewind(file);
    char line[16];
    ASSERT_NE(fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "a\n");
    ASSERT_EQ(fseek(file, ftell(file), SEEK_SET), 0);  // switching from reading to writing
    // The write starts at offset 3 and puts down "c\r\n", exactly as long as the "b\r\n" it
    // covers, so nothing of the old line remains.
    fputs("c\n", file);
    fclose(file);
    EXPECT_EQ(ReadFile("update.txt"), "a\r\nc\r\n");

    file = crt::fopen("UPDATE.TXT", "a");
    ASSERT_NE(file, nullptr);
    fputs("d\n", file);
    fclose(file);
    EXPECT_EQ(ReadFile("update.txt"), "a\r\nc\r\nd\r\n");
    EXPECT_FALSE(Exists("UPDATE.TXT"));
}

TEST_F(CrtFilesTest, OpensGoThroughTheResolver) {
    MakeFolder("SAVE");
    // The folder part is matched to the existing SAVE, while the new file keeps the spelling given
    // here.
    FILE* file = crt::fopen("save/slot01.sav", "wt");
    ASSERT_NE(file, nullptr);
    fprintf(file, "%i\n%i", 3, 1200);
    fclose(file);
    EXPECT_EQ(ReadFile("SAVE/slot01.sav"), "3\r\n1200");

    file = crt::fopen("SAVE/Slot01.sav", "wt");  // the existing file, not a second one
    ASSERT_NE(file, nullptr);
    fprintf(file, "%i\n%i", 4, 0);
    fclose(file);
    // The earlier content was 7 bytes and this is 4, so equality also shows that "wt" emptied the
    // existing file.
    EXPECT_EQ(ReadFile("SAVE/slot01.sav"), "4\r\n0");
    EXPECT_FALSE(Exists("SAVE/Slot01.sav"));

    struct stat st;
    ASSERT_EQ(crt::stat("SAVE/SLOT01.SAV", &st), 0);
    EXPECT_EQ(st.st_size, 4);
    EXPECT_EQ(crt::stat("SAVE/slot02.sav", &st), -1);
    EXPECT_EQ(errno, ENOENT);

    int fd = crt::open_read("save/SLOT01.sav");
    ASSERT_GE(fd, 0);
    char bytes[8] = {};
    EXPECT_EQ(read(fd, bytes, sizeof bytes), 4);  // no translation
    EXPECT_EQ(std::string(bytes, 4), "4\r\n0");
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
}

TEST_F(CrtFilesTest, DescriptorsAreClosedOnExec) {
    WriteFile("x.txt", "x");
    for (const char* mode : {"rt", "rb", "a", "ab+"}) {
        FILE* file = crt::fopen("x.txt", mode);
        ASSERT_NE(file, nullptr) << mode;
        // The lookup finds open descriptors only, so it has to come before fclose.
        int flags = DescriptorFlagsOf("x.txt");
        ASSERT_GE(flags, 0) << mode;
        EXPECT_NE(flags & FD_CLOEXEC, 0) << mode;
        fclose(file);
    }
}

TEST_F(CrtFilesTest, FoldersBadNamesAndBadModesGiveNull) {
    MakeFolder("data");
    // The C library on Linux lets a folder be opened with "r" and fails only on reading, so the
    // null must come from a check in crt::fopen.
    for (const char* mode : {"r", "rb", "rt", "r+"}) {
        EXPECT_EQ(crt::fopen("data", mode), nullptr) << mode;
        EXPECT_EQ(crt::fopen("DATA", mode), nullptr) << mode;
    }
    EXPECT_EQ(crt::open_read("data"), -1);
    EXPECT_EQ(crt::fopen(nullptr, "r"), nullptr);
    EXPECT_EQ(crt::fopen("x.txt", nullptr), nullptr);
    EXPECT_EQ(crt::open_read(nullptr), -1);
    // "rbt" asks for binary and text at once, "rw" names two accesses and "r!" has an unknown
    // letter. Each is refused, not taken as a plain "r".
    for (const char* mode : {"", "q", "rbt", "rw", "r!"}) EXPECT_EQ(crt::fopen("x.txt", mode), nullptr) << mode;
    EXPECT_EQ(crt::fopen("missing.txt", "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // A write mode may create a file, but not the folder above it.
    EXPECT_EQ(crt::fopen("nosuch/x.txt", "w"), nullptr);
    EXPECT_FALSE(Exists("nosuch"));
}
