// The insertion-ordered map: order, erase in the middle, renaming in place and copies.

#include "common/ordered_map.h"

#include <QString>

#include <gtest/gtest.h>

namespace korval {
namespace {

std::vector<QString> keys_of(const OrderedMap<QString, int>& map) {
    std::vector<QString> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

TEST(OrderedMap, KeepsInsertionOrderThroughEraseMoveAndRekey) {
    OrderedMap<QString, int> map{{"в", 1}, {"а", 2}, {"б", 3}, {"а", 4}};
    EXPECT_EQ(keys_of(map), (std::vector<QString>{"в", "а", "б"}));
    EXPECT_EQ(map.at("а"), 4);

    int* kept = map.find("б");
    EXPECT_TRUE(map.erase("а"));
    EXPECT_FALSE(map.erase("а"));
    EXPECT_EQ(keys_of(map), (std::vector<QString>{"в", "б"}));
    map["г"] = 5;
    EXPECT_TRUE(map.move_to_end("в"));
    EXPECT_EQ(keys_of(map), (std::vector<QString>{"б", "г", "в"}));

    // A renamed entry keeps its value object where it was, or goes to the end.
    EXPECT_TRUE(map.rekey("б", "д", false));
    EXPECT_EQ(map.find("д"), kept);
    EXPECT_FALSE(map.contains("б"));
    EXPECT_FALSE(map.rekey("д", "г", true));
    EXPECT_TRUE(map.rekey("г", "е", true));
    EXPECT_EQ(keys_of(map), (std::vector<QString>{"д", "в", "е"}));
    EXPECT_EQ(map.insert("д", 9), std::make_pair(kept, false));
    EXPECT_THROW(map.at("б"), std::out_of_range);
}

TEST(OrderedMap, CopiesAreIndependentAndCompareInOrder) {
    OrderedMap<QString, int> original{{"а", 1}, {"б", 2}};
    OrderedMap<QString, int> copy = original;
    EXPECT_EQ(copy, original);
    copy.erase("а");
    copy["а"] = 1;
    EXPECT_FALSE(copy == original);  // same entries, other order
    EXPECT_EQ(original.find("а") != nullptr, true);
    *copy.find("б") = 7;
    EXPECT_EQ(original.at("б"), 2);
    OrderedMap<QString, int> moved = std::move(copy);
    EXPECT_EQ(keys_of(moved), (std::vector<QString>{"б", "а"}));
    EXPECT_EQ(*moved.find("б"), 7);
}

}  // namespace
}  // namespace korval
