/*
 * Keeps the saved placement of windows. Slot 0 is a spare returned for bad indexes; slots 1 to
 * Count are added by Add, and each is kept under its own WM_n subkey of RegKey. Load reads every
 * stored value of every slot on its own and marks a value Unread when its read throws; WriteSlot
 * skips those values, so one that could not be read is not replaced by a default. Normalise raises
 * loaded sizes to at least -1.
 */
#include "ovWM.h"

#include "IndexRange.h"
#include "REG_Utils.h"
#include "platform/Exception.h"

TovWMs* WMs = nullptr;

namespace {

// Names in the order of TovWM::Stored; Load, WriteSlot and WriteSlot's values array all index by
// that order.
const char* const kStoredNames[TovWM::StoredCount] = {
    "Left", "Top", "Height", "Width", "WindowSize", "SplitterLeft", "FormPositionReset"};

} // namespace

// A new value is one the user made, so it is written on the next save even if the stored value
// could not be read.
void TovWM::setFormPositionReset(bool value) {
    if (FormPositionReset != value) {
        FormPositionReset = value;
        Unread[sFormPositionReset] = false;
    }
}

TovWMs::TovWMs() : RegKey(QStringLiteral("Software\\Tarrow Studio\\Ovik KRV Tessel\\WMs")) {
    Items.push_back(std::make_unique<TovWM>());
}

// CheckIndexRange is true for a bad index. Slot 0 is then returned, so the caller still gets an
// object.
TovWM& TovWMs::getItems(int index) {
    if (CheckIndexRange(index, 0, Count, QStringLiteral("WM.getItems"))) {
        return *Items[0];
    }
    return *Items[static_cast<size_t>(index)];
}

// Returns the new slot's number, e.g. 1 for the first Add.
int TovWMs::Add() {
    Items.push_back(std::make_unique<TovWM>());
    return ++Count;
}

// e.g. slot 3 gives RegKey followed by "\WM_3".
QString TovWMs::slotKey(int n) const {
    return RegKey + QStringLiteral("\\WM_") + QString::number(n);
}

// Missing values give -1 for positions and sizes, 0 for WindowSize and false for
// FormPositionReset.
void TovWMs::Load() {
    TRegBatch batch;
    TRegErrors errors;
    for (int n = 1; n <= Count; ++n) {
        TovWM& wm = *Items[n];
        const QString key = slotKey(n);
        for (int v = 0; v < TovWM::StoredCount; ++v) {
            const auto stored = static_cast<TovWM::Stored>(v);
            const QString name = QString::fromLatin1(kStoredNames[v]);
            try {
                switch (stored) {
                case TovWM::sLeft:
                    wm.setLeft(RegReadInteger(HKEY_CURRENT_USER, key, name, -1));
                    break;
                case TovWM::sTop:
                    wm.setTop(RegReadInteger(HKEY_CURRENT_USER, key, name, -1));
                    break;
                case TovWM::sHeight:
                    wm.setHeight(RegReadInteger(HKEY_CURRENT_USER, key, name, -1));
                    break;
                case TovWM::sWidth:
                    wm.setWidth(RegReadInteger(HKEY_CURRENT_USER, key, name, -1));
                    break;
                case TovWM::sWindowSize:
                    wm.setWindowSize(RegReadInteger(HKEY_CURRENT_USER, key, name, 0));
                    break;
                case TovWM::sSplitterLeft:
                    wm.setSplitterLeft(RegReadInteger(HKEY_CURRENT_USER, key, name, -1));
                    break;
                case TovWM::sFormPositionReset:
                    wm.setFormPositionReset(RegReadBool(HKEY_CURRENT_USER, key, name, false));
                    break;
                case TovWM::StoredCount:
                    break;
                }
                wm.setUnread(stored, false);
            } catch (const platform::Exception& e) {
                wm.setUnread(stored, true);
                errors.add(e);
            }
        }
    }
    errors.show(false);
}

// Runs over slot 0 as well. WindowSize is passed back through its own setter.
void TovWMs::Normalise() {
    // Left and Top are not raised to -1: below it lie the screens left of or above the primary
    // one, and the apply step keeps every window on a work area.
    for (int n = 0; n <= Count; ++n) {
        TovWM& wm = *Items[n];
        wm.setHeight(std::max(wm.getHeight(), -1));
        wm.setWidth(std::max(wm.getWidth(), -1));
        wm.setSplitterLeft(std::max(wm.getSplitterLeft(), -1));
        wm.setSecondSplitter(std::max(wm.getSecondSplitter(), -1));
        wm.setWindowSize(wm.getWindowSize());
    }
}

// values holds the integers in Stored order. FormPositionReset, the last, has no entry and is
// written as a flag instead.
void TovWMs::WriteSlot(int n) {
    const TovWM& wm = *Items[n];
    const QString key = slotKey(n);
    const int values[] = {wm.getLeft(),  wm.getTop(),        wm.getHeight(),
                          wm.getWidth(), wm.getWindowSize(), wm.getSplitterLeft()};
    for (int v = 0; v < TovWM::StoredCount; ++v) {
        const auto stored = static_cast<TovWM::Stored>(v);
        if (wm.isUnread(stored)) {
            continue; // what the registry holds could not be read: it is not overwritten
        }
        const QString name = QString::fromLatin1(kStoredNames[v]);
        if (stored == TovWM::sFormPositionReset) {
            RegWriteBool(HKEY_CURRENT_USER, key, name, wm.getFormPositionReset());
        } else {
            RegWriteInteger(HKEY_CURRENT_USER, key, name, values[v]);
        }
    }
}

// All slots go into one batch; a failed write skips the commit for every slot.
void TovWMs::SaveAll() {
    try {
        TRegBatch batch;
        for (int n = 1; n <= Count; ++n) {
            WriteSlot(n);
        }
        batch.commit();
    } catch (const platform::Exception& e) {
        ShowRegistryWriteError(e);
    }
}

// Writes only slots 1 to Count; the spare slot 0 and unknown slots are ignored.
void TovWMs::Save(int n) {
    if (n < 1 || n > Count) {
        return;
    }
    try {
        TRegBatch batch;
        WriteSlot(n);
        batch.commit();
    } catch (const platform::Exception& e) {
        ShowRegistryWriteError(e);
    }
}
