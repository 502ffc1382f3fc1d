/*
 * Turns logged exceptions and a pending native report into JSON uploads, and keeps account of
 * which ones the service has taken. OnLogMessage sends a new exception at once and only counts its
 * repetitions; a flush sends those counts. Upload starts each request, m_Uploads holds it while it
 * runs, and CollectLocked later sorts it into delivered or failed. Failed exception counts wait in
 * m_FailedCounts for the next flush, while a failed pending report waits in m_PendingReport for
 * the next Configure. Methods ending in Locked expect the caller to hold m_Mutex, which is not
 * recursive.
 */
#include "Modules/NuvroAnalytics/CrashReportUploader.h"

#include <cctype>
#include <cstdio>

#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "Modules/NuvroAnalytics/CrashReportingState.h"
#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"
#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace NuvroEngine::Analytics
{
namespace
{
// Crash and log texts leave the device only encrypted.
bool IsHttpsUrl(const std::string& url)
{
    const char kScheme[] = "https://";
    // The length without the terminator is 8, so a bare scheme with no host after it is refused
    // too.
    if (url.size() <= sizeof(kScheme) - 1)
        return false;
    for (size_t i = 0; i < sizeof(kScheme) - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i])
            return false;
    return true;
}

core::string CoreText(const std::string& text)
{
    return core::string(text.c_str(), text.size());
}
} // namespace

CrashReportUploader::CrashReportUploader(CrashReportingState& log, AnalyticsTimeSource& timeSource) : m_Log(log), m_TimeSource(timeSource)
{
}

CrashReportUploader::~CrashReportUploader()
{
    // Only gives back the references taken in Upload. Results not collected by now are not looked
    // at, so m_PendingDelivered does not run for them.
    for (UploadUnderWay& upload : m_Uploads)
        upload.request->Release();
}

void CrashReportUploader::Configure(const CrashReportingSettings& settings, const std::string& cloudProjectId)
{
    m_Enabled = settings.m_Enabled;
    if (!m_Enabled)
        return;
    char url[2048];
    // Project "project-7" gives the path "/api/v2/projects/project-7/reports" behind the event
    // URL. The buffer bounds the result to 2047 characters.
    std::snprintf(url, sizeof(url), "%s/api/v2/projects/%s/reports", settings.m_EventUrl.c_str(), cloudProjectId.c_str());
    m_ReportsUrl = url;
    SetLogBufferSize(settings.m_LogBufferSize);
    CrashDeviceInfo snapshot;
    // Read before the lock is taken, so a source that logs an exception can enter OnLogMessage
    // without a deadlock.
    if (m_DeviceSnapshotSource)
        m_DeviceSnapshotSource(snapshot);
    bool delivered = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_DeviceSnapshotSource)
            m_DeviceSnapshot = snapshot;
        // Collecting comes first: a failed pending upload clears m_PendingUploadUnderWay here and
        // can be sent again below, and a delivered one is dropped before it could be sent twice.
        delivered = CollectLocked();
        if (!m_Started)
        {
            // Runs under m_Mutex, so the source must not call methods of this class that lock it.
            if (m_PendingSource)
                m_PendingReport = m_PendingSource();
            m_Started = true;
        }
        if (m_PendingReport != nullptr && !m_PendingUploadUnderWay)
            UploadPendingReportLocked();
    }
    // Called after the lock is released, so the callback may use methods that lock, such as
    // HoldsPendingReport.
    if (delivered && m_PendingDelivered)
        m_PendingDelivered();
}

void CrashReportUploader::UploadPendingReportLocked()
{
    // False leaves the log messages and metadata the report came with; m_Log holds those of the
    // current run.
    FillReport(*m_PendingReport, false);
    if (NuvroWebRequest* request = Upload(*m_PendingReport))
    {
        // The key and record stay empty because CollectLocked reads them only for exception
        // uploads. If no request was made, the flag stays false and the next enabled Configure
        // tries again.
        m_Uploads.push_back({request, kUploadPendingReport, {}, CrashReportRecord()});
        m_PendingUploadUnderWay = true;
    }
}

