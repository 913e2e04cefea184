// A fresh folder per test, entered for the test's duration, so that tests run
// side by side never share files; plus small file helpers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvale-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Reachable by the unprivileged child of RunUnprivileged.
        ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
        old_dir_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(old_dir_), 0);
        free(old_dir_);
        std::string command = "chmod -R u+rwx '" + folder_ + "' && rm -rf '" + folder_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        FILE* file = ::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    static std::string ReadFile(const std::string& path) {
        std::string bytes;
        FILE* file = ::fopen(path.c_str(), "rb");
        if (!file) return "<missing>";
        for (int c = fgetc(file); c != EOF; c = fgetc(file)) bytes += static_cast<char>(c);
        fclose(file);
        return bytes;
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    static void MakeFolder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

    // Runs `check` in a child process, as the user "nobody" when the test runs
    // as root, so that permission bits are obeyed. Returns the child's result
    // (0 for success), or -1 when it did not end normally.
    static int RunUnprivileged(const std::function<int()>& check) {
        pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
            _exit(check());
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::string folder_;
    char* old_dir_ = nullptr;
};
