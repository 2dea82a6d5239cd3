/*
 * Writes the log as a verification file: SaveToFile sets up a writer from the dialog's choices and
 * the settings, then the writer pulls each log entry through NextLogItem, which walks the log by
 * an index that each save resets.
 */
#include "gui/mainwindow/savelogflow.h"

#include <filesystem>
#include <string>

#include "core/check/verificationfile.h"
#include "core/settings/settings.h"

using namespace dorvane;

int TSaveLogFlow::SaveToFile(const TSaveLogChoices& choices) {
    // Reset so that a second save starts again from the first entry.
    m_saveLogIndex = 0;
    TVerificationWriter writer;
    writer.UpperCase = Settings().UpperCaseHash;
    writer.HashType = choices.HashType;
    writer.Format = choices.Format;
    writer.UseFullPath = choices.UseFullPath;
    const std::string target = choices.TargetPath.toStdString();
    if (choices.UseRelativePath) {
        // Names as seen from the log's own folder, so that the saved tree can be checked anywhere.
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        // A bare name such as "sums.md5" has an empty parent path, so "." stands for the current
        // folder.
        writer.RelativeToFolder = folder.empty() ? "." : folder.string();
    }
    writer.OnNextFile = [this](THashFile*& item) { return NextLogItem(item); };
    writer.SaveToFile(target);
    return writer.NamesAltered();
}

bool TSaveLogFlow::NextLogItem(THashFile*& item) {
    // Past the last entry it returns false and leaves item untouched.
    if (m_saveLogIndex >= 0 && m_saveLogIndex < m_log.Count()) {
        item = m_log.Items(m_saveLogIndex++);
        return true;
    }
    return false;
}
