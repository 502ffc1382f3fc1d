#include "Modules/Video/VideoDataProvider.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Memory/MemoryLabels.h"

void ComputeVideoDataRange(uint64_t length, uint64_t offset, uint64_t size, uint64_t& outBase, uint64_t& outSize)
{
    outBase = std::min(offset, length);
    const uint64_t rest = length - outBase;
    outSize = size == 0 ? rest : std::min(size, rest);
}

bool IsVideoDataURL(const char* path)
{
    if (path == nullptr)
        return false;
    size_t letters = 0;
    while ((path[letters] >= 'a' && path[letters] <= 'z') || (path[letters] >= 'A' && path[letters] <= 'Z'))
        ++letters;
    return letters > 0 && std::strncmp(path + letters, "://", 3) == 0;
}

core::string VideoPathForLog(const char* path)
{
    if (path == nullptr)
        return core::string();
    if (!IsVideoDataURL(path))
        return core::string(path);
    std::string text(path);
    const size_t end = text.find_first_of("?#");
    if (end != std::string::npos)
        text.resize(end);
    const size_t authority = text.find("://") + 3;
    const size_t pathStart = text.find('/', authority);
    const size_t at = text.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= authority && (pathStart == std::string::npos || at < pathStart))
        text.erase(authority, at + 1 - authority);
    return core::string(text.c_str());
}

core::string ResolveVideoDataPath(const char* path)
{
    static const char kFilePrefix[] = "file://";
    if (std::strncmp(path, kFilePrefix, sizeof(kFilePrefix) - 1) == 0)
        return PathToAbsolutePath(path + sizeof(kFilePrefix) - 1);
    if (IsVideoDataURL(path))
        return core::string(path, kMemVideo);
    return PathToAbsolutePath(path);
}

VideoDataFileProvider::VideoDataFileProvider() : m_Path(kMemVideo) {}

VideoDataFileProvider::~VideoDataFileProvider()
{
    CloseFile();
}

void VideoDataFileProvider::CloseFile()
{
    if (m_File == nullptr)
        return;
    m_File->Close();
    delete m_File;
    m_File = nullptr;
}

bool VideoDataFileProvider::Init(const char* path, uint64_t offset, uint64_t size)
{
    CloseFile();
    m_Size = 0;
    m_BaseOffset = 0;
    m_File = new File();
    if (path == nullptr || !m_File->Open(path, kFileOpenRead))
    {
        // A provider that failed to open reads nothing.
        delete m_File;
        m_File = nullptr;
        return false;
    }
    ComputeVideoDataRange(m_File->GetFileLength(), offset, size, m_BaseOffset, m_Size);
    m_Path = path;
    Seek(0);
    return true;
}

uint64_t VideoDataFileProvider::Read(uint64_t length, void* buffer)
{
    if (m_File == nullptr)
        return 0;
    const uint64_t position = GetPosition();
    const uint64_t count = std::min(m_Size - std::min(position, m_Size), length);
    return m_File->Read(count, buffer);
}

uint64_t VideoDataFileProvider::ReadAt(uint64_t offset, uint64_t length, void* buffer)
{
    if (m_File == nullptr || offset >= m_Size)
        return 0;
    return m_File->ReadAt(m_BaseOffset + offset, std::min(m_Size - offset, length), buffer);
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    if (m_File == nullptr)
        return false;
    position = std::min(position, m_Size);
    m_File->ReadAt(m_BaseOffset + position, 0, nullptr);
    return true;
}

uint64_t VideoDataFileProvider::GetPosition() const
{
    if (m_File == nullptr)
        return 0;
    return m_File->GetPosition() - m_BaseOffset;
}

VideoDataMemProvider::VideoDataMemProvider() : m_Data(kMemVideo) {}

bool VideoDataMemProvider::Init(const char* path, uint64_t offset, uint64_t size)
{
    m_Data.clear_dealloc();
    m_Position = 0;
    File file;
    if (path == nullptr || !file.Open(path, kFileOpenRead))
        return false;
    uint64_t base = 0;
    uint64_t rangeSize = 0;
    ComputeVideoDataRange(file.GetFileLength(), offset, size, base, rangeSize);
    bool complete = true;
    if (rangeSize != 0)
    {
        m_Data.resize_uninitialized(static_cast<size_t>(rangeSize));
        if (file.ReadAt(base, rangeSize, m_Data.data()) != rangeSize)
        {
            m_Data.clear_dealloc();
            complete = false;
        }
    }
    file.Close();
    return complete;
}

uint64_t VideoDataMemProvider::ReadAt(uint64_t offset, uint64_t length, void* buffer)
{
    const uint64_t size = m_Data.size();
    if (offset >= size || length == 0)
        return 0;
    const uint64_t count = std::min(size - offset, length);
    std::memcpy(buffer, m_Data.data() + offset, static_cast<size_t>(count));
    return count;
}

uint64_t VideoDataMemProvider::Read(uint64_t length, void* buffer)
{
    const uint64_t count = ReadAt(m_Position, length, buffer);
    m_Position += count;
    return count;
}

bool VideoDataMemProvider::Seek(uint64_t position)
{
    m_Position = std::min<uint64_t>(m_Data.size(), position);
    return true;
}

namespace
{
constexpr uint64_t kDefaultWebWaitBudget = 30000;

void SleepBetweenLooks(void*)
{
    Thread::Sleep(0.001);
}

VideoDataWebProvider::WaitFunction s_WebWait = &SleepBetweenLooks;
void* s_WebWaitUserData = nullptr;
uint64_t s_WebWaitBudget = kDefaultWebWaitBudget;
} // namespace

void VideoDataWebProvider::SetWaitFunction(WaitFunction function, void* userData)
{
    s_WebWait = function != nullptr ? function : &SleepBetweenLooks;
    s_WebWaitUserData = userData;
}

void VideoDataWebProvider::SetWaitBudget(uint64_t waits)
{
    s_WebWaitBudget = waits;
}

void VideoDataWebProvider::ResetWaiting()
{
    SetWaitFunction(nullptr, nullptr);
    s_WebWaitBudget = kDefaultWebWaitBudget;
}

bool VideoDataWebProvider::Init(const char* url, uint64_t offset, uint64_t size)
{
    m_Data.clear_dealloc();
    m_Position = 0;
    if (url == nullptr)
        return false;
    NuvroWebRequest* request = NuvroWebRequest::Create();
    if (request == nullptr)
        return false;
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    if (handler == nullptr)
    {
        request->Release();
        return false;
    }
    request->SetDownloadHandler(handler);
    if (request->GetState() == NuvroWebRequest::kStateModifiable)
        request->SetUrl(url);
    request->Begin();
    uint64_t waits = 0;
    while (!request->IsDone() && waits < s_WebWaitBudget)
    {
        s_WebWait(s_WebWaitUserData);
        ++waits;
    }
    // Only a download that ended well is used: an aborted, failed or timed-out one would
    // leave a truncated range that the demuxer would take for the whole clip.
    if (!request->IsDone())
        request->Abort();
    else if (request->GetState() == NuvroWebRequest::kStateDone)
    {
        uint64_t base = 0;
        uint64_t rangeSize = 0;
        ComputeVideoDataRange(handler->GetDataSize(), offset, size, base, rangeSize);
        if (rangeSize != 0)
        {
            m_Data.resize_uninitialized(static_cast<size_t>(rangeSize));
            std::memcpy(m_Data.data(), handler->GetData() + base, static_cast<size_t>(rangeSize));
        }
    }
    handler->Release();
    request->Release();
    return !m_Data.empty();
}
