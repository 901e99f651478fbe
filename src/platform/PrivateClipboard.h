#pragma once

#include "platform/MemoryAllowance.h"

#include <QString>

namespace platform {

// The in-process clipboard that the spreadsheet engine copies cell texts to, so that reading a
// worksheet never touches what the user has on the desktop clipboard. What a text takes may be
// held with it (the charge of the memory it takes), until it is replaced or cleared.
class PrivateClipboard {
public:
    static void setText(const QString& text, MemoryCharge charge = {});
    static QString text();
    static void clear();
};

} // namespace platform
