// Crash report bytes through the reader, the record fill and the text rendering.

#include <cstddef>
#include <cstdint>

#include "Modules/NuvroAnalytics/CrashReportRecord.h"
#include "Platform/CrashKit/CrashKitReport.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CrashReportRecord record;
    core::string error;
    CrashReporter::FillRecordFromReport(data, size, record, error);
    CrashKitReport report;
    std::string reason;
    if (ParseCrashKitReport(data, size, report, reason))
        FormatCrashKitReport(report, 0);
    return 0;
}
