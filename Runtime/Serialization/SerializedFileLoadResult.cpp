/*
 * Turns the result code of an attempted open into at most one logged error. A single switch picks
 * the text and returns from each case, and the file size is used only in the text for a file that
 * is too large.
 */
#include "Runtime/Serialization/SerializedFileLoadResult.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Utilities/Word.h"

void ReportSerializedFileLoadResult(const char* path, uint64_t fileSize, int32_t result)
{
    switch (result)
    {
        case SerializedFile::kSuccess:
            return;
        case SerializedFile::kNewerVersion:
            ErrorString(FormatString("Failed to load '%s' because it was serialized with a newer version of Nuvro. (Has a higher SerializedFile version)", path).c_str());
            return;
        case SerializedFile::kTooLarge:
        {
            // The largest 32-bit value, 2^32 - 1. It is shown as 4.00 GB, so the exact byte count
            // is printed beside it.
            const uint64_t limit = 4294967295ull;
            ErrorString(FormatString("Serialized file size of %s (%llu bytes) exceeds maximum. File name: '%s'.  Serialized files over %s (%llu bytes) cannot be loaded by the player.  "
                                     "Some likely ways to reduce this are utilizing asset bundles, re-balancing asset locations, or limiting their serialized size e.g. limiting the maximum texture sizes.",
                                     FormatBytes(int64_t(fileSize)).c_str(), (unsigned long long)fileSize, path, FormatBytes(int64_t(limit)).c_str(), (unsigned long long)limit)
                            .c_str());
            return;
        }
        // Takes -1 and also any code without a case of its own, so an unfamiliar result still logs
        // an error.
        default:
            ErrorString(FormatString("Unknown error occurred while loading '%s'.", path).c_str());
            return;
    }
}
