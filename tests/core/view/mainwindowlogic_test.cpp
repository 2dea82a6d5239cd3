#include "core/view/mainwindowlogic.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

using namespace dorvane;

TEST(MainWindowLogic, FileCountsText) {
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

TEST(MainWindowLogic, TimeStampAndStates) {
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

TEST(MainWindowLogic, ProgressAndSpeed) {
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

TEST(MainWindowLogic, MessagesAreaHeight) {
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

TEST(MainWindowLogic, CompareModesOverSeveralFiles) {
    // Ctrl with two files: the first switches compare-to-next on, the second is compared, then all off.
    TCompareModes modes;
    CheckCompareKeys(modes, false, true);
    EXPECT_FALSE(CompareStep(modes, false));
    EXPECT_TRUE(modes.ToNext);
    EXPECT_FALSE(modes.NextTwo);
    EXPECT_TRUE(CompareStep(modes, true));
    EXPECT_FALSE(modes.ToNext);
    EXPECT_FALSE(CompareStep(modes, true)); // a third file is not compared

    // Shift with nothing before: nothing compared, the mode waits for the next file.
    modes = {};
    CheckCompareKeys(modes, true, false);
    EXPECT_FALSE(CompareStep(modes, false));
    EXPECT_TRUE(modes.ToNext);
    EXPECT_TRUE(CompareStep(modes, true));
    EXPECT_FALSE(modes.ToNext);

    // Both keys: the first finished file is compared and compare-to-next stays on for the one after.
    modes = {};
    CheckCompareKeys(modes, true, true);
    EXPECT_TRUE(CompareStep(modes, true));
    EXPECT_TRUE(modes.ToNext);
    EXPECT_TRUE(CompareStep(modes, true));
    EXPECT_FALSE(modes.ToNext);

    // Keys never switch a mode off.
    modes = {true, true};
    CheckCompareKeys(modes, false, false);
    EXPECT_TRUE(modes.ToNext && modes.NextTwo);
}

TEST(MainWindowLogic, TypedPathIsEmpty) {
    EXPECT_TRUE(TypedPathIsEmpty(""));
    EXPECT_TRUE(TypedPathIsEmpty("   \t\r\n"));
    EXPECT_FALSE(TypedPathIsEmpty("  a "));
    EXPECT_FALSE(TypedPathIsEmpty("\xc3\xa4")); // non-ASCII letters are text
}

TEST(MainWindowLogic, LanguageRestartMessage) {
    test::TempDir dir;
    dir.write(
        "Languages/app.de.po",
        "msgid \"\"\nmsgstr \"\"\n\"X-Language-Name: German\\n\"\n\"X-Language-Name-Native: Deutsch\\n\"\n"
        "\"X-Translators: A. Writer\\n\"\n");
    dir.write("Languages/app.fr.po", "msgid \"\"\nmsgstr \"\"\n\"X-Language-Name: French\\n\"\n");
    TLanguages languages;
    languages.Scan(dir.file("Languages"), dir.file("Languages/Flags"));

    const std::string head = "You have selected a different language.\r\n\r\nPlease restart the application.";
    EXPECT_EQ(LanguageRestartMessage(languages, "DEFAULT"), head);
    EXPECT_EQ(LanguageRestartMessage(languages, "AUTOMATIC"), head);
    EXPECT_EQ(LanguageRestartMessage(languages, "xx"), head);
    EXPECT_EQ(LanguageRestartMessage(languages, "de"),
              head + "\r\n\r\nLanguage: German - Deutsch\r\nTranslators: A. Writer");
    EXPECT_EQ(LanguageRestartMessage(languages, "FR"), head + "\r\n\r\nLanguage: French");
}

TEST(MainWindowLogic, WebPageUrl) {
    EXPECT_EQ(WebPageUrl("/wiki/Dorvane"), "https://" + WebSiteHost() + "/wiki/Dorvane");
}
