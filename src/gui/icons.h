#pragma once
// The program's own pictures, drawn as vector shapes so that they stay sharp
// at 16 and 32 pixels and at every screen scale without an image plug-in.

#include <QIcon>

/// The picture of a small image list index (TSmallImage in formmain.h); an empty icon outside the range.
QIcon ProgramIcon(int index);
/// The program's own window icon.
QIcon ApplicationIcon();
