#pragma once
// The two comparison modes of the main window: Shift compares the next file to
// finish with the one before it, Ctrl the next two files.

namespace dorvane {

/// The two comparison modes of the main window.
struct TCompareModes {
    bool ToNext = false;  // Shift: the next file to finish is compared with the one before it
    bool NextTwo = false; // Ctrl: the first file to finish switches ToNext on
};
/// Advances the modes for a file that finished; true when it is to be compared with its predecessor.
bool CompareStep(TCompareModes& modes, bool hasPrevious);
/// Switches modes on (never off) from the keys held.
void CheckCompareKeys(TCompareModes& modes, bool shiftDown, bool ctrlDown);

} // namespace dorvane
