#include "core/view/mnemonics.h"

#include <gtest/gtest.h>

#include <set>

using namespace dorvane;

TEST(Mnemonics, EveryCaptionOfAScopeGetsItsOwn) {
    // The main menu's File items: word starts first, then any free letter.
    const std::vector<std::string> file = {"Add Files", "Add Folder", "Hash Text", "Verify Checksum File...",
                                           "Settings",  "Exit"};
    const std::vector<std::string> marked = AssignMnemonics(file);
    EXPECT_EQ(marked, (std::vector<std::string>{"&Add Files", "Add &Folder", "&Hash Text",
                                                "&Verify Checksum File...", "&Settings", "&Exit"}));
    std::set<char> letters;
    for (const std::string& caption : marked) {
        EXPECT_NE(MnemonicOf(caption), 0) << caption;
        EXPECT_TRUE(letters.insert(MnemonicOf(caption)).second) << caption;
    }
}

TEST(Mnemonics, TranslatorChoicesKeptWhenUniqueAndMendedWhenNot) {
    const std::vector<std::string> marked = AssignMnemonics({"&Datei", "&Datenbank", "Pro&tokoll",
                                                             "&\xc3\x9c"
                                                             "ber",
                                                             "", "X && Y"});
    EXPECT_EQ(marked[0], "&Datei");     // first come keeps it
    EXPECT_EQ(marked[1], "D&atenbank"); // a clash is chosen again, from the free letters
    EXPECT_EQ(marked[2], "Pro&tokoll"); // unique: kept
    EXPECT_EQ(marked[3], "\xc3\x9c&"
                         "ber");     // a non-ASCII letter is no mnemonic here
    EXPECT_EQ(marked[4], "");        // separators stay empty
    EXPECT_EQ(marked[5], "&X && Y"); // a literal ampersand stays literal
    EXPECT_EQ(StripMnemonic(marked[5]), "X & Y");
}

TEST(Mnemonics, NothingFreeMeansNone) {
    const std::vector<std::string> marked = AssignMnemonics({"ab", "ba", "ab", "..."});
    EXPECT_EQ(marked[0], "&ab");
    EXPECT_EQ(marked[1], "&ba");
    EXPECT_EQ(marked[2], "ab");
    EXPECT_EQ(marked[3], "...");
    EXPECT_EQ(MnemonicOf(marked[2]), 0);
    EXPECT_EQ(StripMnemonic("&Save &&Log"), "Save &Log");
    EXPECT_EQ(MnemonicOf("Save &&Log"), 0);
}
