#pragma once

#include "platform/save/FileWrite.h"
#include "workbook/Error.h"

#include <QString>
#include <optional>

namespace workbook::detail {

// The save of a workbook output (an .xlsx package, an .xls workbook) in the steps every output
// takes. Through a symbolic link the file it names is replaced and the link stays; only a regular
// file is replaced; the new contents go to a locked temporary file beside the file, which takes
// the replaced file's mode and which the next save removes when this one is killed; another
// program's save of the same file is waited for a while. Each failure is an Error naming the file
// in the caller's words, but a refusal of another user's name (SharedFolder.h), whose own words
// name the name and its owner; a Cancel heard while the save waits is the silent abort (EAbort).
class OutputSave {
public:
    // The beginning of a failure's message, naming the file: "Unable to write the file %1".
    using Heading = QString (*)(const QString& file);

    // Resolves path to the file it replaces and refuses what may not be replaced: another user's
    // link, a path that cannot be followed, a name held by no regular file (renamed over a device
    // or a FIFO, the new file would take the node's place). Makes nothing.
    OutputSave(const QString& path, Heading heading);
    OutputSave(const OutputSave&) = delete;
    OutputSave& operator=(const OutputSave&) = delete;

    // The file replaced, at the end of the user's links.
    const platform::SaveTarget& target() const { return target_; }

    // Makes the temporary file beside the file and holds the file's save lock, waiting while
    // another program saves it (the wait hook runs meanwhile). Until the commit, any way out
    // removes the temporary file and leaves the file as it was.
    platform::SaveTemp& claim();

    // The failure of the save for `cause`: the heading, then the cause as the end of the sentence,
    // with the lack of room said first when the cause is a full disk.
    Error failure(const QString& cause) const;

    // Renames `written` (the temporary file or its archive companion) over the file. Returns why a
    // power cut may undo the save, else an empty text.
    [[nodiscard]] QString commit(const QString& written);

private:
    QString path_;
    Heading heading_;
    platform::SaveTarget target_;
    std::optional<platform::SaveTemp> temp_;
};

} // namespace workbook::detail
