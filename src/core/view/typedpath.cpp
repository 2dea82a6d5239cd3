#include "core/view/typedpath.h"

namespace dorvane {

bool TypedPathIsEmpty(std::string_view text) {
    for (unsigned char c : text)
        if (c > 32)
            return false;
    return true;
}

} // namespace dorvane
