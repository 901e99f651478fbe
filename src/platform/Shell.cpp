/*
 * Keeps one process-wide Shell, made on first use by shell() and replaceable through setShell. The
 * base Shell has no desktop: open reports failure through its callback, and pickFolder returns an
 * empty string.
 */
#include "Shell.h"

#include <QStandardPaths>

namespace platform {
namespace {

std::unique_ptr<Shell>& currentShell() {
    static std::unique_ptr<Shell> instance;
    return instance;
}

} // namespace

void Shell::open(const QString&, const OpenFailed& failed) {
    if (failed) {
        failed(QStringLiteral("No desktop is available to open it."));
    }
}

QString Shell::pickFolder(const QString&, const QString&) {
    return QString();
}

Shell& shell() {
    auto& instance = currentShell();
    // Made only when missing, so a shell set through setShell before the first call is used
    // instead.
    if (!instance) {
        instance = std::make_unique<Shell>();
    }
    return *instance;
}

std::unique_ptr<Shell> setShell(std::unique_ptr<Shell> replacement) {
    // The previous shell is returned, which is null if shell() was never called, so a caller can
    // put it back later.
    auto previous = std::move(currentShell());
    currentShell() = std::move(replacement);
    return previous;
}

QString desktopLocation() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString documentsLocation() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace platform
