#include "Modules/Audio/AudioWebStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "Modules/WebStream/IWWWStream.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr char kWebStreamNamePrefix[] = "webstream:";
constexpr double kWebStreamOpenTimeout = 5.0;

// One per open kit file: the stream (with a reference of its own), the read position and
// the file size.
struct WebStreamFile
{
    IWWWStream* stream;
    uint32_t position;
    uint32_t size;
};

struct WebStreamTable
{
    std::mutex mutex;
    std::map<uint64_t, IWWWStream*> streams;
    uint64_t nextHandle = 1;
};

WebStreamTable& GetWebStreamTable()
{
    static WebStreamTable table;
    return table;
}

// The handle number of a name "webstream:N" with N decimal digits only; 0 for anything else.
uint64_t ParseWebStreamName(const char* name)
{
    if (name == nullptr || std::strncmp(name, kWebStreamNamePrefix, sizeof(kWebStreamNamePrefix) - 1) != 0)
        return 0;
    const char* digits = name + sizeof(kWebStreamNamePrefix) - 1;
    if (*digits == '\0')
        return 0;
    uint64_t handle = 0;
    for (const char* c = digits; *c != '\0'; ++c)
    {
        if (*c < '0' || *c > '9' || handle > (UINT64_MAX - 9) / 10)
            return 0;
        handle = handle * 10 + static_cast<uint64_t>(*c - '0');
    }
    return handle;
}

// The registered stream with a reference added for the caller, or null.
IWWWStream* AcquireWebStream(const char* name)
{
    uint64_t handle = ParseWebStreamName(name);
    if (handle == 0)
        return nullptr;
    WebStreamTable& table = GetWebStreamTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.streams.find(handle);
    if (found == table.streams.end())
        return nullptr;
    found->second->AddRef();
    return found->second;
}

double TimeManagerRealtime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

void SleepOneMillisecond()
{
    Thread::Sleep(0.001);
}

std::atomic<AudioWebStream::RealtimeHook> g_WebStreamRealtime{TimeManagerRealtime};
std::atomic<AudioWebStream::PauseHook> g_WebStreamPause{SleepOneMillisecond};

bool HasSizeUnderLock(IWWWStream& stream)
{
    WWWStreamDataLock lock(stream);
    return stream.HasTotalSize();
}

