#include "ScriptApi/CoreModule/CrashReport.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/CoreModule/CrashReportCalls.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<CrashReportCalls::GetReports> s_CrashReportGetReports;
ScriptRuntime::ScriptCall<CrashReportCalls::GetReportData> s_CrashReportGetReportData;

// The list of one run of the script runtime, kept through strong handles so that it
// lives as long as the runtime does; a later start reads the platform again.
struct CrashReportList
{
    uint64_t generation = 0;
    std::vector<uint32_t> handles;
};

std::mutex s_ReportsLock;
CrashReportList s_InternalReports;
bool s_ReportsPopulated = false;

// Seconds since 1970 as the class library adds them: rounded to whole milliseconds.
System::DateTime TimeOfReport(double seconds)
{
    const int64_t milliseconds = std::isfinite(seconds) ? static_cast<int64_t>(std::llround(seconds * 1000.0)) : 0;
    return System::DateTime::FromTicks(System::DateTime::kUnixEpochTicks + milliseconds * 10000, System::DateTime::kUnspecified);
}

CrashReport* ReportOf(uint32_t handle)
{
    return static_cast<CrashReport*>(ScriptRuntime::GetHandleTarget(handle));
}
} // namespace

void CrashReport::ctor(Ref<System::String> reportId, System::DateTime reportTime, Ref<System::String> reportText)
{
    id = std::move(reportId);
    time = reportTime;
    text = std::move(reportText);
}

int32_t CrashReport::Compare(CrashReport* a, CrashReport* b)
{
    const int64_t left = a->time.Ticks();
    const int64_t right = b->time.Ticks();
    return left > right ? 1 : left < right ? -1 : 0;
}

void CrashReport::PopulateReports()
{
    std::lock_guard<std::mutex> lock(s_ReportsLock);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (s_ReportsPopulated && s_InternalReports.generation == generation)
        return;
    // An earlier start's handles died with its runtime.
    s_InternalReports = CrashReportList{generation, {}};
    s_ReportsPopulated = true;
    Ref<ScriptRuntime::Array<Ref<System::String>>> identifiers = s_CrashReportGetReports();
    const int32_t count = identifiers.Get() != nullptr ? identifiers->Length() : 0;
    s_InternalReports.handles.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<System::String> reportId = (*identifiers)[i];
        double seconds = 0.0;
        Ref<System::String> reportText = s_CrashReportGetReportData(reportId, &seconds);
        Ref<CrashReport> report = ScriptRuntime::New<CrashReport>(reportId, TimeOfReport(seconds), reportText);
        s_InternalReports.handles.push_back(ScriptRuntime::NewStrongHandle(report.Get()));
    }
    std::stable_sort(s_InternalReports.handles.begin(), s_InternalReports.handles.end(),
                     [](uint32_t a, uint32_t b) { return Compare(ReportOf(a), ReportOf(b)) < 0; });
}

Ref<ScriptRuntime::Array<Ref<CrashReport>>> CrashReport::reports()
{
    PopulateReports();
    std::lock_guard<std::mutex> lock(s_ReportsLock);
    Ref<ScriptRuntime::Array<Ref<CrashReport>>> result = ScriptRuntime::NewArray<Ref<CrashReport>>(static_cast<int32_t>(s_InternalReports.handles.size()));
    for (size_t i = 0; i < s_InternalReports.handles.size(); ++i)
        (*result)[static_cast<int32_t>(i)] = Ref<CrashReport>(ReportOf(s_InternalReports.handles[i]));
    return result;
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::CrashReport, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "CrashReport")
{
    using NuvroEngine::CrashReport;
    c.Field("id", &CrashReport::id);
    c.Field("time", &CrashReport::time);
    c.Field("text", &CrashReport::text);
    c.Method("get_reports", &CrashReport::reports);
}
