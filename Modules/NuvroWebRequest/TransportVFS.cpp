#include "Modules/NuvroWebRequest/TransportVFS.h"

#include <algorithm>
#include <cstring>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const char kFileScheme[] = "file://";
const size_t kFileSchemeLength = sizeof(kFileScheme) - 1;

bool StartsWithIgnoringCase(const char* text, const char* prefix)
{
    return StrNICmp(text, prefix, std::strlen(prefix)) == 0;
}

// "localhost" and "127.0.0.1" are both 9 characters long.
bool StartsWithLocalHost(const char* text)
{
    return StartsWithIgnoringCase(text, "localhost") || StartsWithIgnoringCase(text, "127.0.0.1");
}
} // namespace

bool IsLocalFileURL(const std::string& url)
{
    if (!StartsWithIgnoringCase(url.c_str(), kFileScheme))
        return false;
    const char* rest = url.c_str() + kFileSchemeLength;
    if (rest[0] == '/')
        return rest[1] != '/';
    return StartsWithLocalHost(rest);
}

std::string FileURLToPath(const std::string& url)
{
    if (!StartsWithIgnoringCase(url.c_str(), kFileScheme))
        return url;
    const char* rest = url.c_str() + kFileSchemeLength;
    if (StartsWithLocalHost(rest))
        rest += 9;
    return rest;
}

int32_t TransportVFS::Send(const WebRequestSendRecord& record)
{
    if (m_Aborted.load(std::memory_order_acquire))
        return kWebResultAborted;
    if (record.method != kWebMethodGet)
        return kWebResultInvalidMethod;
    FileAccessor file;
    if (!file.Open(FileURLToPath(record.url).c_str(), kFileOpenRead, 0))
    {
        m_ResponseCode = 404;
        return kWebResultHttpError;
    }
    m_ResponseCode = 200;
    const uint64_t size = file.Size();
    if (record.downloadHandler != nullptr)
        record.downloadHandler->ReceiveContentLength(size);
    uint64_t remaining = size;
    uint8_t buffer[kChunkSize];
    while (remaining > 0)
    {
        uint64_t read = 0;
        if (!file.Read(std::min(remaining, kChunkSize), buffer, &read) || read == 0)
            break;
        if (m_Aborted.load(std::memory_order_acquire))
        {
            file.Close();
            return kWebResultAborted;
        }
        // A handler that takes less than it is offered stops the transfer.
        if (record.downloadHandler != nullptr && record.downloadHandler->ReceiveData(buffer, read) < read)
            m_Aborted.store(true, std::memory_order_release);
        remaining -= std::min(read, remaining);
    }
    file.Close();
    return remaining != 0 ? kWebResultReadFailed : kWebResultOk;
}
