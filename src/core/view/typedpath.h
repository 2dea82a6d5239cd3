#pragma once
// A path the user typed or pasted into the path box.

#include <string_view>

namespace dorvane {

/// A typed path counts as empty when nothing but characters of code 0 to 32 remains.
bool TypedPathIsEmpty(std::string_view text);

} // namespace dorvane
