/*
 * One process-wide Stored keeps the text and its charge together; setting or clearing replaces the
 * charge, so the previous one's memory is released then.
 */
#include "PrivateClipboard.h"

namespace platform {
namespace {
struct Stored {
    QString text;
    MemoryCharge charge;
};
Stored& stored() {
    static Stored held;
    return held;
}
} // namespace

void PrivateClipboard::setText(const QString& text, MemoryCharge charge) {
    stored().text = text;
    stored().charge = std::move(charge);
}

QString PrivateClipboard::text() {
    return stored().text;
}

void PrivateClipboard::clear() {
    stored().text.clear();
    stored().charge = MemoryCharge();
}

} // namespace platform