// Stores a copy of the report as sent. Callers set their counter to 0 right afterwards, so this
// copy is what lets a failed upload give its repetitions back.
void CrashReportUploader::UploadException(const std::pair<uint64_t, uint64_t>& key, const CrashReportRecord& report)
{
    if (NuvroWebRequest* request = Upload(report))
        m_Uploads.push_back({request, kUploadException, key, report});
    else
        KeepFailedCounts(key, report);
}

void CrashReportUploader::KeepFailedCounts(const std::pair<uint64_t, uint64_t>& key, const CrashReportRecord& report)
{
    // try_emplace leaves an existing record alone, so only the counter grows: a failed first
    // upload with 1 and a failed flush with 2 leave 3.
    auto [kept, added] = m_FailedCounts.try_emplace(key, report);
    if (!added)
        kept->second.counter += report.counter;
}

bool CrashReportUploader::CollectLocked()
{
    bool pendingDelivered = false;
    std::vector<UploadUnderWay> running;
    for (UploadUnderWay& upload : m_Uploads)
    {
        NuvroWebRequest* request = upload.request;
        if (!request->IsDone())
        {
            running.push_back(std::move(upload));
            continue;
        }
        const int64_t code = request->GetResponseCode();
        // Both conditions are needed: a completed request answered with 404 still counts as
        // failed, while 201 counts as delivered.
        const bool succeeded = request->GetState() == NuvroWebRequest::kStateDone && code >= 200 && code < 300;
        if (upload.kind == kUploadPendingReport)
        {
            m_PendingUploadUnderWay = false;
            if (succeeded)
            {
                m_PendingReport.reset();
                pendingDelivered = true;
            }
        }
        else if (!succeeded)
            KeepFailedCounts(upload.key, upload.report);
        // Comes after the last use of the request, since this may drop the final reference.
        // Running uploads were moved to the other list with theirs.
        request->Release();
    }
    m_Uploads.swap(running);
    return pendingDelivered;
}

void CrashReportUploader::CollectFinishedUploads()
{
    bool delivered = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        delivered = CollectLocked();
    }
    if (delivered && m_PendingDelivered)
        m_PendingDelivered();
}

std::string CrashReportUploader::SetLogBufferSize(uint32_t size)
{
    if (!m_Log.ResizeLog(size))
    {
        char text[96];
        std::snprintf(text, sizeof(text), "logBufferSize must be less than or equal to %d", static_cast<int>(CrashReportingState::kMaximumLogCapacity));
        return text;
    }
    return std::string();
}

void CrashReportUploader::FillReport(CrashReportRecord& report, bool includeLog)
{
    // The snapshot replaces the whole device block, so it must be copied before the time and
    // platform fields are set, or it would overwrite them.
    if (m_DeviceSnapshotSource)
        report.device = m_DeviceSnapshot;
    report.device.client_ts = m_TimeSource.GetCurrentTimeMs();
    report.device.device_type = 1;
    report.device.platform = "iPhonePlayer";
    report.device.platformid = 8;
    if (!includeLog)
        return;
    // A repetition refills the same stored record; without clearing, the log lines of earlier
    // occurrences would pile up in it.
    report.logMessages.clear();
    for (const CrashLogEntry& entry : m_Log.LogEntriesInOrder())
        report.AddLogEntry({core::string(entry.message), entry.ts, entry.frame, entry.type});
    report.userMetadata.clear();
    for (const auto& [key, value] : m_Log.UserMetadata())
        report.userMetadata.push_back({key, value});
}