char LowerASCII(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

namespace AudioWebStream
{
std::string Register(IWWWStream* stream)
{
    if (stream == nullptr)
        return std::string();
    WebStreamTable& table = GetWebStreamTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    uint64_t handle = table.nextHandle++;
    stream->AddRef();
    table.streams[handle] = stream;
    return std::string(kWebStreamNamePrefix) + std::to_string(handle);
}

void Unregister(const std::string& name)
{
    IWWWStream* stream = nullptr;
    {
        WebStreamTable& table = GetWebStreamTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto found = table.streams.find(ParseWebStreamName(name.c_str()));
        if (found == table.streams.end())
            return;
        stream = found->second;
        table.streams.erase(found);
    }
    stream->Release();
}

FMOD::RESULT Open(const char* name, unsigned* fileSize, void** handle, void** userData)
{
    IWWWStream* stream = AcquireWebStream(name);
    if (stream == nullptr)
    {
        ErrorString(FormatString("Error obtaining IWWWStream from formatted string: %s", name != nullptr ? name : "").c_str());
        return FMOD::ERR_INVALID_PARAM;
    }
    if (stream->HasError())
    {
        stream->Release();
        return FMOD::ERR_FILE_EOF;
    }
    RealtimeHook realtime = g_WebStreamRealtime.load();
    PauseHook pause = g_WebStreamPause.load();
    const double start = realtime();
    while (!HasSizeUnderLock(*stream))
    {
        pause();
        if (stream->HasError())
        {
            stream->Release();
            return FMOD::ERR_FILE_EOF;
        }
        if (realtime() - start > kWebStreamOpenTimeout)
        {
            WarningString(FormatString("Playback of audio clip not yet possible; headers are %sdone, %d/? (%.2f%%) bytes downloaded but size is "
                                       "still not known",
                                       stream->AreHeadersDone() ? "" : "not ", static_cast<int>(stream->GetDownloadedBytes()),
                                       static_cast<double>(stream->GetProgress()) * 100.0)
                              .c_str());
            stream->Release();
            return FMOD::ERR_HTTP_TIMEOUT;
        }
    }
    uint32_t size = 0;
    {
        WWWStreamDataLock lock(*stream);
        size = stream->GetTotalSize();
    }
    *fileSize = size;
    *handle = new WebStreamFile{stream, 0, size};
    *userData = stream;
    return FMOD::OK;
}

FMOD::RESULT Close(void* handle)
{
    if (handle == nullptr)
        return FMOD::ERR_INVALID_PARAM;
    WebStreamFile* file = static_cast<WebStreamFile*>(handle);
    file->stream->Release();
    delete file;
    return FMOD::OK;
}

FMOD::RESULT Read(void* handle, void* buffer, unsigned byteCount, unsigned* bytesRead)
{
    if (handle == nullptr)
        return FMOD::ERR_INVALID_PARAM;
    WebStreamFile* file = static_cast<WebStreamFile*>(handle);
    if (file->position >= file->size)
        return FMOD::ERR_FILE_EOF;
    WWWStreamDataLock lock(*file->stream);
    // Nothing past the read position has arrived yet: not ready, or the end when the
    // download failed.
    uint32_t downloaded = file->stream->GetDownloadedBytes();
    if (downloaded <= file->position)
        return file->stream->HasError() ? FMOD::ERR_FILE_EOF : FMOD::ERR_NOTREADY;
    uint32_t count = std::min<uint32_t>(downloaded - file->position, byteCount);
    if (count != 0)
        std::memcpy(buffer, lock.Data() + file->position, count);
    file->position += count;
    *bytesRead = count;
    return FMOD::OK;
}

FMOD::RESULT Seek(void* handle, unsigned position)
{
    if (handle == nullptr)
        return FMOD::ERR_INVALID_PARAM;
    WebStreamFile* file = static_cast<WebStreamFile*>(handle);
    WWWStreamDataLock lock(*file->stream);
    uint32_t downloaded = file->stream->GetDownloadedBytes();
    if (downloaded != file->stream->GetTotalSize())
        return FMOD::ERR_FILE_COULDNOTSEEK;
    if (position > downloaded)
        return FMOD::ERR_FILE_EOF;
    file->position = position;
    return FMOD::OK;
}

void SetWaitHooks(RealtimeHook realtime, PauseHook pause)
{
    g_WebStreamRealtime.store(realtime != nullptr ? realtime : TimeManagerRealtime);
    g_WebStreamPause.store(pause != nullptr ? pause : SleepOneMillisecond);
}
} // namespace AudioWebStream

int GetAudioTypeFromURL(const char* url)
{
    if (url == nullptr)
        return kWebSoundTypeUnknown;
    const char* lastSlash = std::strrchr(url, '/');
    const char* component = lastSlash != nullptr ? lastSlash + 1 : url;
    const char* dot = std::strrchr(component, '.');
    if (dot == nullptr)
        return kWebSoundTypeUnknown;
    std::string extension;
    for (const char* c = dot + 1; *c != '\0'; ++c)
        extension += LowerASCII(*c);
    static const struct
    {
        const char* extension;
        int type;
    } kTypes[] = {{"ogg", kWebSoundTypeOGGVorbis}, {"mp2", kWebSoundTypeMPEG}, {"mp3", kWebSoundTypeMPEG}, {"wav", kWebSoundTypeWAV},
                  {"it", kWebSoundTypeIT},         {"xm", kWebSoundTypeXM},    {"s3m", kWebSoundTypeS3M},  {"mod", kWebSoundTypeMOD}};
    for (const auto& entry : kTypes)
    {
        if (extension == entry.extension)
            return entry.type;
    }
    return kWebSoundTypeUnknown;
}

std::string URLWithoutUserInfo(const char* url)
{
    if (url == nullptr)
        return std::string();
    std::string text(url);
    size_t scheme = text.find("://");
    if (scheme == std::string::npos)
        return text;
    size_t authority = scheme + 3;
    size_t authorityEnd = text.find_first_of("/?#", authority);
    if (authorityEnd == std::string::npos)
        authorityEnd = text.size();
    size_t at = text.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string::npos || at < authority)
        return text;
    text.erase(authority, at + 1 - authority);
    return text;
}

int ResolveWebStreamSoundType(const char* url, int soundType, bool streamed, int instanceID)
{
    int type = soundType != 0 ? soundType : GetAudioTypeFromURL(url);
    if (type == kWebSoundTypeUnknown)
    {
        ErrorStringObject(FormatString("Unable to determine the audio type from the URL (%s). Please specify the type.",
                                       URLWithoutUserInfo(url).c_str())
                              .c_str(),
                          instanceID);
        return kWebSoundTypeUnknown;
    }
    bool tracker = type == kWebSoundTypeIT || type == kWebSoundTypeMOD || type == kWebSoundTypeS3M || type == kWebSoundTypeXM;
    if (streamed && tracker)
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.",
                          instanceID);
        return kWebSoundTypeUnknown;
    }
    return type;
}
