#include "Modules/NuvroAnalytics/DispatcherService.h"

#include <cstdio>
#include <cstring>

#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "Modules/NuvroAnalytics/EventContainer.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/File/FileUtilities.h"

namespace NuvroEngine::Analytics
{
namespace
{
// A download lands here first and replaces the target only when it succeeded.
const char kPartialSuffix[] = ".part";

bool MovePath(const std::string& from, const std::string& to)
{
    FileEntry source(PathToAbsolutePath(from).c_str());
    FileEntry target(PathToAbsolutePath(to).c_str());
    if (source.handler == nullptr)
        return false;
    if (target.Exists() && !target.Delete(false))
        return false;
    return source.handler->Move(source, target);
}

struct ReadFileRecord
{
    DispatcherService* service;
    std::string name;
    std::atomic<int32_t> references{1};

    void Release()
    {
        if (references.fetch_sub(1) == 1)
            delete this;
    }
};

bool IsPlainFolderName(const std::string& name)
{
    return name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}
} // namespace

DispatcherService::DispatcherService(AnalyticsTimeSource& timeSource, uint32_t workerCount)
    : m_TimeSource(timeSource), m_Queue(workerCount), m_Producer(timeSource), m_Dispatcher(timeSource)
{
}

DispatcherService::~DispatcherService()
{
    Stop();
}

void DispatcherService::SetServiceKind(int32_t kind)
{
    static const char* const kNames[] = {"UnknownType", "Analytics", "Editor"};
    m_ServiceKind = kind;
    m_ServiceName = kind >= 0 && kind <= 2 ? kNames[kind] : kNames[0];
}

void DispatcherService::SetDataPaths(const std::string& persistentPath, const std::string& temporaryCachePath)
{
    m_HasDataPaths = true;
    m_PersistentPath = persistentPath;
    m_TemporaryCachePath = temporaryCachePath;
}

bool DispatcherService::Start(const std::string& projectIdentifier, uint32_t flags)
{
    if (m_Started.load() || !IsPlainFolderName(projectIdentifier))
        return false;
    m_ProjectIdentifier = projectIdentifier;
    std::string basePath = m_HasDataPaths ? m_PersistentPath : std::string(GetPersistentDataPath().c_str());
    if (basePath.empty())
        basePath = m_HasDataPaths ? m_TemporaryCachePath : std::string(GetTemporaryCachePath().c_str());
    m_BaseFolder = basePath + "/Nuvro/" + projectIdentifier + "/" + m_ServiceName;
    if ((flags & kClearBase) != 0)
        DeleteFileOrDirectory(m_BaseFolder, true);
    m_ArchiveFolder = m_BaseFolder + "/ArchivedEvents";
    if ((flags & kClearArchive) != 0)
        DeleteFileOrDirectory(m_ArchiveFolder, true);
    if (!IsDirectoryCreated(m_ArchiveFolder))
        CreateDirectoryRecursive(m_ArchiveFolder);
    m_Queue.Create();
    m_ReadBuffer.reset(new char[kReadBufferSize]);
    m_Producer.Initialize(m_ArchiveFolder, &m_Queue);
    m_Dispatcher.Initialize(m_ArchiveFolder, m_ReadBuffer.get(), kReadBufferSize, &m_Queue);
    m_Producer.SetListener(&m_Dispatcher);
    m_Dispatcher.SetListener(this);
    m_Listener.Open();
    m_Started.store(true);
    return true;
}

bool DispatcherService::Stop()
{
    if (!m_Started.exchange(false))
        return false;
    m_Producer.Shutdown();
    m_Dispatcher.Shutdown();
    m_Queue.Destroy();
    m_ReadBuffer.reset();
    AbandonDownload();
    // A completion that got past the started check before is still calling the listener.
    m_Listener.Close();
    return true;
}

void DispatcherService::AbandonDownload()
{
    WebFileDownloader* download = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_DownloadMutex);
        download = m_Download.release();
    }
    if (download == nullptr)
        return;
    download->GetClient().Abort();
    // A completion already under way on the web request's thread may still be inside
    // the downloader: it is freed with the service.
    m_AbandonedDownloads.emplace_back(download);
}

void DispatcherService::Update()
{
    if (!m_Started.load())
        return;
    m_Producer.CheckFlushTimer();
    m_Dispatcher.CheckRetryTimer();
}

bool DispatcherService::BeginProducing(const std::string& sessionHeader, int32_t maxNumInQueue, int32_t maxTimeoutInSec)
{
    return m_Producer.Begin(sessionHeader, maxNumInQueue, maxTimeoutInSec);
}

bool DispatcherService::PauseProducing()
{
    return m_Producer.Pause();
}

bool DispatcherService::StopProducing()
{
    return m_Producer.Stop();
}

bool DispatcherService::QueueEvent(AnalyticsEventRecord* event)
{
    return m_Producer.QueueEvent(event);
}

bool DispatcherService::Flush()
{
    if (!m_Started.load() || m_Producer.GetState() == DataProducer::kStateStopped)
        return false;
    m_Producer.RequestFlush();
    return true;
}

bool DispatcherService::BeginDispatching(const DispatcherConfig& config, const DispatcherHeaders& extraHeaders)
{
    m_Config = config;
    return m_Dispatcher.Begin(&m_Config, extraHeaders);
}

bool DispatcherService::EndDispatching()
{
    return m_Dispatcher.End();
}

void DispatcherService::ResetRetrySchedule()
{
    m_Dispatcher.ResetRetrySchedule();
}

