#pragma once
// Window texts: after setupUi, every translatable text of a window is looked up
// in the installed catalogue under FORMCLASS.COMPONENT.PROPERTY.

#include <QString>

class QWidget;

/// Translates the window's own title and every text of its objects: widget
/// window titles, label/button/check box/radio button/action texts, group box
/// and menu titles (CAPTION), tool tips (HINT), line edit texts (TEXT) and
/// list column captions (COLUMNS[i].CAPTION). formClass is e.g. "TFormCompare".
void TranslateForm(QWidget* form, const QString& formClass);
