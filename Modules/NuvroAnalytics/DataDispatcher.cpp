#include "Modules/NuvroAnalytics/DataDispatcher.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "Modules/NuvroAnalytics/CloudJobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace NuvroEngine::Analytics
{
namespace
{
// The leading decimal integer of a group header (blanks and one sign allowed), or
// `fallback` when there is none or it is not a known format.
int32_t FormatOfGroupHeader(const std::string& header, int32_t fallback)
{
    size_t position = 0;
    while (position < header.size() && (header[position] == ' ' || header[position] == '\t' || header[position] == '\n' || header[position] == '\r'))
        ++position;
    bool negative = false;
    if (position < header.size() && (header[position] == '+' || header[position] == '-'))
        negative = header[position++] == '-';
    const size_t digits = position;
    int64_t value = 0;
    for (; position < header.size() && header[position] >= '0' && header[position] <= '9' && value < 1000; ++position)
        value = value * 10 + (header[position] - '0');
    if (position == digits || negative || value > 3)
        return fallback;
    return static_cast<int32_t>(value);
}

// The host (and port) of an https URL, in lower case; empty for every other URL.
std::string HttpsHostOf(const std::string& url)
{
    const char kScheme[] = "https://";
    if (url.size() <= sizeof(kScheme) - 1)
        return std::string();
    for (size_t i = 0; i < sizeof(kScheme) - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i])
            return std::string();
    const size_t start = sizeof(kScheme) - 1;
    const size_t end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Credentials before the host would hide the real one.
    if (host.find('@') != std::string::npos)
        return std::string();
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

bool IsJsonObjectText(const std::string& text)
{
    return !text.empty() && text.front() == '{' && text.back() == '}';
}

std::string DecimalText(uint64_t value)
{
    return std::to_string(value);
}

// 32 lowercase hex digits of the 16 hash bytes in memory order.
std::string DataBlockId(const std::string& body)
{
    uint64_t first = 0;
    uint64_t second = 0;
    SpookyHash::Hash128(body.data(), body.size(), &first, &second);
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (uint64_t half : {first, second})
        for (int byte = 0; byte < 8; ++byte)
        {
            const unsigned value = static_cast<unsigned>((half >> (8 * byte)) & 0xFFu);
            text.push_back(kDigits[value >> 4]);
            text.push_back(kDigits[value & 15u]);
        }
    return text;
}

void KeepMinimum(uint64_t& minimum, uint64_t value)
{
    if (minimum == 0 || (value != 0 && value < minimum))
        minimum = value;
}

void DefaultPollPause(void*)
{
    Thread::Sleep(0.001);
}
} // namespace

DataDispatcher::DataDispatcher(AnalyticsTimeSource& timeSource) : m_TimeSource(timeSource), m_Downloader(this)
{
    m_ReadContainer.SetTimeSource(&timeSource);
}

DataDispatcher::~DataDispatcher()
{
    m_Client.Cleanup();
}

bool DataDispatcher::Initialize(const std::string& archiveFolder, char* buffer, size_t bufferSize, CloudJobQueue* queue)
{
    if (m_State.load() != kStateStopped)
        return false;
    m_Buffer = buffer;
    m_BufferSize = bufferSize;
    m_Queue = queue;
    m_Stats = Statistics();
    m_ScanState = kNotScanned;
    m_StepValue.store(kStepIdle);
    m_Result.store(kResultNone);
    m_Request = Request();
    m_Reader = nullptr;
    m_ReadContainer.Reset();
    m_Listing.clear();
    m_ListingPosition = 0;
    m_ReadyQueue.clear();
    m_LiveContainer.clear();
    m_RetryIndex.store(0);
    m_Wait.store(0);
    m_BackToBack = 0;
    m_AskedAtStop = false;
    m_LastSessionSeen = 0;
    m_LastSessionDispatched = 0;
    m_PendingExpired = 0;
    m_ArchiveFolder = archiveFolder;
    m_ReadContainer.SetFolder(archiveFolder);
    m_Client.SetDownloader(&m_Downloader);
    m_State.store(kStateReady);
    return true;
}

bool DataDispatcher::Begin(const DispatcherConfig* config, const std::vector<std::pair<std::string, std::string>>& extraHeaders)
{
    const State state = m_State.load();
    if (state == kStateStopped)
        return false;
    if (state == kStateRunning)
        return true;
    {
        std::lock_guard<std::mutex> lock(m_ConfigMutex);
        m_SharedConfig = config;
        m_SharedCopyValid = config != nullptr;
        if (config != nullptr)
            m_SharedCopy = *config;
        m_PendingHeaders.insert(m_PendingHeaders.end(), extraHeaders.begin(), extraHeaders.end());
    }
    m_State.store(kStateRunning);
    ScheduleStep();
    return true;
}

bool DataDispatcher::End()
{
    State expected = kStateRunning;
    if (!m_State.compare_exchange_strong(expected, kStateReady))
        return false;
    ScheduleStep();
    return true;
}

bool DataDispatcher::Shutdown()
{
    if (m_State.exchange(kStateStopped) == kStateStopped)
        return false;
    ScheduleStep();
    uint32_t pollStart = m_TimeSource.GetNowSeconds();
    while (m_StepValue.load() != kStepStopped)
    {
        if (m_Queue == nullptr || !m_Queue->Exists())
            break;
        if (m_StepValue.load() == kStepSending && static_cast<int32_t>(m_TimeSource.GetNowSeconds() - pollStart) > static_cast<int32_t>(kAbortTimeoutSeconds))
        {
            // The client belongs to the worker, so the abort runs there; a hung request
            // leaves the worker idle.
            m_Queue->Schedule(&DataDispatcher::AbortJob, this);
            pollStart = m_TimeSource.GetNowSeconds();
        }
        if (!m_Queue->HasWorker())
            m_Queue->RunPendingJobs();
        if (m_StepValue.load() == kStepStopped)
            break;
        (m_PollPause != nullptr ? m_PollPause : &DefaultPollPause)(m_PollPauseData);
    }
    return true;
}

void DataDispatcher::StartWait(uint32_t seconds)
{
    m_Wait.store((static_cast<uint64_t>(m_TimeSource.GetNowSeconds()) << 32) | seconds);
}

void DataDispatcher::ResetRetrySchedule()
{
    m_RetryIndex.store(0);
    if (GetWaitLength() == 0)
        return;
    uint32_t seconds = kDefaultWaitSeconds;
    {
        std::lock_guard<std::mutex> lock(m_ConfigMutex);
        if (m_SharedConfig != nullptr && !m_SharedConfig->retrySchedule.empty() && m_SharedConfig->retrySchedule[0] > 0)
            seconds = static_cast<uint32_t>(m_SharedConfig->retrySchedule[0]);
    }
    StartWait(seconds);
}

void DataDispatcher::CheckRetryTimer()
{
    const uint64_t wait = m_Wait.load();
    const uint32_t length = static_cast<uint32_t>(wait);
    if (length == 0 || m_State.load() != kStateRunning)
        return;
    const uint32_t start = static_cast<uint32_t>(wait >> 32);
    if (static_cast<int32_t>(m_TimeSource.GetNowSeconds() - start) < static_cast<int32_t>(length))
        return;
    uint64_t expected = wait;
    if (m_Wait.compare_exchange_strong(expected, 0))
        ScheduleStep();
}

void DataDispatcher::ScheduleStep()
{
    if (m_Queue != nullptr)
        m_Queue->Schedule(&DataDispatcher::StepJob, this);
}

void DataDispatcher::StepJob(void* dispatcher)
{
    static_cast<DataDispatcher*>(dispatcher)->RunStep();
}

void DataDispatcher::AbortJob(void* dispatcher)
{
    DataDispatcher* self = static_cast<DataDispatcher*>(dispatcher);
    if (self->m_StepValue.load() == kStepSending)
        self->m_Client.Abort();
}

void DataDispatcher::TakeConfig()
{
    std::vector<std::pair<std::string, std::string>> headers;
    {
        std::lock_guard<std::mutex> lock(m_ConfigMutex);
        if (m_SharedCopyValid)
        {
            m_Config = m_SharedCopy;
            m_HasConfig = true;
        }
        headers.swap(m_PendingHeaders);
    }
    for (const auto& [name, value] : headers)
        m_Client.SetRequestHeader(name, value);
}

void DataDispatcher::RunStep()
{
    TakeConfig();
    const State state = m_State.load();
    Step step = m_StepValue.load();
    switch (step)
    {
    case kStepWaiting:
        if (state == kStateStopped && m_ScanState != kScanned)
            step = kStepFinished;
        else if (GetWaitLength() != 0 && state == kStateRunning)
        {
        }
        else
            step = static_cast<Step>(RetryAfterWait());
        break;
    case kStepSending:
        switch (m_Result.load())
        {
        case kResultRetry:
            if (state == kStateStopped)
                step = kStepFinished;
            else if (state == kStateRunning)
            {
                StartRetryWait();
                step = kStepWaiting;
            }
            break;
        case kResultDone:
            AccountSuccess();
            if (state == kStateStopped && m_ScanState != kScanned)
                step = kStepFinished;
            else
                step = static_cast<Step>(BuildAndSend(0));
            break;
        default:
            break;
        }
        break;
    case kStepIdle:
        step = static_cast<Step>(BuildAndSend(0));
        break;
    default:
        break;
    }
    m_StepValue.store(step);

    if (m_State.load() == kStateStopped && (step == kStepIdle || step == kStepFinished))
    {
        int answer = 0;
        if (m_ScanState != kNotScanned && m_Listener != nullptr && !m_AskedAtStop)
            answer = m_Listener->OnDispatcherStopping();
        m_AskedAtStop = true;
        if (answer == 1 && step != kStepFinished)
            return;
        m_Client.Abort();
        m_StepValue.store(kStepStopped);
    }
}

int32_t DataDispatcher::BuildAndSend(uint32_t expired)
{
    if (!m_HasConfig)
        return kStepIdle;
    m_Request = Request();
    m_Request.expiredCount = expired;
    m_Request.failedLoadCount = 0;
    BuildRequest();
    m_PendingExpired += m_Request.expiredCount;
    m_Stats.expiredContainers += m_Request.expiredCount;
    m_Stats.badContainers += m_Request.failedLoadCount;
    m_Stats.badEvents += m_Request.invalidCount;
    if (m_Request.eventCount == 0)
    {
        m_BackToBack = 0;
        return kStepIdle;
    }
    MakeBody();
    m_Stats.events += m_Request.eventCount;
    ++m_BackToBack;
    SetRequestHeaders();
    m_PendingExpired = 0;
    if (m_State.load() != kStateStopped && m_Config.maxContinuousRequest != 0 && m_Config.maxContinuousRequestTimeoutInSec != 0 && m_BackToBack > m_Config.maxContinuousRequest)
    {
        ++m_Stats.continuousLimitReached;
        m_BackToBack = 1;
        StartWait(m_Config.maxContinuousRequestTimeoutInSec);
        return kStepWaiting;
    }
    SendAttempt();
    return kStepSending;
}

void DataDispatcher::BuildRequest()
{
    uint32_t eventBudget = m_Config.maxNumInGroup != 0 ? m_Config.maxNumInGroup : 1;
    const uint64_t byteBudget = static_cast<uint64_t>(m_Config.maxKilobytesInGroup) * 1024u;
    uint64_t bytes = 0;
    int32_t stop = kResultNone;
    while (stop == kResultNone)
    {
        if (m_Reader == nullptr)
            m_Reader = NextContainer();
        if (eventBudget == 0 || m_Request.format == 3 || (byteBudget != 0 && bytes >= byteBudget) || m_Reader == nullptr)
            break;
        EventContainer& reader = *m_Reader;
        const uint32_t sessionValue = EventContainer::ParseSessionValue(reader.GetName());
        if (sessionValue != m_LastSessionSeen)
        {
            m_LastSessionSeen = sessionValue;
            ++m_Stats.sessions;
        }
        if (m_Request.eventCount != 0 && sessionValue != m_Request.sessionValue)
            break;
        if (m_Request.eventCount == 0)
        {
            m_Request.sessionValue = sessionValue;
            m_Request.groupHeader = reader.GetGroupHeader();
        }
        else if (reader.GetGroupHeader() != m_Request.groupHeader)
            break;
        if (m_Request.sessionHeader.empty())
            m_Request.sessionHeader = reader.GetSessionHeader();
        const std::string& group = m_Request.groupHeader;
        if (group.empty())
        {
            m_Request.format = m_Config.format;
            m_Request.url.clear();
        }
        else
        {
            m_Request.format = FormatOfGroupHeader(group, m_Config.format);
            // A URL read back from the archive is used only when it is https to one of the
            // configured hosts; otherwise the configured URL of the format is.
            const size_t bar = group.find('|');
            if (bar != std::string::npos && bar + 1 < group.size())
            {
                const std::string url = group.substr(bar + 1);
                const std::string host = HttpsHostOf(url);
                if (!host.empty() && (host == HttpsHostOf(m_Config.format1Url) || host == HttpsHostOf(m_Config.format2Url)))
                    m_Request.url = url;
            }
        }

        const size_t count = reader.GetEventCount();
        const size_t start = static_cast<size_t>(std::min<uint64_t>(count, reader.GetProgress()));
        const size_t take = std::min<size_t>(eventBudget, count - start);
        uint32_t appended = 0;
        uint32_t skipped = 0;
        uint64_t appendedBytes = 0;
        if (m_Request.format == 3)
        {
            if (take > 0)
            {
                m_Request.events = reader.GetEvents()[start];
                appended = 1;
                appendedBytes = m_Request.events.size();
            }
        }
        else
            AppendEvents(reader, start, take, byteBudget, appendedBytes, appended, skipped);
        m_Request.eventCount += appended;
        m_Request.invalidCount += skipped;
        m_Request.containerName = reader.GetName();
        if (start + appended + skipped < count)
        {
            reader.SetInUse(true);
            reader.SetKept(true);
            reader.SetProgress(start + appended + skipped);
            if (appended == 0 && skipped == 0)
                stop = kResultBuildFull;
        }
        else
        {
            m_Request.consumed.push_back(reader.GetName());
            reader.Reset();
            m_Reader = nullptr;
            AdvancePosition();
        }
        eventBudget -= appended;
        bytes += appendedBytes;
    }
    if (m_Request.url.empty())
        m_Request.url = m_Request.format == 1 ? m_Config.format1Url : m_Config.format2Url;
}

void DataDispatcher::AppendEvents(const EventContainer& reader, size_t start, size_t take, uint64_t byteBudget, uint64_t& bytes, uint32_t& appended, uint32_t& skipped)
{
    const uint64_t alreadyInRequest = m_Request.events.size();
    const bool limited = byteBudget != 0;
    const uint64_t remaining = limited && byteBudget > alreadyInRequest ? byteBudget - alreadyInRequest : 0;
    const std::vector<std::string>& events = reader.GetEvents();
    for (size_t i = start; i < start + take && i < events.size(); ++i)
    {
        const std::string& event = events[i];
        if (!IsJsonObjectText(event))
        {
            ++skipped;
            continue;
        }
        const bool somethingBefore = m_Request.eventCount != 0 || appended != 0;
        if (somethingBefore && limited && bytes + event.size() >= remaining)
            break;
        if (m_Request.format == 1)
        {
            if (somethingBefore)
            {
                m_Request.events += ',';
                ++bytes;
            }
            m_Request.events += event;
        }
        else
        {
            m_Request.events += event;
            m_Request.events += '\n';
            ++bytes;
        }
        bytes += event.size();
        ++appended;
    }
}

void DataDispatcher::MakeBody()
{
    std::string& body = m_Request.body;
    body.clear();
    const std::string& header = m_Request.sessionHeader;
    switch (m_Request.format)
    {
    case 1:
        body.reserve(header.size() + m_Request.events.size() + m_Config.headerKey.size() + m_Config.eventsKey.size() + 12);
        body += '{';
        if (!header.empty())
            body += "\"" + m_Config.headerKey + "\":" + header;
        if (!header.empty() && m_Request.eventCount != 0)
            body += ',';
        // The events as an array, so that two or more of them make valid JSON.
        if (m_Request.eventCount != 0)
            body += "\"" + m_Config.eventsKey + "\":[" + m_Request.events + "]";
        body += '}';
        break;
    case 3:
        body = m_Request.events;
        break;
    default:
        body.reserve(header.size() + m_Request.events.size() + m_Config.commonKey.size() + 8);
        if (!header.empty())
            body += "{\"" + m_Config.commonKey + "\":" + header + "}\n";
        body += m_Request.events;
        break;
    }
}

void DataDispatcher::SetRequestHeaders()
{
    m_Client.SetUrl(m_Request.url);
    m_Client.SetRequestHeader("Accept", "*/*");
    m_Client.SetRequestHeader("Content-Type", "application/json");
    m_Client.SetRequestHeader("event_count", DecimalText(m_Request.eventCount));
    m_Client.SetPostData(m_Request.body.data(), m_Request.body.size());
    m_Client.SetRequestHeader("data_block_id", DataBlockId(m_Request.body));
    m_Client.SetRequestHeader("expired_session_dropped", DecimalText(m_PendingExpired));
}

void DataDispatcher::SendAttempt()
{
    ++m_Request.attempts;
    m_Client.SetRequestHeader("data_retry_count", DecimalText(m_Request.attempts));
    m_Client.SetRequestHeader("continuous_request", DecimalText(m_BackToBack));
    m_Client.SetRequestHeader("request_ts", DecimalText(m_TimeSource.GetCurrentTimeMs()));
    m_RequestStartMs.store(m_TimeSource.GetNowMilliseconds());
    m_Stats.maxContinuousRequest = std::max<uint64_t>(m_Stats.maxContinuousRequest, m_BackToBack);
    if (m_Listener != nullptr)
        m_Listener->OnBeforeSend(m_Request.body, m_Request.url, m_Request.attempts);
    m_Result.store(kResultNone);
    if (m_Client.Post())
    {
        // No request could be made or started, so no answer will come: the attempt
        // counts as failed and waits like one.
        m_Result.store(kResultRetry);
        ScheduleStep();
    }
}

void DataDispatcher::OnDownloadDone(RestDownloader& downloader)
{
    const int32_t status = m_Client.GetResponseCode();
    const uint64_t now = m_TimeSource.GetNowMilliseconds();
    const uint64_t start = m_RequestStartMs.load();
    const uint32_t elapsed = static_cast<uint32_t>(now > start ? now - start : 0);
    {
        std::lock_guard<std::mutex> lock(m_ResponseMutex);
        m_LastResponse = status;
        ++m_Responses[status];
        uint32_t& longest = m_LongestResponse[status];
        if (elapsed > longest)
            longest = elapsed;
        uint32_t& shortest = m_ShortestResponse[status];
        if (shortest == 0 || (elapsed != 0 && elapsed < shortest))
            shortest = elapsed;
    }
    const bool done = (status >= 400 && status <= 499) || (status >= 1 && status <= 499 && !downloader.HasFailed());
    if (m_Listener != nullptr)
        m_Listener->OnResponse(m_Request.body, m_Request.url, m_Request.attempts, status);
    m_ResponseStatus.store(status);
    m_Result.store(done ? kResultDone : kResultRetry);
    ScheduleStep();
}

void DataDispatcher::AccountSuccess()
{
    const int32_t status = m_ResponseStatus.load();
    if (status >= 200 && status <= 299)
    {
        const uint64_t bytes = m_Request.body.size();
        m_Stats.dispatchedBytes += bytes;
        KeepMinimum(m_Stats.minDispatchedBytes, bytes);
        m_Stats.maxDispatchedBytes = std::max(m_Stats.maxDispatchedBytes, bytes);
        m_Stats.dispatchedEvents += m_Request.eventCount;
        KeepMinimum(m_Stats.minDispatchedEvents, m_Request.eventCount);
        m_Stats.maxDispatchedEvents = std::max<uint64_t>(m_Stats.maxDispatchedEvents, m_Request.eventCount);
        m_Stats.dispatchedContainers += m_Request.consumed.size();
        if (m_Request.sessionValue != m_LastSessionDispatched)
        {
            m_LastSessionDispatched = m_Request.sessionValue;
            ++m_Stats.dispatchedSessions;
        }
    }
    else
    {
        // Refused by the service (a 4xx): the data is deleted like delivered data, but
        // counted as dropped.
        m_Stats.droppedContainers += m_Request.consumed.size();
    }
    m_Stats.droppedBadEvents += m_Request.invalidCount;
    m_Stats.maxRetries = std::max<uint64_t>(m_Stats.maxRetries, m_Request.attempts);
    if (m_Reader != nullptr && m_Reader->GetProgress() != 0)
        m_Reader->WriteProgress();
    for (const std::string& name : m_Request.consumed)
        DeleteContainer(name);
    m_Request.consumed.clear();
    m_Wait.store(0);
    m_RetryIndex.store(0);
    m_Result.store(kResultNone);
}

void DataDispatcher::StartRetryWait()
{
    const std::vector<int32_t>& schedule = m_Config.retrySchedule;
    const uint32_t index = m_RetryIndex.load();
    uint32_t seconds = kDefaultWaitSeconds;
    if (index < schedule.size() && schedule[index] > 0)
        seconds = static_cast<uint32_t>(schedule[index]);
    if (index + 1 < schedule.size())
        m_RetryIndex.store(index + 1);
    StartWait(seconds);
}

bool DataDispatcher::IsExpired(uint32_t creationTime)
{
    const uint32_t now = m_TimeSource.GetWallSeconds();
    const uint32_t expiry = m_Config.archivedSessionExpiryTimeInSec;
    return creationTime >= 1 && creationTime <= now && expiry != 0 && now - creationTime >= expiry;
}

int32_t DataDispatcher::RetryAfterWait()
{
    const uint32_t creationTime = static_cast<uint32_t>(EventContainer::ParseId(m_Request.containerName) / 100000u);
    if (!IsExpired(creationTime))
    {
        SendAttempt();
        return kStepSending;
    }
    if (m_Reader != nullptr && m_Reader->IsKept())
    {
        m_Reader->Reset();
        m_Reader = nullptr;
    }
    uint32_t deleted = 0;
    for (const std::string& name : m_Request.consumed)
    {
        DeleteContainer(name);
        ++deleted;
    }
    m_Request.consumed.clear();
    return BuildAndSend(deleted);
}

void DataDispatcher::DeleteContainer(const std::string& name)
{
    // Only a plain child of the archive folder: a name never leads elsewhere.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || m_ArchiveFolder.empty())
        return;
    const std::string path = m_ArchiveFolder + "/" + name;
    CreateFileIfMissing(path + "/d");
    DeleteFileOrDirectory(path, true);
}

EventContainer* DataDispatcher::NextContainer()
{
    std::string name;
    while (NextName(name))
    {
        m_ReadContainer.Reset();
        const uint32_t creationTime = static_cast<uint32_t>(EventContainer::ParseId(name) / 100000u);
        if (IsExpired(creationTime))
            ++m_Request.expiredCount;
        else if (IsFileCreated(m_ArchiveFolder + "/" + name + "/d"))
            ++m_Stats.droppedContainers;
        else if (m_ReadContainer.Load(m_ArchiveFolder, name, m_Buffer, m_BufferSize))
            return &m_ReadContainer;
        else
            ++m_Request.failedLoadCount;
        m_ReadContainer.Reset();
        DeleteContainer(name);
        AdvancePosition();
    }
    return nullptr;
}

bool DataDispatcher::NextName(std::string& name)
{
    if (m_ScanState == kNotScanned)
    {
        m_ScanState = kScanning;
        std::set<core::string> paths;
        GetFolderContentsAtPath(m_ArchiveFolder, kFolderContentsAsReported, paths);
        std::vector<std::pair<uint64_t, std::string>> found;
        for (const core::string& path : paths)
        {
            const std::string text(path.c_str());
            const size_t slash = text.find_last_of('/');
            std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
            if (!last.empty())
                found.emplace_back(EventContainer::ParseId(last), std::move(last));
        }
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        m_Listing.clear();
        for (size_t i = 0; i < found.size(); ++i)
            if (i == 0 || found[i].first != found[i - 1].first)
                m_Listing.push_back(found[i].second);
        m_Stats.foundPastContainers += m_Listing.size();
        m_ListingPosition = 0;
    }
    if (m_ScanState == kScanning)
    {
        if (m_ListingPosition < m_Listing.size())
        {
            if (m_Listing[m_ListingPosition] != m_LiveContainer)
            {
                name = m_Listing[m_ListingPosition];
                return true;
            }
            // The live container is newer than every archived one.
        }
        m_Listing.clear();
        m_ListingPosition = 0;
        m_ScanState = kScanned;
    }
    if (!m_ReadyQueue.empty())
    {
        name = m_ReadyQueue.front();
        return true;
    }
    return false;
}

void DataDispatcher::AdvancePosition()
{
    if (m_ScanState == kScanned && !m_ReadyQueue.empty())
    {
        ++m_Stats.containers;
        m_ReadyQueue.erase(m_ReadyQueue.begin());
        return;
    }
    ++m_ListingPosition;
    ++m_Stats.containers;
    if (m_ListingPosition >= m_Listing.size())
    {
        m_Listing.clear();
        m_ListingPosition = 0;
    }
}

void DataDispatcher::OnContainerStarted(EventContainer& container)
{
    m_LiveContainer = container.GetName();
}

void DataDispatcher::OnContainerReady(EventContainer& container)
{
    if (m_Listener != nullptr)
        m_Listener->OnContainerReceived(container.GetSessionHeader(), container.GetEvents(), container.GetEventFlags());
    m_LiveContainer.clear();
    ++m_Stats.receivedRecentContainers;
    m_ReadyQueue.push_back(container.GetName());
    if (m_ScanState == kScanned && m_StepValue.load() == kStepIdle && m_ReadyQueue.size() == 1 && m_Reader == nullptr)
    {
        TakeConfig();
        m_Reader = &container;
        m_StepValue.store(static_cast<Step>(BuildAndSend(0)));
    }
}

void DataDispatcher::WriteStats(AnalyticsJsonWriter& writer)
{
    const Statistics& s = m_Stats;
    const std::pair<const char*, uint64_t> numbers[] = {
        {"found_past_containers", s.foundPastContainers},
        {"received_recent_containers", s.receivedRecentContainers},
        {"dispatched_bytes", s.dispatchedBytes},
        {"min_dispatched_bytes", s.minDispatchedBytes},
        {"max_dispatched_bytes", s.maxDispatchedBytes},
        {"dispatched_events", s.dispatchedEvents},
        {"min_dispatched_events", s.minDispatchedEvents},
        {"max_dispatched_events", s.maxDispatchedEvents},
        {"dispatched_containers", s.dispatchedContainers},
        {"dispatched_sessions", s.dispatchedSessions},
        {"max_retries", s.maxRetries},
        {"sessions", s.sessions},
        {"containers", s.containers},
        {"events", s.events},
        {"bad_containers", s.badContainers},
        {"expired_containers", s.expiredContainers},
        {"bad_events", s.badEvents},
        {"dropped_bad_events", s.droppedBadEvents},
        {"dropped_containers", s.droppedContainers},
        {"max_continuous_request", s.maxContinuousRequest},
        {"continuous_limit_reached", s.continuousLimitReached},
    };
    for (const auto& [key, value] : numbers)
    {
        writer.Key(key);
        writer.Uint64(value);
    }
    std::lock_guard<std::mutex> lock(m_ResponseMutex);
    const std::pair<const char*, const std::map<int32_t, uint32_t>*> maps[] = {
        {"response", &m_Responses},
        {"min_response_in_ms", &m_ShortestResponse},
        {"max_response_in_ms", &m_LongestResponse},
    };
    for (const auto& [key, map] : maps)
    {
        writer.Key(key);
        writer.StartObject();
        for (const auto& [status, value] : *map)
        {
            writer.Key(std::to_string(status).c_str());
            writer.Uint(value);
        }
        writer.EndObject();
    }
    writer.Key("last_response");
    writer.Int(m_LastResponse);
}
} // namespace NuvroEngine::Analytics
