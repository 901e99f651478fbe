#include "workbook/detail/OutputSave.h"

#include "platform/FileAccess.h"
#include "platform/save/SharedFolder.h"
#include "workbook/WaitHook.h"

#include <QFileInfo>

namespace workbook::detail {

namespace {

Error outputError(const QString& message) {
    return Error(kRejectedReference, message);
}

// Another user's name that a save refuses: the refusal names it and its owner in its own words.
Error refusal(const QString& text) {
    return outputError(platform::sentence(text));
}

} // namespace

OutputSave::OutputSave(const QString& path, Heading heading)
    : path_(path), heading_(heading), target_(platform::resolveSaveTarget(path)) {
    if (target_.refused) {
        throw refusal(target_.errorText);
    }
    // Named where the path could not be followed, which may be a file a link names.
    if (target_.failed()) {
        throw outputError(heading_(target_.path) + QStringLiteral(": ") +
                          platform::sentence(target_.errorText));
    }
    const QString notRegular = platform::notRegularFileReason(target_.path);
    if (!notRegular.isEmpty()) {
        throw outputError(heading_(target_.path) + QStringLiteral(": ") +
                          platform::sentence(notRegular));
    }
}

platform::SaveTemp& OutputSave::claim() {
    try {
        temp_.emplace(target_, [] { waitPoint(); });
    } catch (const platform::EAbort&) {
        throw; // a Cancel while another save held the file
    } catch (const platform::ForeignName& e) {
        throw refusal(e.message());
    } catch (const platform::Exception& e) {
        throw failure(e.message());
    }
    return *temp_;
}

Error OutputSave::failure(const QString& cause) const {
    return outputError(platform::withNoSpaceCause(heading_(path_) + QStringLiteral(": ") +
                                                      platform::sentence(cause),
                                                  QFileInfo(target_.path).absolutePath()));
}

QString OutputSave::commit(const QString& written) {
    try {
        return temp_.value().commit(written);
    } catch (const platform::ForeignName& e) {
        throw refusal(e.message());
    } catch (const platform::Exception& e) {
        throw failure(e.message());
    }
}

} // namespace workbook::detail
