/*
 * Wraps platform::Registry for one-call reads and writes of single values and builds the error box
 * for registry failures. Each Reg* function constructs a fresh Registry over RegFiles(), so
 * nothing stays open between calls. The machine hive comes from AD's folder when AD is set,
 * otherwise from TovAD's default program folder. Failures reach the box either directly through
 * ShowRegistryWriteError or through a TRegErrors, which collects messages and causes and hands
 * them, joined, to the same RegistryErrorText.
 */
#include "REG_Utils.h"

#include "ovAD.h"
#include "ovUIL.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "services/TextIds.h"

namespace {

platform::Registry registry() {
    return platform::Registry(RegFiles());
}

} // namespace

platform::RegistryFiles RegFiles() {
    const QString folder = AD != nullptr ? AD->getExePath() : TovAD::DefaultProgramFolder();
    return platform::registryFiles(folder + QStringLiteral("machine.reg"));
}

bool RegValueExists(HKEY root, const QString& key, const QString& name) {
    return registry().valueExists(root, key, name);
}

QString RegReadString(HKEY root, const QString& key, const QString& name,
                      const QString& defaultValue) {
    return registry().readString(root, key, name, defaultValue);
}

int RegReadInteger(HKEY root, const QString& key, const QString& name, int defaultValue) {
    return registry().readInteger(root, key, name, defaultValue);
}

bool RegReadBool(HKEY root, const QString& key, const QString& name, bool defaultValue) {
    return registry().readBool(root, key, name, defaultValue);
}

bool RegWriteString(HKEY root, const QString& key, const QString& name, const QString& value) {
    registry().writeString(root, key, name, value);
    // Writes always return true; a failure comes as an exception from the registry call, not as
    // false.
    return true;
}

bool RegWriteInteger(HKEY root, const QString& key, const QString& name, int value) {
    registry().writeInteger(root, key, name, value);
    return true;
}

bool RegWriteBool(HKEY root, const QString& key, const QString& name, bool value) {
    registry().writeBool(root, key, name, value);
    return true;
}

namespace {

QString CauseOf(const platform::Exception& error) {
    // Only a RegistryError carries a cause; any other platform::Exception gives an empty cause,
    // and the box then has no headline.
    const auto* registry = dynamic_cast<const platform::RegistryError*>(&error);
    return registry != nullptr ? registry->cause() : QString();
}

void ShowRegistryError(bool writing, const QString& details, const QString& cause) {
    platform::messageBox().show(platform::MessageBoxKind::Error, QString(),
                                RegistryErrorText(writing, details, cause));
}

} // namespace

QString RegistryErrorText(bool writing, const QString& details, const QString& cause) {
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    const QString frame = QStringLiteral(" %s ");
    // Each part is framed with one blank on either side by the " %s " pattern, and parts are
    // separated by an empty line. With a cause, the cause comes first, followed by the two texts
    // chosen by writing and then the details line.
    const QString headline = cause.isEmpty() ? QString() : platform::Format(frame, {cause}) + crlf2;
    return headline + platform::Format(frame, {UIT(writing ? 1511 : 1509)}) + crlf2 +
           platform::Format(frame, {UIT(writing ? 1512 : 1510)}) + crlf2 +
           platform::Format(frame, {platform::Format(UIT(txt::Details_1423), {details})});
}

void ShowRegistryWriteError(const platform::Exception& error) {
    ShowRegistryError(true, error.message(), CauseOf(error));
}

void TRegErrors::add(const platform::Exception& error) {
    const QString message = error.message();
    // Empty and repeated messages are skipped, so a failure repeated for each value is shown once.
    // Failed is set anyway, so show() opens the box even when no message was kept.
    if (!message.isEmpty() && !Messages.contains(message)) {
        Messages << message;
    }
    const QString cause = CauseOf(error);
    if (!cause.isEmpty() && !Causes.contains(cause)) {
        Causes << cause;
    }
    Failed = true;
}

void TRegErrors::show(bool writing) const {
    if (!Failed) {
        return;
    }
    const QString crlf = QStringLiteral("\r\n");
    ShowRegistryError(writing, Messages.join(crlf), Causes.join(crlf));
}
