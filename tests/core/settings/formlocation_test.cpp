#include "core/settings/formlocation.h"

#include <gtest/gtest.h>

#include <string>

using namespace dorvane;

namespace {

// A window as the tracker sees it. While maximized it covers the desktop and
// keeps its normal-state bounds as the restored bounds.
class TFakeForm : public ILocationForm {
public:
    bool visible = false;
    int state = 0;
    TRect normal{10, 10, 200, 100};
    TRect desktop{0, 0, 1920, 1080};
    bool autoPlacement = true;

    bool Visible() const override { return visible; }
    int WindowState() const override { return state; }
    void SetWindowState(int s) override { state = s; }
    TRect Bounds() const override { return state == 2 ? desktop : normal; }
    void SetBounds(const TRect& r) override { normal = r; }
    TRect RestoredBounds() const override { return normal; }
    void SetRestoredBounds(const TRect& r) override { normal = r; }
    void DisableAutoPlacement() override { autoPlacement = false; }
    TRect VirtualDesktop() const override { return desktop; }
};

struct TextCase {
    std::string text;
    bool enabled;
    bool valid;
    TRect bounds; // only meaningful when valid
    int state;
    std::string written;
};

class LocationText : public ::testing::TestWithParam<TextCase> {};

TEST_P(LocationText, ParsesAndWritesBack) {
    const TextCase& c = GetParam();
    TFormLocation loc;
    // Start from a dirty location: parsing must clear everything first.
    loc.LocationFromText("1,7,7,7,7,2");
    loc.LocationFromText(c.text);

    EXPECT_EQ(loc.Enabled, c.enabled);
    EXPECT_EQ(loc.Valid, c.valid);
    if (c.valid) {
        EXPECT_EQ((TRect{loc.Left, loc.Top, loc.Width, loc.Height}), c.bounds);
    }
    EXPECT_EQ(loc.WindowState, c.state);
    EXPECT_EQ(loc.LocationToText(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LocationText,
    ::testing::Values(
        TextCase{"", false, false, {}, 0, "0"}, TextCase{"0", false, false, {}, 0, "0"},
        TextCase{"1", true, false, {}, 0, "1"}, TextCase{"1,", true, false, {}, 0, "1"},
        TextCase{"1,100,50,400,300,0", true, true, {100, 50, 400, 300}, 0, "1,100,50,400,300,0"},
        TextCase{"0,-1500,200,700,500,2", false, true, {-1500, 200, 700, 500}, 2, "0,-1500,200,700,500,2"},
        TextCase{"1,100,50,400,300,1", true, true, {100, 50, 400, 300}, 1, "1,100,50,400,300,1"},
        // A missing, empty or unparsable state leaves 0.
        TextCase{"1,100,50,400,300", true, true, {100, 50, 400, 300}, 0, "1,100,50,400,300,0"},
        TextCase{"1,100,50,400,300,", true, true, {100, 50, 400, 300}, 0, "1,100,50,400,300,0"},
        TextCase{"1,100,50,400,300,x", true, true, {100, 50, 400, 300}, 0, "1,100,50,400,300,0"},
        TextCase{"1,100,50,400,300,,2", true, true, {100, 50, 400, 300}, 0, "1,100,50,400,300,0"},
        TextCase{"1,100,50,400,300,99999999999", true, true, {100, 50, 400, 300}, 0, "1,100,50,400,300,0"},
        TextCase{"1,100,50,400,300,2,extra", true, true, {100, 50, 400, 300}, 2, "1,100,50,400,300,2"},
        // Only "1" switches remembering on.
        TextCase{"yes,100,50,400,300,0", false, true, {100, 50, 400, 300}, 0, "0,100,50,400,300,0"},
        TextCase{"01,100,50,400,300,0", false, true, {100, 50, 400, 300}, 0, "0,100,50,400,300,0"},
        TextCase{",1,2,3,4", false, true, {1, 2, 3, 4}, 0, "0,1,2,3,4,0"},
        // Any bound that is not a whole 32-bit decimal number leaves the location invalid.
        TextCase{"1,abc,50,400,300,0", true, false, {}, 0, "1"},
        TextCase{"1,100,50,400", true, false, {}, 0, "1"},
        TextCase{"1,100,,400,300,0", true, false, {}, 0, "1"},
        TextCase{"1, 100,50,400,300,0", true, false, {}, 0, "1"},
        TextCase{"1,100 ,50,400,300,0", true, false, {}, 0, "1"},
        TextCase{"1,0x10,50,400,300,0", true, false, {}, 0, "1"},
        TextCase{"1,1e3,50,400,300,0", true, false, {}, 0, "1"},
        TextCase{"1,+-5,50,400,300,0", true, false, {}, 0, "1"},
        TextCase{"1,2147483648,50,400,300,0", true, false, {}, 0, "1"},
        TextCase{"1,-2147483649,50,400,300,0", true, false, {}, 0, "1"},
        TextCase{"1,+100,-0,2147483647,-2147483648,0",
                 true,
                 true,
                 {100, 0, 2147483647, -2147483648},
                 0,
                 "1,100,0,2147483647,-2147483648,0"}));

TEST(FormLocation, DelimiterIsHonoured) {
    TFormLocation loc;
    loc.Delimiter = ";";
    loc.LocationFromText("1;5;6;7;8;2");
    EXPECT_TRUE(loc.Valid);
    EXPECT_EQ(loc.LocationToText(), "1;5;6;7;8;2");
    loc.LocationFromText("1,5,6,7,8,2"); // one token "1,5,..." is not "1"
    EXPECT_FALSE(loc.Enabled);
    EXPECT_FALSE(loc.Valid);
}

struct FitCase {
    TRect form;
    TRect desktop;
    TRect fitted;
};

class FitToDesktop : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToDesktop, PullsTheFormInside) {
    const FitCase& c = GetParam();
    EXPECT_EQ(TFormLocation::FitRectToDesktop(c.form, c.desktop), c.fitted);

    TFakeForm form;
    form.normal = c.form;
    form.desktop = c.desktop;
    TFormLocation::FitFormToDesktop(form);
    EXPECT_EQ(form.Bounds(), c.fitted);
}

const TRect hd{0, 0, 1920, 1080};
INSTANTIATE_TEST_SUITE_P(
    Rects, FitToDesktop,
    ::testing::Values(FitCase{{100, 50, 400, 300}, hd, {100, 50, 400, 300}},
                      FitCase{{0, 0, 1920, 1080}, hd, {0, 0, 1920, 1080}},
                      // Wider than the desktop: the width shrinks and the left edge is the desktop's.
                      FitCase{{100, 50, 3000, 300}, hd, {0, 50, 1920, 300}},
                      FitCase{{100, 50, 400, 2000}, hd, {100, 0, 400, 1080}},
                      // Left of or above the desktop.
                      FitCase{{-1500, 200, 700, 500}, hd, {0, 200, 700, 500}},
                      FitCase{{100, -40, 400, 300}, hd, {100, 0, 400, 300}},
                      // Past the right or bottom edge.
                      FitCase{{1800, 50, 400, 300}, hd, {1520, 50, 400, 300}},
                      FitCase{{100, 1000, 400, 300}, hd, {100, 780, 400, 300}},
                      FitCase{{5000, 5000, 400, 300}, hd, {1520, 780, 400, 300}},
                      // A monitor left of and above the primary one is part of the desktop.
                      FitCase{{-1500, 200, 700, 500}, {-1920, 0, 3840, 1080}, {-1500, 200, 700, 500}},
                      FitCase{{-3000, -500, 400, 300}, {-1280, -200, 3200, 1280}, {-1280, -200, 400, 300}},
                      // Numbers from a hand-edited file must not overflow the edge sums.
                      FitCase{{2147483647, 2147483647, 2147483647, 2147483647}, hd, {0, 0, 1920, 1080}},
                      FitCase{{-2147483647 - 1, 2147483600, 100, 100}, hd, {0, 980, 100, 100}}));

struct ApplyCase {
    std::string text;
    bool fit;
    bool applied;
    TRect bounds; // normal-state bounds afterwards
    int state;
};

class ApplyToForm : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyToForm, RestoresBoundsAndState) {
    const ApplyCase& c = GetParam();
    TFormLocation loc;
    loc.LocationFromText(c.text);
    TFakeForm form;
    const TFakeForm designed = form;

