#pragma once
// Sends crash reports to the project's crash service: at the first configuration the
// native crash report the previous run left, and while the game runs one report per
// distinct managed exception, counting its repetitions, which a flush (session pause or
// stop, quit) sends. The last log messages go with each exception report. More than 100
// distinct exceptions or more than 10000 repetitions of one end capture for the run after
// a final flush. Reports go only to an https reports URL.
//
// An upload that does not end with a 2xx answer loses nothing: the pending native report
// stays (in memory and on the platform) and is sent again at the next configuration, and
// the repetitions a report carried are added to the next flush. The platform is told to
// delete its pending report only once the service has taken it.
//
// OnLogMessage runs on the thread that logs; the stored reports and the uploads under way
// are under a mutex.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Modules/NuvroAnalytics/CrashReportRecord.h"

class CrashReportingSettings;
class CrashReportingState;
class NuvroWebRequest;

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
    ~CrashReportUploader();
    CrashReportUploader(const CrashReportUploader&) = delete;
    CrashReportUploader& operator=(const CrashReportUploader&) = delete;

    // The source reads the pending report and leaves it on the platform; `delivered` runs
    // once the service answered its upload with 2xx, to remove it there.
    void SetPendingReportSource(PendingReportSource source, std::function<void()> delivered = nullptr)
    {
        m_PendingSource = std::move(source);
        m_PendingDelivered = std::move(delivered);
    }
    // What the reports say of the application, build, device and graphics; read on the
    // main thread at every enabled configuration, copied into each report.
    void SetDeviceSnapshotSource(std::function<void(CrashDeviceInfo&)> source) { m_DeviceSnapshotSource = std::move(source); }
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
    // Looks at the uploads that have ended: what failed is kept for the next try. Runs at
    // every configuration and flush; the owner may call it more often (main thread).
    void CollectFinishedUploads();

    bool IsStarted() const { return m_Started; }
    bool IsEnabled() const { return m_Enabled; }
    const std::string& GetReportsUrl() const { return m_ReportsUrl; }
    size_t CountStoredReports();
    size_t CountUploadsUnderWay();
    // Whether a pending native report is held because its upload has not succeeded yet.
    bool HoldsPendingReport();

private:
    enum UploadKind
    {
        kUploadPendingReport,
        kUploadException,
    };
    struct UploadUnderWay
    {
        NuvroWebRequest* request;
        UploadKind kind;
        std::pair<uint64_t, uint64_t> key;
        // An exception report as sent, its "counter" the repetitions it carried.
        CrashReportRecord report;
    };

    void FillReport(CrashReportRecord& report, bool includeLog);
    // The request under way, with a reference of the caller's; null when none was made.
    NuvroWebRequest* Upload(const CrashReportRecord& report);
    void UploadException(const std::pair<uint64_t, uint64_t>& key, const CrashReportRecord& report);
    void UploadPendingReportLocked();
    // True when the platform's report was delivered and is to be removed there.
    bool CollectLocked();
    void KeepFailedCounts(const std::pair<uint64_t, uint64_t>& key, const CrashReportRecord& report);
    size_t FlushLocked();

    CrashReportingState& m_Log;
    AnalyticsTimeSource& m_TimeSource;
    PendingReportSource m_PendingSource;
    std::function<void()> m_PendingDelivered;
    std::function<void(CrashDeviceInfo&)> m_DeviceSnapshotSource;
    CrashDeviceInfo m_DeviceSnapshot;
    std::unique_ptr<CrashReportRecord> m_PendingReport;
    bool m_PendingUploadUnderWay = false;
    std::vector<UploadUnderWay> m_Uploads;
    // Reports whose upload failed, with the repetitions still to be told.
    std::map<std::pair<uint64_t, uint64_t>, CrashReportRecord> m_FailedCounts;
    bool m_Started = false;
    bool m_Enabled = false;
    std::string m_ReportsUrl;
    std::mutex m_Mutex;
    std::map<std::pair<uint64_t, uint64_t>, CrashReportRecord> m_Stored;
};
} // namespace NuvroEngine::Analytics
