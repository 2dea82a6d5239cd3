#pragma once
// Where the program is found on the web and how it names itself: the links of
// the Help menu and the About box, and the line the About box copies.

#include <string>
#include <string_view>

namespace dorvane {

/// "https://" + our web host + path.
std::string WebPageUrl(std::string_view path);
/// "https://HOST/".
std::string WebSiteUrl(std::string_view host);
/// "mailto:ADDRESS?subject=Dorvane".
std::string SupportMailUrl(std::string_view address);
/// "Dorvane 3.4 (2018-10-23)": the line the About box copies.
std::string AboutCopyLine();

} // namespace dorvane