    EXPECT_EQ(loc.ApplyToForm(form, c.fit), c.applied);
    EXPECT_EQ(form.autoPlacement, !c.applied);
    EXPECT_EQ(form.RestoredBounds(), c.applied ? c.bounds : designed.normal);
    EXPECT_EQ(form.state, c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ApplyToForm,
    ::testing::Values(ApplyCase{"1,100,50,400,300,0", true, true, {100, 50, 400, 300}, 0},
                      ApplyCase{"1,100,50,400,300,2", true, true, {100, 50, 400, 300}, 2},
                      // Minimized or unknown states are not applied.
                      ApplyCase{"1,100,50,400,300,1", true, true, {100, 50, 400, 300}, 0},
                      ApplyCase{"1,100,50,400,300,7", true, true, {100, 50, 400, 300}, 0},
                      ApplyCase{"1,3000,50,400,300,0", true, true, {1520, 50, 400, 300}, 0},
                      ApplyCase{"1,3000,50,400,300,0", false, true, {3000, 50, 400, 300}, 0},
                      ApplyCase{"1,100,50,9000,300,0", true, true, {0, 50, 1920, 300}, 0},
                      // Not remembered or not valid: nothing changes.
                      ApplyCase{"0,100,50,400,300,0", true, false, {}, 0},
                      ApplyCase{"1,abc,50,400,300,0", true, false, {}, 0},
                      ApplyCase{"1", true, false, {}, 0}));

TEST(FormLocation, CaptureOfMaximizedFormNeedsRestoredBounds) {
    TFakeForm form;
    form.normal = {100, 50, 400, 300};
    form.state = 2;

    TFormLocation withRestored;
    withRestored.AssignFromForm(form, true);
    EXPECT_TRUE(withRestored.Valid);
    EXPECT_EQ(withRestored.LocationToText(), "0,100,50,400,300,2");

    // Without restored bounds only the state is taken; earlier bounds stay.
    TFormLocation without;
    without.AssignFromForm(form, false);
    EXPECT_FALSE(without.Valid);
    EXPECT_EQ(without.WindowState, 2);
    without.LocationFromText("1,1,2,3,4,0");
    without.AssignFromForm(form, false);
    EXPECT_EQ(without.LocationToText(), "1,1,2,3,4,2");
}

// The life of one tracker as the settings and a window drive it: loaded before
// the window exists, then shown, moved, hidden and saved.
struct TrackerCase {
    std::string loaded;
    TRect movedTo;     // where the user puts the window while it is shown
    bool maximize;     // the user maximizes it before closing
    bool stateNotice;  // the window reports the state change to the tracker
    TRect shownAt;     // bounds right after showing
    std::string saved; // text written after the window was closed
};

class TrackerLife : public ::testing::TestWithParam<TrackerCase> {};

TEST_P(TrackerLife, CapturesOnHideAndRestoresOnShow) {
    const TrackerCase& c = GetParam();
    TFormLocationTracker tracker;
    tracker.LoadFromText(c.loaded);
    TFakeForm form;
    tracker.Attach(&form);

    form.visible = true;
    tracker.OnVisibleChanged(true);
    EXPECT_EQ(form.Bounds(), c.shownAt);

    form.normal = c.movedTo;
    if (c.maximize) {
        form.state = 2;
        if (c.stateNotice)
            tracker.OnWindowStateChange();
    }
    tracker.OnClose();
    form.visible = false;
    tracker.OnVisibleChanged(false);
    EXPECT_EQ(tracker.SaveToText(), c.saved);
}

const TRect designedAt{10, 10, 200, 100};
INSTANTIATE_TEST_SUITE_P(
    Runs, TrackerLife,
    ::testing::Values(
        TrackerCase{"1,100,50,400,300,0",
                    {120, 60, 400, 300},
                    false,
                    false,
                    {100, 50, 400, 300},
                    "1,120,60,400,300,0"},
        // Not remembered: nothing applied, but the latest bounds are still written.
        TrackerCase{"0,100,50,400,300,0", {30, 40, 500, 600}, false, false, designedAt, "0,30,40,500,600,0"},
        TrackerCase{"1,abc,50,400,300,0", {30, 40, 500, 600}, false, false, designedAt, "1,30,40,500,600,0"},
        TrackerCase{"", designedAt, false, false, designedAt, "0,10,10,200,100,0"},
        // Maximized then closed: state 2 with the bounds from before maximizing.
        TrackerCase{"1", {100, 50, 400, 300}, true, true, designedAt, "1,100,50,400,300,2"},
        // A window that keeps its state changes to itself: the bounds of the last
        // normal-state capture stay, here those loaded at start.
        TrackerCase{"1,100,50,400,300,0",
                    {200, 60, 500, 400},
                    true,
                    false,
                    {100, 50, 400, 300},
                    "1,100,50,400,300,2"}));

TEST(FormLocationTracker, SaveToTextCapturesOnlyAVisibleForm) {
    TFormLocationTracker tracker;
    tracker.LoadFromText("1,100,50,400,300,0");
    EXPECT_EQ(tracker.SaveToText(), "1,100,50,400,300,0"); // no form followed

    TFakeForm form;
    form.normal = {1, 2, 3, 4};
    tracker.Attach(&form);
    EXPECT_EQ(tracker.SaveToText(), "1,100,50,400,300,0"); // hidden: not captured
    form.visible = true;
    EXPECT_EQ(tracker.SaveToText(), "1,1,2,3,4,0");
}

TEST(FormLocationTracker, LoadFromTextRestoresAVisibleFormAtOnce) {
    TFakeForm form;
    TFormLocationTracker tracker(&form);
    tracker.LoadFromText("1,100,50,400,300,0");
    EXPECT_EQ(form.normal, designedAt); // hidden: waits for the next showing

    form.visible = true;
    tracker.LoadFromText("1,300,200,400,300,2");
    EXPECT_EQ(form.RestoredBounds(), (TRect{300, 200, 400, 300}));
    EXPECT_EQ(form.state, 2);
}

TEST(FormLocationTracker, DetachedTrackerLeavesTheFormAlone) {
    TFakeForm form;
    form.visible = true;
    TFormLocationTracker tracker(&form);
    tracker.OnWindowStateChange();
    EXPECT_TRUE(tracker.WindowStateChanged);
    tracker.Attach(&form); // following anew forgets earlier state changes
    EXPECT_FALSE(tracker.WindowStateChanged);

    tracker.LoadFromText("1,100,50,400,300,0");
    tracker.OnDestroy();
    EXPECT_EQ(tracker.Form(), nullptr);
    form.normal = {1, 2, 3, 4};
    EXPECT_FALSE(tracker.Restore());
    tracker.Capture();
    EXPECT_EQ(tracker.SaveToText(), "1,100,50,400,300,0");
}

TEST(FormLocationTracker, RememberWritesThroughToTheLocation) {
    TFormLocationTracker tracker;
    tracker.LoadFromText("0,100,50,400,300,0");
    tracker.SetRemember(true);
    EXPECT_TRUE(tracker.Remember());
    EXPECT_EQ(tracker.SaveToText(), "1,100,50,400,300,0");
    tracker.Clear();
    EXPECT_FALSE(tracker.Remember());
    EXPECT_EQ(tracker.SaveToText(), "0");
}

} // namespace
