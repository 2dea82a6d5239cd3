#pragma once
// The program's pictures, our own SVG files in the resources (icons.qrc): the
// small image list of the commands and status icons (drawn on a 16 px grid,
// the tool bar's again on a 32 px grid), the program icon, the match signs of
// the compare windows and the check statuses of the verification window. They
// stay sharp at every screen scale.

#include <QIcon>
#include <QPixmap>

/// Images of the small image list, by the index the program uses for them.
enum TSmallImage : int {
    siWorkerIdle = 0,
    siWorkerBusy = 1,
    siAddFiles = 2,
    siAddFolder = 3,
    siHashText = 4,
    siViewLog = 5,
    siSaveLog = 6,
    siSkip = 7,
    siCancel = 8,
    siSettings = 9,
    siExit = 10,
    siRehash = 11,
    siMessagesNone = 12,
    siMessagesWarning = 13,
    siMessagesError = 14,
    siClearLog = 15,
    siCopy = 16,
    siCompare = 17,
    siSelect = 18,
    siHelp = 19,
    siAbout = 20,
    siClearMessages = 21,
    siToggleMessages = 22,
    siExport = 23,
    siForum = 24,
    siHistory = 25,
    siCopyrights = 26,
    siVerify = 27,
    siSmallImageCount = 28,
};

/// The picture of a small image list index; an empty icon outside the range.
QIcon SmallImage(int index);
/// The program's own icon.
QIcon ApplicationIcon();
/// The sign of a check line's status (TCheckStatus): a green tick (OK), a red cross (FAILED), an
/// orange question mark (MISSING), an amber warning triangle (ERROR), a grey clock (waiting).
QIcon CheckStatusIcon(int status);
/// A green round sign with a tick (good) or a red one with a cross (bad),
/// side x side logical pixels, for a widget on a screen of that pixel ratio.
QPixmap MatchSignPixmap(bool good, int side, qreal devicePixelRatio);
