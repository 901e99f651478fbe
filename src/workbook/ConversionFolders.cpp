/*
 * Hands the four .xls conversion folder prefixes to the platform's sweep of abandoned temporary
 * folders.
 */
#include "workbook/ConversionFolders.h"

#include "platform/PrivateTempFolder.h"

namespace workbook {

void removeFoldersOfKilledConversions(const QString& root) {
    platform::removeAbandonedTempFolders(
        root, {kConversionFolder, kSeriesFolder, kKeptFolder, kSaveFolder});
}

} // namespace workbook
