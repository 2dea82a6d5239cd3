#pragma once
// Window side of the location tracker: follows a Qt window's show, hide,
// close and state changes and answers the tracker's questions about it.

#include "core/settings/formlocation.h"

class QWidget;

/// Makes tracker follow window for the window's lifetime (detaches on destruction).
void AttachLocationTracker(QWidget* window, dorvane::TFormLocationTracker& tracker);

/// Pulls a shown window inside its screen's free area the way remembered
/// locations are; a minimum size larger than that area gives way.
void FitWindowIntoScreen(QWidget* window);
