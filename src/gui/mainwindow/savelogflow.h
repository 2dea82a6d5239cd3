#pragma once
// Saving the log as a verification file with the choices of the Save Log
// dialog: the writer is given every log entry once, in log order.

#include <QString>

#include "core/engine/hashrecords.h"

/// What the Save Log dialog collects, read from it in this order.
struct TSaveLogChoices {
    int HashType = 0; // THashType; 0 lets the writer take each file's first hash
    int Format = 0;   // TVerificationFormat
    bool UseFullPath = false;
    bool UseRelativePath = false; // names relative to the folder of the target file
    QString TargetPath;
};

class TSaveLogFlow {
public:
    explicit TSaveLogFlow(const dorvane::THashFileList& log) : m_log(log) {}

    /// Writes the log to choices.TargetPath, letter case as the settings say.
    /// Returns how many names had line breaks replaced; throws what the writer
    /// throws when the file cannot be written.
    int SaveToFile(const TSaveLogChoices& choices);
    /// Supplies the log entries to the writer, in order.
    bool NextLogItem(dorvane::THashFile*& item);

private:
    const dorvane::THashFileList& m_log;
    int m_saveLogIndex = 0;
};
