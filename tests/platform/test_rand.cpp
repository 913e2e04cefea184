/*
 * Checks that crt::rand yields a fixed sequence, that each new thread starts it afresh, and that
 * srand(1) restarts it.
 */
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/crt.h"

TEST(CrtRand, GoldenSequenceAndPerThreadState) {
    std::vector<int> first;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) first.push_back(crt::rand());
    });
    worker.join();
    EXPECT_EQ(first, (std::vector<int>{41, 18467, 6334, 26500, 19169}));

    // A second new thread gets 41 again, not a sixth number.
    std::vector<int> second;
    std::thread another([&] { second.push_back(crt::rand()); });
    another.join();
    EXPECT_EQ(second, std::vector<int>{41});
    EXPECT_EQ(crt::RandMax, 32767);
}

TEST(CrtRand, SrandRestartsTheSequence) {
    crt::srand(1);
    int a = crt::rand();
    crt::srand(1);
    EXPECT_EQ(crt::rand(), a);
    EXPECT_EQ(a, 41);
}
