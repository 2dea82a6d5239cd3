#pragma once
// The program's windows, each created once at start-up in this order and
// alive until the program ends.

class TFormMain;
class TFormText;
class TFormLogViewer;
class TFormAbout;
class TFormCompare;
class TFormCompareFiles;
class TFormSaveLog;
class TFormSettings;

struct TForms {
    TFormMain* Main = nullptr;
    TFormText* Text = nullptr;
    TFormLogViewer* LogViewer = nullptr;
    TFormAbout* About = nullptr;
    TFormCompare* Compare = nullptr;
    TFormCompareFiles* CompareFiles = nullptr;
    TFormSaveLog* SaveLog = nullptr;
    TFormSettings* Settings = nullptr;
};

/// The windows of the running program; entries stay null until created.
TForms& Forms();
