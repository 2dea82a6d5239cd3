/*
 * Tracks the Shift and Ctrl compare modes across finished files. Key checks only switch modes on,
 * and each finished file advances them through CompareStep.
 */
#include "core/view/comparemodes.h"

namespace dorvane {

bool CompareStep(TCompareModes& modes, bool hasPrevious) {
    bool compare = false;
    if (modes.ToNext && hasPrevious) {
        modes.ToNext = false;
        compare = true;
    }
    if (modes.NextTwo) {
        modes.NextTwo = false;
        modes.ToNext = true;
    }
    return compare;
}

void CheckCompareKeys(TCompareModes& modes, bool shiftDown, bool ctrlDown) {
    if (shiftDown)
        modes.ToNext = true;
    if (ctrlDown)
        modes.NextTwo = true;
}

} // namespace dorvane