void CrashReportUploader::OnLogMessage(const std::string& message, const std::string& typeText, const std::string& stackTrace, int32_t logType, uint32_t frame)
{
    if (!m_Started || !m_Enabled)
        return;
    if (logType != kExceptionLogType)
    {
        if (m_Log.LogCapacity() != 0)
            m_Log.AddLogMessage(CrashLogEntry(message.c_str(), m_TimeSource.GetCurrentTimeMs(), frame, static_cast<int16_t>(logType)));
        return;
    }
    // The message counts only when there is no type. Two exceptions of one type and stack trace
    // but with different messages are thus one report.
    const std::string keyText = (typeText.empty() ? message : typeText) + stackTrace;
    // Hash128 takes its seeds from these variables, so they must start with the same values each
    // time for equal text to give equal keys.
    uint64_t first = 0;
    uint64_t second = 0;
    SpookyHash::Hash128(keyText.data(), keyText.size(), &first, &second);
    const std::pair<uint64_t, uint64_t> key(first, second);

    std::lock_guard<std::mutex> lock(m_Mutex);
    bool stop = false;
    auto stored = m_Stored.find(key);
    if (stored == m_Stored.end())
    {
        CrashReportRecord report;
        report.managedExceptionPresent = true;
        report.SetManagedExceptionType(CoreText(typeText));
        report.SetManagedExceptionMessage(CoreText(message));
        report.SetManagedExceptionStackTrace(CoreText(stackTrace));
        FillReport(report, true);
        UploadException(key, report);
        // The first occurrence has just been sent, so the stored record counts only what follows.
        report.counter = 0;
        m_Stored.emplace(key, report);
        stop = m_Stored.size() > kMaximumStoredReports;
    }
    else
    {
        // Refreshes log, metadata and device data to the latest occurrence; the message stays that
        // of the first.
        FillReport(stored->second, true);
        ++stored->second.counter;
        // The counter starts at 0 after the first occurrence, so the 10001st repetition without a
        // flush between is the one that stops capture.
        stop = stored->second.counter > kMaximumRepetitions || m_Stored.size() > kMaximumStoredReports;
    }
    if (stop)
    {
        FlushLocked();
        m_Started = false;
    }
}

size_t CrashReportUploader::FlushLocked()
{
    // Repetitions whose upload failed go out again, added to what came since.
    std::map<std::pair<uint64_t, uint64_t>, CrashReportRecord> failed;
    // Emptied before uploading, because UploadException may put reports that fail right away into
    // m_FailedCounts, and those belong to the next flush.
    failed.swap(m_FailedCounts);
    for (auto& [key, report] : failed)
    {
        auto stored = m_Stored.find(key);
        if (stored != m_Stored.end())
            stored->second.counter += report.counter;
        else
            m_Stored.emplace(key, report);
    }
    size_t uploaded = 0;
    for (auto& [key, report] : m_Stored)
        if (report.counter != 0)
        {
            UploadException(key, report);
            report.counter = 0;
            ++uploaded;
        }
    // Forgetting the keys means the next occurrence of a known exception is uploaded at once as a
    // new report.
    m_Stored.clear();
    return uploaded;
}

size_t CrashReportUploader::FlushReports()
{
    bool delivered = false;
    size_t uploaded = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Failures that have already ended are collected first, so their counts go out with this
        // flush.
        delivered = CollectLocked();
        uploaded = FlushLocked();
    }
    if (delivered && m_PendingDelivered)
        m_PendingDelivered();
    return uploaded;
}

size_t CrashReportUploader::CountUploadsUnderWay()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Includes requests that have ended but have not been collected yet.
    return m_Uploads.size();
}

bool CrashReportUploader::HoldsPendingReport()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_PendingReport != nullptr;
}

size_t CrashReportUploader::CountStoredReports()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Counts distinct exceptions since the last flush, also those without repetitions, but not
    // what waits in m_FailedCounts.
    return m_Stored.size();
}

// The caller must keep a non-null result in m_Uploads, where CollectLocked or the destructor
// releases it.
NuvroWebRequest* CrashReportUploader::Upload(const CrashReportRecord& report)
{
    if (!IsHttpsUrl(m_ReportsUrl))
        return nullptr;
    const core::string text = report.ToJson();
    PrintConsole("Uploading Crash Report\n");
    NuvroWebRequest* request = NuvroWebRequest::Create();
    if (request == nullptr)
        return nullptr;
    UploadHandlerRaw* upload = UploadHandlerRaw::Create(text.c_str(), text.size());
    upload->SetContentType("application/json");
    request->SetUrl(m_ReportsUrl);
    request->SetMethod(kWebMethodPost);
    request->SetRequestHeader("Content-Type", "application/json");
    request->SetUploadHandler(upload);
    request->Begin();
    upload->Release();
    return request;
}
} // namespace NuvroEngine::Analytics
