/*
 * ComboIndexOfData returns the index of the first element equal to the value. When no element
 * matches, including when the list is empty, it returns 0.
 */
#include "core/view/listchoice.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dorvane;

TEST(ComboIndexOfData, FirstMatchOrTheFirstItem) {
    const std::vector<int> hashTypes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<int> formats = {1, 2};
    struct Case {
        const std::vector<int>* data;
        int value;
        int index;
    };
    const Case cases[] = {{&hashTypes, 0, 0},  {&hashTypes, 5, 5}, {&hashTypes, 10, 10}, {&hashTypes, 11, 0},
                          {&hashTypes, -1, 0}, {&formats, 2, 1},   {&formats, 0, 0},     {&formats, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ComboIndexOfData(*c.data, c.value), c.index) << c.value;
    EXPECT_EQ(ComboIndexOfData({}, 1), 0);
}
