#pragma once
// A path the user typed or pasted into the path box.

#include <string>
#include <string_view>

namespace dorvane {

/// A typed path counts as empty when nothing but characters of code 0 to 32 remains.
bool TypedPathIsEmpty(std::string_view text);

/// The file a typed or pasted path names, as people paste paths: blanks and control
/// characters around it and one pair of enclosing quotes ('...' or "...") are dropped; a
/// file:// address (file:///a%20b, file://localhost/a) becomes its local path with the %XX
/// escapes decoded; "~" and "~/..." start in home. Anything else is kept byte for byte, so a
/// name with blanks or quotes inside stays as it is.
std::string ResolveTypedPath(std::string_view text, std::string_view home);

} // namespace dorvane
