#pragma once
// Choosing an item of a list by the data it carries.

#include <vector>

namespace dorvane {

/// List index of the first item whose data equals value; 0 when none does.
int ComboIndexOfData(const std::vector<int>& itemData, int value);

} // namespace dorvane
