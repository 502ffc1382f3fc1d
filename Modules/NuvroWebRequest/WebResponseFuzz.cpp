// Feeds arbitrary bytes to the readers of a server's response and of caller-set headers:
// the input is a list of header lines ("name: value", split at the first ": ", lines
// ending in LF) up to an empty line, then the body. Each header goes into a response
// header map (joined as the platform transport joins repeats) and through the request
// header checks; the map then reaches a buffer handler as the response headers, and the
// body is received in two pieces against the announced length. The first line is also
// taken as a URL for the file-URL readers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestHeaders.h"
#include "Modules/NuvroWebRequest/WebRequestTransport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    HeaderHelper headers;
    size_t cursor = 0;
    bool firstLine = true;
    while (cursor < input.size())
    {
        const size_t end = input.find('\n', cursor);
        const std::string line = input.substr(cursor, end == std::string::npos ? std::string::npos : end - cursor);
        cursor = end == std::string::npos ? input.size() : end + 1;
        if (firstLine)
        {
            IsLocalFileURL(line);
            FileURLToPath(line);
            IsValidHttpToken(line);
            firstLine = false;
        }
        if (line.empty())
            break;
        const size_t colon = line.find(": ");
        const std::string name = line.substr(0, colon);
        const std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 2);
        ValidateRequestHeader(name, value);
        headers.Set(name, value, false);
    }
    StatusHelper response;
    const char* status = headers.Get("Status");
    response.SetStatusCode(status != nullptr ? static_cast<int64_t>(ParseContentLength(status) % 1000) : 200);
    IsFollowedRedirect(response.GetStatusCode(), headers);
    response.IsFinal();

    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    handler->OnReceiveHeaders(headers);
    handler->ReceiveContentLength(handler->GetContentLength());
    const size_t half = (input.size() - cursor) / 2;
    handler->ReceiveData(input.data() + cursor, half);
    handler->ReceiveData(input.data() + cursor + half, input.size() - cursor - half);
    handler->GetProgress();
    handler->CompleteContent();
    handler->Release();
    return 0;
}
