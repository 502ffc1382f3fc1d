#pragma once
// Sends crash reports to the project's crash service: at the first configuration the
// native crash report the previous run left, and while the game runs one report per
// distinct managed exception, counting its repetitions, which a flush (session pause or
// stop, quit) sends. The last log messages go with each exception report. More than 100
// distinct exceptions or more than 10000 repetitions of one end capture for the run after
// a final flush. Reports go only to an https reports URL.
//
// OnLogMessage runs on the thread that logs; the stored reports are under a mutex.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Modules/NuvroAnalytics/CrashReportRecord.h"

class CrashReportingSettings;
class CrashReportingState;

namespace NuvroEngine::Analytics
{
class AnalyticsTimeSource;

class CrashReportUploader
{
public:
    static constexpr int32_t kExceptionLogType = 4;
    static constexpr size_t kMaximumStoredReports = 100;
    static constexpr uint32_t kMaximumRepetitions = 10000;

    // The platform's pending native crash report, or none.
    typedef std::function<std::unique_ptr<CrashReportRecord>()> PendingReportSource;

    CrashReportUploader(CrashReportingState& log, AnalyticsTimeSource& timeSource);

    void SetPendingReportSource(PendingReportSource source) { m_PendingSource = std::move(source); }
    // Takes the switch, and when on the reports URL and the log size; the first enabled
    // configuration uploads the pending native report and starts capture.
    void Configure(const CrashReportingSettings& settings, const std::string& cloudProjectId);
    // "logBufferSize must be less than or equal to 50" above 50 (the ring keeps its size),
    // else empty.
    std::string SetLogBufferSize(uint32_t size);
    void OnLogMessage(const std::string& message, const std::string& typeText, const std::string& stackTrace, int32_t logType, uint32_t frame);
    // Uploads every stored report with repetitions since its last upload, then forgets
    // them all; the number uploaded.
    size_t FlushReports();

    bool IsStarted() const { return m_Started; }
    bool IsEnabled() const { return m_Enabled; }
    const std::string& GetReportsUrl() const { return m_ReportsUrl; }
    size_t CountStoredReports();

private:
    void FillReport(CrashReportRecord& report, bool includeLog);
    void Upload(const CrashReportRecord& report);
    size_t FlushLocked();

    CrashReportingState& m_Log;
    AnalyticsTimeSource& m_TimeSource;
    PendingReportSource m_PendingSource;
    bool m_Started = false;
    bool m_Enabled = false;
    std::string m_ReportsUrl;
    std::mutex m_Mutex;
    std::map<std::pair<uint64_t, uint64_t>, CrashReportRecord> m_Stored;
};
} // namespace NuvroEngine::Analytics
