#pragma once

#include "model/ModelUtils.h"
#include "model/ovDF.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "program/GlobalObjects.h"
#include "support/FakeDataFile.h"
#include "support/FakeStdDlg.h"
#include "support/ModelGlobals.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

// The data file's globals (see ModelGlobalsFixture) and the data file fixtures.
class DataFileFixture : public testsupport::ModelGlobalsFixture {
protected:
    static QString DataPath(const QString& name) {
        return QStringLiteral(KRV_TEST_DATA_DIR "/datafile/") + name;
    }

    static QByteArray ReadAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void WriteAll(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Copies a fixture into the temporary folder and returns the copy's path.
    QString CopyFixture(const QString& name) {
        const QString target = Path(name);
        QFile::remove(target);
        QFile::copy(DataPath(name), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // A saved one-definition data file opened as the document.
    QString OpenSavedFile() {
        SDs->getItems(SDs->Add())->setDescription(QStringLiteral("One"));
        const QString path = Path(QStringLiteral("a.krvc"));
        dialogs.answers = {path};
        EXPECT_TRUE(DF->SaveAs());
        return path;
    }

    // The open document's first definition described anew and saved in place.
    bool SaveWith(const QByteArray& description) {
        SDs->getItems(1)->setDescription(QString::fromUtf8(description));
        DF->setModified(true);
        dlg.shown.clear();
        return DF->Save();
    }

    // The lines of the last message shown, joined by "|"; empty when none was shown.
    std::string Told() const {
        return dlg.shown.empty() ? std::string()
                                 : dlg.shown.back().lines.join(QLatin1Char('|')).toStdString();
    }

    // Files of the temporary folder (hidden temporary files included), sorted.
    QStringList FolderEntries() const {
        return QDir(dir.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};
