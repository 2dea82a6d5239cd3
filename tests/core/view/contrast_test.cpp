#include "core/view/contrast.h"

#include <gtest/gtest.h>

using namespace dorvane;

namespace {

const TRgb kBlack{0, 0, 0};
const TRgb kWhite{255, 255, 255};
const TRgb kAmber{255, 223, 102}; // the messages list's warning line
const TRgb kNavy{0, 0, 128};      // the intro banners
// A dark desktop's list: dark grey base, near-white text.
const TRgb kDarkBase{45, 45, 45};
const TRgb kDarkText{238, 238, 236};

} // namespace

TEST(Contrast, RatioOfKnownPairs) {
    EXPECT_NEAR(ContrastRatio(kBlack, kWhite), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(kWhite, kWhite), 1.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(kWhite, kBlack), ContrastRatio(kBlack, kWhite), 1e-12);
    EXPECT_NEAR(ContrastRatio(kNavy, kWhite), 16.0, 0.05);
}

TEST(Contrast, TheDesignedColoursStayOnALightDesktop) {
    EXPECT_EQ(ReadableBackground(kAmber, kWhite, kBlack), kAmber);
    EXPECT_EQ(ReadableBackground(TRgb{255, 154, 154}, kWhite, kBlack), (TRgb{255, 154, 154}));
    EXPECT_EQ(ReadableText(kNavy, TRgb{239, 239, 239}, kBlack), kNavy);
}

TEST(Contrast, ADarkDesktopGetsReadableVariants) {
    // White text on light amber does not read; the amber darkens toward the list's base.
    ASSERT_LT(ContrastRatio(kAmber, kDarkText), 2.0);
    const TRgb warning = ReadableBackground(kAmber, kDarkBase, kDarkText);
    EXPECT_GE(ContrastRatio(warning, kDarkText), 4.5);
    EXPECT_NE(warning, kDarkBase);   // still a tint of amber, not the plain list
    EXPECT_GT(warning.R, warning.B); // and it keeps its warm hue
    // Navy on a dark window nearly vanishes; it lightens toward the palette's text.
    ASSERT_LT(ContrastRatio(kNavy, kDarkBase), 2.0);
    const TRgb banner = ReadableText(kNavy, kDarkBase, kDarkText);
    EXPECT_GE(ContrastRatio(banner, kDarkBase), 4.5);
    EXPECT_GT(banner.B, banner.R); // still bluish
}

TEST(Contrast, NoVariantReadsThenThePaletteColourIsTaken) {
    // Grey text on a grey base: nothing between reads, the base is what is left.
    const TRgb grey{128, 128, 128};
    EXPECT_EQ(ReadableBackground(kAmber, grey, grey), grey);
    EXPECT_EQ(ReadableText(kNavy, grey, grey), grey);
}
