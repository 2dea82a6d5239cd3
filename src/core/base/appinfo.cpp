#include "core/base/appinfo.h"

#include "core/base/functions.h"

namespace dorvane {

std::string WebPageUrl(std::string_view path) {
    return "https://" + WebSiteHost() + std::string(path);
}

std::string WebSiteUrl(std::string_view host) {
    return "https://" + std::string(host) + "/";
}

std::string SupportMailUrl(std::string_view address) {
    return "mailto:" + std::string(address) + "?subject=Dorvane";
}

std::string AboutCopyLine() {
    // The product name is fixed here, whatever the title label says.
    return "Dorvane " + GetAppVersionString() + " (" + GetAppReleaseDate() + ")";
}

} // namespace dorvane
