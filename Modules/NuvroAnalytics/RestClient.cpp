#include "Modules/NuvroAnalytics/RestClient.h"

#include <algorithm>
#include <cstring>

#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Runtime/File/PathNameUtility.h"

namespace NuvroEngine::Analytics
{
uint64_t RestDownloader::OnData(const void*, uint64_t length)
{
    return length;
}

void RestDownloader::OnComplete()
{
    m_Failed.store(false, std::memory_order_release);
    m_Done.store(true, std::memory_order_release);
    if (m_Listener != nullptr)
        m_Listener->OnDownloadDone(*this);
}

void RestDownloader::OnFailed()
{
    m_Failed.store(true, std::memory_order_release);
    m_Done.store(true, std::memory_order_release);
    if (m_Listener != nullptr)
        m_Listener->OnDownloadDone(*this);
}

void RestDownloader::Reset()
{
    m_Done.store(false, std::memory_order_release);
    m_Failed.store(false, std::memory_order_release);
}

RestFileDownloader::~RestFileDownloader()
{
    CloseTarget();
}

void RestFileDownloader::CloseTarget()
{
    if (m_FileOpen)
        m_File.Close();
    m_FileOpen = false;
}

bool RestFileDownloader::SetTargetPath(const std::string& path)
{
    CloseTarget();
    m_TargetPrepared = false;
    m_OpenFailed = false;
    m_BytesWritten = 0;
    m_TargetPath = path;
    const core::string parent = DeleteLastPathNameComponent(path);
    if (!parent.empty() && !IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
        return false;
    if (IsDirectoryCreated(path) || !CreateFileIfMissing(path))
        return false;
    m_TargetPrepared = true;
    return true;
}

uint64_t RestFileDownloader::OnData(const void* data, uint64_t length)
{
    if (m_OpenFailed || !m_TargetPrepared)
        return 0;
    if (!m_FileOpen)
    {
        // Opened at the first byte, so that a response without a body leaves the
        // earlier content as it was.
        SetFileFlags(m_TargetPath, 10, 10);
        if (!m_File.Open(m_TargetPath, kFileOpenWrite))
        {
            m_OpenFailed = true;
            return 0;
        }
        m_FileOpen = true;
    }
    if (!m_File.Write(length, data))
        return 0;
    m_BytesWritten += length;
    return length;
}

void RestFileDownloader::OnComplete()
{
    if (m_TargetPrepared)
        CloseTarget();
    RestDownloader::OnComplete();
}

void RestFileDownloader::OnFailed()
{
    if (m_TargetPrepared)
        CloseTarget();
    RestDownloader::OnFailed();
}

std::optional<std::string> RestClient::GetRequestHeader(const std::string& name)
{
    if (const char* value = GetRequestHeaders().Get(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

std::optional<std::string> RestClient::GetResponseHeader(const std::string& name)
{
    if (const char* value = GetResponseHeaders().Get(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

WebRequestRestClient::~WebRequestRestClient()
{
    Cleanup();
}

const WebRequestRestHeaderMap& WebRequestRestClient::GetResponseHeaders()
{
    std::lock_guard<std::mutex> lock(m_RequestMutex);
    // The downloader hears of the end before the request enters its final state.
    const bool ended = m_Request != nullptr && (m_Request->IsDone() || (m_Downloader != nullptr && m_Downloader->IsDone()));
    if (ended && m_ResponseHeaders.Count() == 0 && !m_Request->GetResponses().empty())
        for (const auto& [name, value] : m_Request->GetResponses().back().headers.Entries())
            m_ResponseHeaders.Set(name, value, false);
    return m_ResponseHeaders;
}

void WebRequestRestClient::SetRequestHeader(const std::string& name, const std::string& value)
{
    RestClient::SetRequestHeader(name, value);
    if (name == "Content-Type")
        m_ContentType = value;
}

void WebRequestRestClient::Cleanup()
{
    NuvroWebRequest* request = nullptr;
    WebRequestUploadHandler* upload = nullptr;
    WebRequestDownloadHandler* download = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_RequestMutex);
        request = m_Request;
        upload = m_UploadHandler;
        download = m_DownloadHandler;
        m_Request = nullptr;
        m_UploadHandler = nullptr;
        m_DownloadHandler = nullptr;
    }
    // Detached first, so that the abort of the last release reaches nobody.
    if (download != nullptr)
        download->Detach();
    if (request != nullptr)
        request->Release();
    if (upload != nullptr)
        upload->Release();
    if (download != nullptr)
        download->Release();
}

bool WebRequestRestClient::Prepare(int32_t method)
{
    Cleanup();
    NuvroWebRequest* request = NuvroWebRequest::Create();
    if (request == nullptr)
        return false;
    request->SetUrl(m_Url);
    WebRequestUploadHandler* upload = nullptr;
    WebRequestDownloadHandler* download = nullptr;
    if (m_PostData != nullptr && m_PostLength != 0)
    {
        upload = new WebRequestUploadHandler(m_PostData, m_PostLength);
        upload->SetContentType(m_ContentType);
        request->SetUploadHandler(upload);
    }
    if (m_Downloader != nullptr)
    {
        download = new WebRequestDownloadHandler(m_Downloader);
        request->SetDownloadHandler(download);
    }
    request->SetMethod(method);
    std::lock_guard<std::mutex> lock(m_RequestMutex);
    m_ResponseCode = 0;
    m_ResponseHeaders.Clear();
    m_Request = request;
    m_UploadHandler = upload;
    m_DownloadHandler = download;
    return true;
}

bool WebRequestRestClient::Send()
{
    // Only the client's own thread replaces the request, so it is read here unlocked.
    if (m_Request == nullptr)
        return true;
    for (const auto& [name, value] : m_RequestHeaders.Entries())
        m_Request->SetRequestHeader(name, value);
    return IsWebRequestError(m_Request->Begin());
}

bool WebRequestRestClient::Get()
{
    if (!Prepare(kWebMethodGet))
        return true;
    return Send();
}

bool WebRequestRestClient::Post()
{
    if (!Prepare(kWebMethodPost))
        return true;
    return Send();
}

bool WebRequestRestClient::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_RequestMutex);
    return m_Request != nullptr && m_Request->IsDone();
}

void WebRequestRestClient::Abort()
{
    NuvroWebRequest* running = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_RequestMutex);
        if (m_Request != nullptr && m_Request->GetState() == NuvroWebRequest::kStateInProgress)
        {
            running = m_Request;
            running->AddRef();
        }
    }
    // The abort tells the downloader at once, whose listener may read the client.
    if (running != nullptr)
    {
        running->Abort();
        running->Release();
    }
    Cleanup();
}

int32_t WebRequestRestClient::GetResponseCode()
{
    std::lock_guard<std::mutex> lock(m_RequestMutex);
    if (m_Request == nullptr)
        return 0;
    if (m_ResponseCode == 0)
        m_ResponseCode = static_cast<int32_t>(m_Request->GetResponseCode());
    return m_ResponseCode;
}

WebFileDownloader::~WebFileDownloader()
{
    m_Client.Cleanup();
}

bool WebFileDownloader::SetTargetPath(const std::string& path)
{
    m_Path = path;
    return RestFileDownloader::SetTargetPath(path);
}

uint64_t WebRequestDownloadHandler::ReceiveData(const void* data, uint64_t length)
{
    if (IsDetached())
        return 0;
    m_Received.fetch_add(length, std::memory_order_acq_rel);
    AddReceivedBytes(length);
    m_Downloader->OnData(data, length);
    // Whatever the downloader kept, the transfer goes on, so that it still completes.
    return length;
}

void WebRequestDownloadHandler::ReceiveContentLength(uint64_t length)
{
    if (IsDetached())
        return;
    m_Announced.store(length, std::memory_order_release);
    m_Downloader->OnContentLength(length);
}

void WebRequestDownloadHandler::CompleteContent()
{
    SetContentComplete();
    if (IsDetached() || !TakeEnd())
        return;
    m_Done.store(true, std::memory_order_release);
    m_Downloader->OnComplete();
}

void WebRequestDownloadHandler::OnAbort()
{
    DownloadHandler::OnAbort();
    if (IsDetached() || !TakeEnd())
        return;
    m_Downloader->OnFailed();
}

float WebRequestDownloadHandler::GetProgress() const
{
    if (m_Done.load(std::memory_order_acquire))
        return 1.0f;
    const uint64_t announced = m_Announced.load(std::memory_order_acquire);
    if (announced != 0)
        return static_cast<float>(static_cast<double>(GetReceived()) / static_cast<double>(announced));
    return 0.5f;
}

int64_t WebRequestUploadHandler::Read(void* destination, uint64_t elementSize, uint64_t count)
{
    if (GetData() == nullptr)
        return static_cast<int64_t>(0xFFFFFFFFu);
    return UploadHandlerRaw::Read(destination, elementSize, count);
}
} // namespace NuvroEngine::Analytics