bool DispatcherService::DownloadFile(const std::string& name, const std::string& url, const DispatcherHeaders& headers, const std::string& body)
{
    if (!m_Started.load())
        return false;
    AbandonDownload();
    std::unique_ptr<WebFileDownloader> download(new WebFileDownloader(this));
    WebRequestRestClient& client = download->GetClient();
    client.SetUrl(url);
    client.SetDownloader(download.get());
    if (!download->SetTargetPath(PathOf(name) + kPartialSuffix))
        return false;
    for (const auto& [header, value] : headers)
        client.SetRequestHeader(header, value);
    download->SetBody(body);
    m_DownloadStartMs.store(m_TimeSource.GetNowMilliseconds());
    WebFileDownloader* started = download.get();
    {
        std::lock_guard<std::mutex> lock(m_DownloadMutex);
        m_DownloadName = name;
        m_Download = std::move(download);
    }
    // The completion may come on another thread as soon as the request starts; it
    // takes the mutex before it touches the download.
    std::lock_guard<std::mutex> lock(m_DownloadMutex);
    if (m_Download.get() != started)
        return true;
    if (!body.empty())
    {
        client.SetPostData(started->GetBody().data(), started->GetBody().size());
        client.Post();
    }
    else
        client.Get();
    return true;
}

void DispatcherService::OnDownloadDone(RestDownloader& downloader)
{
    std::string path;
    std::string etag;
    bool modified = true;
    int32_t status = 0;
    std::optional<DispatcherListenerSlot::Call> call;
    {
        std::lock_guard<std::mutex> lock(m_DownloadMutex);
        // An abandoned download is not reported.
        if (m_Download == nullptr || &downloader != m_Download.get() || !m_Started.load())
            return;
        WebFileDownloader& download = *m_Download;
        WebRequestRestClient& client = download.GetClient();
        const uint64_t now = m_TimeSource.GetNowMilliseconds();
        const uint64_t start = m_DownloadStartMs.load();
        m_ConfigTimeMs.store(now > start ? now - start : 0);
        status = client.GetResponseCode();
        m_ConfigResponse.store(status);
        if (std::optional<std::string> tag = client.GetResponseHeader("ETag"))
        {
            download.SetETag(*tag);
            if (std::optional<std::string> sent = client.GetRequestHeader("If-None-Match"))
                modified = *sent != *tag;
        }
        download.SetModified(modified);
        etag = download.GetETag();
        const std::string target = PathOf(m_DownloadName);
        const std::string& partial = download.GetPath();
        path = target;
        if (status >= 200 && status <= 299 && !downloader.HasFailed())
        {
            // Only a successful body replaces the cached file; one without a body
            // leaves it as it was.
            if (download.GetBytesWritten() != 0)
                MovePath(partial, target);
        }
        else if (status != 304 && download.GetBytesWritten() != 0)
            path = partial; // the error page, for the listener to read
        // Begun under the mutex: a Stop that takes it next waits for this call.
        call.emplace(m_Listener);
    }
    if (*call)
        (*call)->OnConfigDownloaded(path, etag, modified, status);
}

bool DispatcherService::WriteFile(const std::string& name, const void* data, uint64_t length)
{
    if (!m_Started.load())
        return false;
    RestFileDownloader writer;
    if (!writer.SetTargetPath(PathOf(name)))
        return false;
    if (length == 0)
    {
        // Nothing to receive: the file is emptied as a first byte would do.
        File file;
        return file.Open(PathOf(name), kFileOpenWrite);
    }
    return writer.OnData(data, length) == length;
}

bool DispatcherService::ReadFile(const std::string& name, std::string& text)
{
    text.clear();
    if (!m_Started.load())
        return false;
    return ReadContainerFile(PathOf(name), text);
}

bool DispatcherService::ReadFileAsync(const std::string& name)
{
    if (!m_Started.load())
        return false;
    ReadFileRecord* record = new ReadFileRecord{this, name};
    m_Queue.Schedule(&DispatcherService::ReadFileJob, record);
    return true;
}

void DispatcherService::ReadFileJob(void* data)
{
    ReadFileRecord* record = static_cast<ReadFileRecord*>(data);
    DispatcherService* service = record->service;
    if (service->m_Started.load())
    {
        std::string text;
        const bool success = service->ReadFile(record->name, text);
        if (DispatcherListenerSlot::Call call{service->m_Listener})
            call->OnConfigLoaded(record->name, text, success);
    }
    record->Release();
}

void DispatcherService::WriteStats(AnalyticsJsonWriter& writer)
{
    writer.Key("config_response");
    writer.Int(m_ConfigResponse.load());
    writer.Key("config_time_in_ms");
    writer.Uint64(m_ConfigTimeMs.load());
    m_Producer.WriteStats(writer);
    m_Dispatcher.WriteStats(writer);
}

int DispatcherService::OnDispatcherStopping()
{
    DispatcherListenerSlot::Call call(m_Listener);
    return call ? call->OnDispatcherStatsRequested() : 0;
}

void DispatcherService::OnBeforeSend(const std::string& body, const std::string& url, uint32_t attempt)
{
    if (DispatcherListenerSlot::Call call{m_Listener})
        call->OnBeforeSend(body, url, attempt);
}

void DispatcherService::OnResponse(const std::string& body, const std::string& url, uint32_t attempt, int32_t status)
{
    if (DispatcherListenerSlot::Call call{m_Listener})
        call->OnResponse(body, url, attempt, status);
}

void DispatcherService::OnContainerReceived(const std::string& sessionHeader, const std::vector<std::string>& events, std::vector<uint32_t> flags)
{
    if (DispatcherListenerSlot::Call call{m_Listener})
        call->OnContainerReceived(sessionHeader, events, std::move(flags));
}
} // namespace NuvroEngine::Analytics
