#pragma once
// Pictures of the secondary windows, painted at the screen's pixel ratio so
// they stay sharp at every scale without an image plug-in.

#include <QIcon>
#include <QPixmap>

/// A green round sign with a tick (good) or a red one with a cross (bad),
/// side x side logical pixels, for a widget on a screen of that pixel ratio.
QPixmap MatchSignPixmap(bool good, int side, qreal devicePixelRatio);
/// Fallback pictures when the main window's image list is not there.
QIcon HashTextIcon();
QIcon CopyIcon();
/// The sign of a check line's status (TCheckStatus): a green tick (OK), a red cross (FAILED), an
/// orange question mark (MISSING), an amber warning triangle (ERROR), a grey clock (waiting).
QIcon CheckStatusIcon(int status);
