#pragma once

// Locales of the C library built with localedef into a folder of the test's own, named to the
// C library by LOCPATH while it lives: the machine that runs the tests may have none but C.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace enginetest {

class BuiltLocales {
public:
    explicit BuiltLocales(const QStringList& names) {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !folder_.isValid()) {
            return;
        }
        std::vector<std::unique_ptr<QProcess>> builds;
        for (const QString& name : names) {
            auto build = std::make_unique<QProcess>();
            build->start(localedef,
                         {QStringLiteral("-i"), name, QStringLiteral("-f"), QStringLiteral("UTF-8"),
                          folder_.filePath(name + QStringLiteral(".UTF-8"))});
            builds.push_back(std::move(build));
        }
        for (std::size_t i = 0; i < builds.size(); ++i) {
            // localedef warns of some locales' data, and still builds them.
            if (builds[i]->waitForFinished(120000) &&
                QDir(folder_.filePath(names[qsizetype(i)] + QStringLiteral(".UTF-8"))).exists()) {
                built_ << names[qsizetype(i)] + QStringLiteral(".UTF-8");
            }
        }
        hadPath_ = qEnvironmentVariableIsSet("LOCPATH");
        savedPath_ = qgetenv("LOCPATH");
        qputenv("LOCPATH", folder_.path().toLocal8Bit());
    }
    ~BuiltLocales() {
        if (hadPath_) {
            qputenv("LOCPATH", savedPath_);
        } else {
            qunsetenv("LOCPATH");
        }
    }
    BuiltLocales(const BuiltLocales&) = delete;
    BuiltLocales& operator=(const BuiltLocales&) = delete;

    const QStringList& built() const { return built_; }
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    QStringList built_;
    bool hadPath_ = false;
    QByteArray savedPath_;
};

} // namespace enginetest
