#include "core/view/statustext.h"

#include <gtest/gtest.h>

using namespace dorvane;

TEST(StatusText, FileCountsText) {
    struct Case {
        int64_t log, queue;
        const char* text;
    } cases[] = {
        {0, 0, ""},
        {3, 0, "3"},
        {0, 2, "0 (2)"},
        {1024, 7, "1,024 (7)"},
        {1234567, 1000, "1,234,567 (1,000)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileCountsText(c.log, c.queue), c.text) << c.log << " " << c.queue;
}

TEST(StatusText, TimeStampAndStates) {
    TDateTime t;
    t.Year = 2024, t.Month = 1, t.Day = 2, t.Hour = 7, t.Minute = 5, t.Second = 9;
    EXPECT_EQ(TimeStampedText(t, "File not found"), "[07:05:09] File not found");
    t.Hour = 23, t.Minute = 59, t.Second = 58;
    EXPECT_EQ(TimeStampedText(t, ""), "[23:59:58] ");

    EXPECT_EQ(MessagesStateOf(0, 0, 0), 0);
    EXPECT_EQ(MessagesStateOf(2, 0, 0), 1);
    EXPECT_EQ(MessagesStateOf(2, 1, 0), 2);
    EXPECT_EQ(MessagesStateOf(0, 1, 4), 3);

    EXPECT_EQ(JoinLinesCrLf({}), "");
    EXPECT_EQ(JoinLinesCrLf({"[01:02:03] a", "b"}), "[01:02:03] a\r\nb\r\n");
}

TEST(StatusText, ProgressAndSpeed) {
    EXPECT_EQ(PercentText(-1), "");
    EXPECT_EQ(PercentText(0), "0%");
    EXPECT_EQ(PercentText(100), "100%");

    EXPECT_EQ(SpeedFromSamples(3000, 1000, 2.0), 1000);
    EXPECT_EQ(SpeedFromSamples(1000, 0, 0.3), 3333);     // rounded
    EXPECT_EQ(SpeedFromSamples(1001, 0, 2.0), 501);      // half rounds away from zero
    EXPECT_EQ(SpeedFromSamples(3000, 1000, -2.0), 1000); // the absolute time difference counts
    EXPECT_EQ(SpeedFromSamples(5000, 0, 0.0), 0);
    EXPECT_EQ(SpeedFromSamples(7, 7, 1.0), 0);
}

TEST(StatusText, MessagesAreaHeight) {
    const int compact = 495;
    struct Case {
        bool show, force, visible, normal;
        int height;
    } cases[] = {
        {true, false, false, true, compact + 80}, // first message grows the window
        {true, false, true, true, -1},            // already open
        {false, false, false, true, -1},          // already closed
        {false, false, true, true, compact},      // toggle closes
        {true, false, false, false, -1},          // maximized or minimized: untouched
        {false, true, false, true, compact},      // first show is forced compact
        {true, true, true, true, compact},        // forced show of an open area makes it compact
        {true, true, false, false, compact + 80}, // force ignores the window state
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessagesAreaClientHeight(c.show, c.force, c.visible, c.normal, compact), c.height)
            << c.show << c.force << c.visible << c.normal;
}

TEST(ProgressText, TheFileLineHasBytesDoneAndTimeLeft) {
    EXPECT_EQ(DurationText(0), "0:00");
    EXPECT_EQ(DurationText(42), "0:42");
    EXPECT_EQ(DurationText(3599), "59:59");
    EXPECT_EQ(DurationText(3723), "1:02:03");
    EXPECT_EQ(DurationText(-5), "0:00");

    const int64_t size = 100 * 1048576LL; // 100.00 MB
    // A quarter read at 25 MB/s: 75 MB left, three seconds.
    EXPECT_EQ(FileProgressText(size, 25, 25 * 1048576LL), "25.00 MB of 100.00 MB, 0:03 left");
    // No speed known yet: no time left; done: nothing left to wait for.
    EXPECT_EQ(FileProgressText(size, 25, 0), "25.00 MB of 100.00 MB");
    EXPECT_EQ(FileProgressText(size, 100, 25 * 1048576LL), "100.00 MB of 100.00 MB");
    EXPECT_EQ(FileProgressText(0, 100, 1000), "0 B of 0 B");
    // No file (progress emptied): no line.
    EXPECT_EQ(FileProgressText(size, -1, 1000), "");
    TProgressTexts german;
    german.BytesOf = "%s von %s";
    german.TimeLeft = "noch %s";
    EXPECT_EQ(FileProgressText(size, 50, 1048576LL * 10, german), "50.00 MB von 100.00 MB, noch 0:05");
}

TEST(ProgressText, TheQueueLineAndBarCountFiles) {
    EXPECT_EQ(QueueProgressText(589, 2413), "file 589 of 2,413");
    EXPECT_EQ(QueueProgressText(0, 0), "");
    EXPECT_EQ(QueueProgressText(5, 3), "file 3 of 3");
    EXPECT_EQ(QueueProgressPermille(0, 0, 0), 0);
    EXPECT_EQ(QueueProgressPermille(1, 50, 4), 375); // one and a half of four
    EXPECT_EQ(QueueProgressPermille(4, 50, 4), 1000);
    EXPECT_EQ(QueueProgressPermille(0, -1, 4), 0);
}
