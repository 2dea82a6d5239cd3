#include "core/view/listchoice.h"

#include <cstddef>

namespace dorvane {

// Falls back to index 0 when no item carries value, an empty list included.
int ComboIndexOfData(const std::vector<int>& itemData, int value) {
    for (size_t i = 0; i < itemData.size(); ++i)
        if (itemData[i] == value)
            return static_cast<int>(i);
    return 0;
}

} // namespace dorvane
