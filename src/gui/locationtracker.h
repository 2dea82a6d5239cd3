#pragma once
// Window side of the location tracker: follows a Qt window's show, hide,
// close and state changes and answers the tracker's questions about it.

#include "core/formlocation.h"

class QWidget;

/// Makes tracker follow window for the window's lifetime (detaches on destruction).
void AttachLocationTracker(QWidget* window, dorvane::TFormLocationTracker& tracker);
