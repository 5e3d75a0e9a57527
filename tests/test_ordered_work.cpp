// Work made on threads and taken in index order: every item once, in order,
// with a bounded number waiting, and failures brought back to the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/ordered_work.h"

namespace pellion {
namespace {

struct Maker {
    int made = 0;
    std::mt19937 random{7};
};

struct Item {
    int index = -1;
    std::string text;
};

// Items of uneven cost, so that the threads finish out of order.
void make_item(Maker& maker, int i, Item& item) {
    const int spins = std::uniform_int_distribution<int>(0, 3)(maker.random);
    for (int s = 0; s < spins; ++s) std::this_thread::yield();
    item.index = i;
    item.text = "item " + std::to_string(i);
    ++maker.made;
}

TEST(OrderedWork, EveryItemOnceInIndexOrder) {
    for (const int threads : {1, 2, 3, 8}) {
        for (const int count : {0, 1, 5, 500}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " items");
            std::vector<Maker> makers(static_cast<std::size_t>(threads));
            std::vector<int> taken;
            for_each_in_order<Item>(count, std::span(makers), make_item, [&](int i, Item& item) {
                EXPECT_EQ(item.index, i);
                EXPECT_EQ(item.text, "item " + std::to_string(i));
                taken.push_back(i);
            });
            ASSERT_EQ(int(taken.size()), count);
            for (int i = 0; i < count; ++i) EXPECT_EQ(taken[std::size_t(i)], i);
            int made = 0;
            for (const Maker& maker : makers) made += maker.made;
            EXPECT_EQ(made, count);
        }
    }
}

// A slow taker: the makers run ahead, but never more than two items per
// thread wait, whatever the number of items.
TEST(OrderedWork, FinishedItemsWaitingAreBounded) {
    for (const int threads : {2, 5}) {
        std::vector<Maker> makers(static_cast<std::size_t>(threads));
        std::atomic<int> waiting{0};
        int most = 0;
        for_each_in_order<Item>(
            200, std::span(makers),
            [&](Maker& maker, int i, Item& item) {
                make_item(maker, i, item);
                waiting.fetch_add(1);
            },
            [&](int, Item&) {
                most = std::max(most, waiting.load());
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                waiting.fetch_sub(1);
            });
        EXPECT_LE(most, 2 * threads) << threads << " threads";
        EXPECT_GE(most, 2) << threads << " threads";
    }
}

// A failure in a maker or in the taker ends the work without a hang; the
// exception comes out on the caller's thread, after the items before it.
TEST(OrderedWork, AFailureStopsTheWorkAndReachesTheCaller) {
    for (const int threads : {1, 2, 8}) {
        for (const bool in_taker : {false, true}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, failing in the "
                                            << (in_taker ? "taker" : "maker"));
            std::vector<Maker> makers(static_cast<std::size_t>(threads));
            int taken = 0;
            const auto make = [&](Maker& maker, int i, Item& item) {
                if (!in_taker && i == 37) throw std::runtime_error("item 37");
                make_item(maker, i, item);
            };
            const auto take = [&](int i, Item&) {
                if (in_taker && i == 37) throw std::runtime_error("item 37");
                ++taken;
            };
            try {
                for_each_in_order<Item>(1000, std::span(makers), make, take);
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "item 37");
            }
            EXPECT_EQ(taken, 37);
        }
    }
}

}  // namespace
}  // namespace pellion
