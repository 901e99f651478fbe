/*
 * Keeps the process's single XLEnvironment in a function-local static. xlEnvironment raises when
 * none is installed, hasXLEnvironment tests for one, and setXLEnvironment installs a new one and
 * hands back the previous one to its caller.
 */
#include "XLEnvironment.h"

#include "platform/Exception.h"

namespace {
std::unique_ptr<XLEnvironment>& currentXLEnvironment() {
    static std::unique_ptr<XLEnvironment> environment;
    return environment;
}
} // namespace

XLEnvironment& xlEnvironment() {
    auto& env = currentXLEnvironment();
    if (!env) {
        throw platform::Exception(QStringLiteral("The Excel layer has no environment."));
    }
    return *env;
}

bool hasXLEnvironment() {
    return currentXLEnvironment() != nullptr;
}

std::unique_ptr<XLEnvironment> setXLEnvironment(std::unique_ptr<XLEnvironment> environment) {
    auto previous = std::move(currentXLEnvironment());
    currentXLEnvironment() = std::move(environment);
    return previous;
}
