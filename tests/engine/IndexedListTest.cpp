#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/IndexedList.h"

namespace eng {
namespace {

std::vector<int*> walk(const IndexedList<int>& list) {
    std::vector<int*> seen;
    for (int* item : list)
        seen.push_back(item);
    return seen;
}

TEST(IndexedList, RemovalKeepsTheOrderOfWhatStaysThroughSqueezes) {
    std::vector<int> values(300);
    IndexedList<int> list;
    for (int& v : values)
        list.add(&v);
    list.add(&values[5]);  // listed already: keeps its place
    // Every other one goes, which squeezes the holes out more than once on the way.
    std::vector<int*> expected;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 2 == 0)
            list.remove(&values[i]);
        else
            expected.push_back(&values[i]);
    }
    list.remove(&values[0]);  // not listed any more: nothing happens
    EXPECT_EQ(walk(list), expected);
    EXPECT_EQ(list.size(), expected.size());
    EXPECT_FALSE(list.contains(&values[0]));
    EXPECT_TRUE(list.contains(&values[1]));

    // One removed before a squeeze and then added again goes to the end, and can be removed again.
    list.add(&values[0]);
    expected.push_back(&values[0]);
    EXPECT_EQ(walk(list), expected);
    list.remove(&values[1]);
    list.remove(&values[0]);
    expected.erase(expected.begin());
    expected.pop_back();
    EXPECT_EQ(walk(list), expected);
    EXPECT_EQ(list.front(), &values[3]);
}

TEST(IndexedList, AnEmptiedListWalksNothing) {
    int a = 0, b = 0;
    IndexedList<int> list;
    EXPECT_EQ(list.front(), nullptr);
    list.add(&a);
    list.add(&b);
    list.remove(&a);
    list.remove(&b);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(walk(list).empty());
    EXPECT_EQ(list.front(), nullptr);
}

}  // namespace
}  // namespace eng
