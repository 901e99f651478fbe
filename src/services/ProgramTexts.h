#pragma once

#include <QString>

// The program's name, as its windows, messages and workbooks show it.
inline const QString kProgramName = QStringLiteral("Ovik KRV Tessel");
// The line break of the program's messages, hints and stored texts.
inline const QString kCRLF = QStringLiteral("\r\n");
