#pragma once
// Keyboard mnemonics ("&File") for captions, chosen after translation so that every
// language has them and no two controls of one scope share one.

#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

/// Gives every caption of one scope (the titles of a menu bar, the items of one menu, the
/// buttons and boxes of one window) a mnemonic of its own. A caption that brings a unique
/// "&x" (a translator's choice) keeps it; the others take the first free letter that begins a
/// word, else any free letter or digit; a caption with nothing free gets none. Only ASCII
/// letters and digits are taken, compared without case. Empty captions stay empty; "&&" is a
/// literal ampersand.
std::vector<std::string> AssignMnemonics(const std::vector<std::string>& captions);

/// The caption without its mnemonic marker ("&&" becomes "&").
std::string StripMnemonic(std::string_view caption);

/// The caption's mnemonic in lower case, 0 when it has none.
char MnemonicOf(std::string_view caption);

} // namespace dorvane
