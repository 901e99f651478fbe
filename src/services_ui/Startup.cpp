/*
 * Runs the program's start as an ordered list of steps, showing each step's splash text before it
 * runs and stopping at the first step that fails. A failure shows a fatal error box built from the
 * step's failure text and StartupErrorDetails, frees the splash if the step asks for it, calls
 * FreeGlobalObjects, then sets Terminating and an exit status of 1. RunStartupStepWork wraps a
 * step's work and turns any exception into false plus a details text. A step flagged CreatesSplash
 * creates the splash once it succeeds, and FinishSplash waits for the splash timer to stop before
 * deleting it.
 */
#include "Startup.h"

#include "Splash.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "services/PathUtils.h"
#include "services/ProgramTexts.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <exception>

// Cleared at the start of each RunStartupStepWork, so it is empty when the failed work threw
// nothing with a message.
QString StartupErrorDetails;

namespace {

void pumpOnce() {
    // One pass of events lets the new status paint before the step blocks.
    QCoreApplication::processEvents();
}

} // namespace

QStringList DataFilePathsOfArguments(const QStringList& arguments, const QString& startFolder) {
    QStringList paths;
    for (const QString& argument : arguments) {
        // Arguments that are empty or whitespace only are skipped; all others are made absolute
        // against startFolder.
        if (!argument.trimmed().isEmpty()) {
            paths << AbsolutePathFrom(startFolder, argument);
        }
    }
    return paths;
}

QStringList CommandLineDataFiles() {
    // mid(1) drops the program's own path.
    return DataFilePathsOfArguments(QCoreApplication::arguments().mid(1), QDir::currentPath());
}

bool RunStartupStepWork(const std::function<void()>& work, bool literalDetails) {
    StartupErrorDetails.clear();
    QString message;
    try {
        work();
        return true;
    } catch (const platform::Exception& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        // An unknown exception has no message, so StartupErrorDetails stays empty below.
        message.clear();
    }
    if (!message.isEmpty()) {
        const QString format =
            literalDetails ? QStringLiteral("Details: %s") : UIT(txt::Details_1423);
        StartupErrorDetails = platform::Format(format, {message});
    }
    return false;
}

QString FatalErrorMessage(const QString& failureText, const QString& details) {
    const QString paragraphs[] = {
        platform::Format(QStringLiteral("%s: %s"),
                         {kProgramName, QStringLiteral("An error has occurred.")}),
        Framed(failureText),
        Framed(details),
        Framed(QStringLiteral("This is a fatal error. Unable to continue.")),
    };
    QStringList list(std::begin(paragraphs), std::end(paragraphs));
    // The four paragraphs are separated by blank lines.
    return list.join(QStringLiteral("\r\n\r\n"));
}

TStartupSequence::TStartupSequence(std::vector<TStartupStep> steps,
                                   std::function<void()> freeGlobalObjects)
    : Steps(std::move(steps)), FreeGlobalObjects(std::move(freeGlobalObjects)) {}

TStartupSequence::~TStartupSequence() {
    FreeSplash();
}

void TStartupSequence::CreateSplash() {
    // Freed first, so a second call replaces the splash instead of leaking it.
    FreeSplash();
    UF_Splash = new TUF_Splash();
    UF_Splash->setStatus(7);
    UF_Splash->show();
    UF_Splash->repaint();
}

void TStartupSequence::FreeSplash() {
    delete UF_Splash;
    UF_Splash = nullptr;
}

bool TStartupSequence::RunSteps() {
    for (const TStartupStep& step : Steps) {
        if (Terminating) {
            return false;
        }
        if (step.SplashTextId != 0) {
            SplashStatus(step.SplashTextId);
            pumpOnce();
        }
        if (!step.Run()) {
            const QString failure = step.FailureTextId != 0
                                        ? UIT(step.FailureTextId)
                                        : QString::fromUtf8(step.FailureLiteral);
            FatalErrorExit(failure, step.FreeSplash);
            return false;
        }
        // Created only after its step succeeds; earlier steps run without a splash, where
        // SplashStatus does nothing.
        if (step.CreatesSplash) {
            CreateSplash();
        }
    }
    // False when Terminating was set while the steps ran.
    return !Terminating;
}

void TStartupSequence::FatalErrorExit(const QString& failureText, bool freeSplash) {
    platform::messageBox().show(platform::MessageBoxKind::Error, kProgramName,
                                FatalErrorMessage(failureText, StartupErrorDetails));
    if (freeSplash) {
        FreeSplash();
    }
    if (FreeGlobalObjects) {
        FreeGlobalObjects();
    }
    Terminating = true;
    ExitStatus = 1;
}

void TStartupSequence::FinishSplash() {
    if (UF_Splash != nullptr) {
        UF_Splash->setStatus(35);
        // The splash timer stops itself when it fires; wait for that with the messages flowing.
        while (UF_Splash->getTimerEnabled()) {
            // Waits for events instead of spinning, until the timer's time-out clears the flag.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    FreeSplash();
}
