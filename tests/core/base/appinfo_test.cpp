/*
 * Checks that the web page link, the About line and the mail and site links come out as fixed text
 * built from the site host or the given address.
 */
#include "core/base/appinfo.h"

#include <gtest/gtest.h>

#include "core/base/functions.h"

using namespace dorvane;

TEST(AppInfo, WebPageUrl) {
    EXPECT_EQ(WebPageUrl("/wiki/Dorvane"), "https://" + WebSiteHost() + "/wiki/Dorvane");
}

TEST(AppInfo, ProductLineAndLinks) {
    EXPECT_EQ(AboutCopyLine(), "Dorvane 3.4 (2018-10-23)");
    EXPECT_EQ(SupportMailUrl("help@example.org"), "mailto:help@example.org?subject=Dorvane");
    EXPECT_EQ(WebSiteUrl("www.example.org"), "https://www.example.org/");
}
