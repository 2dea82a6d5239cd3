#pragma once
// What makes a window usable from the keyboard and by screen readers the same
// way everywhere: mnemonics chosen after translation, Escape closing tool
// windows, and the window role of a tool window.

#include <QList>

class QWidget;

/// Gives the window's menu bar titles and buttons (push buttons, check boxes, radio buttons,
/// checkable group boxes) one mnemonic scope, and each of its menus one of its own, with
/// AssignMnemonics: a translator's unique "&" is kept, every other caption gets a free letter.
/// Controls in skip take part in no scope. Run it after TranslateForm.
void AssignWindowMnemonics(QWidget* window, const QList<QWidget*>& skip = {});

/// A window of its own (the log viewer, the verification window): the window flag, Escape
/// closes it, and screen readers see a frame rather than a plain pane.
void SetUpToolWindow(QWidget* window);
