// Feeds arbitrary bytes to the connection's reading of a server's answer: the first line
// is taken as the requested address, the rest as the raw response (status line, header
// lines, a blank line, the body), with the reports going to a client that checks the
// lengths it is given against the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Classes/Nuvro/WWWConnection/WWWConnection.h"

namespace
{
class FuzzWebClient : public WebConnectionClient
{
public:
    void OnResponseStatus(int64_t) override {}
    void OnResponseHeader(const char* name, const char* value) override
    {
        if (std::strlen(name) + std::strlen(value) > (1u << 24))
            std::abort();
    }
    void OnResponseHeadersDone(uint64_t) override {}
    void OnReceiveData(const void* bytes, uint64_t length, uint64_t) override
    {
        const uint8_t* data = static_cast<const uint8_t*>(bytes);
        uint32_t sum = 0;
        for (uint64_t i = 0; i < length; ++i)
            sum += data[i];
        m_Sum += sum;
    }
    void OnFailWithError(int64_t) override {}
    void OnFinished() override {}
    void OnSentBody(uint64_t) override {}
    const uint8_t* GetUploadChunk(uint64_t& length) override
    {
        length = 0;
        return nullptr;
    }
    void AdvanceUpload(uint64_t) override {}
    bool ValidateCertificate(const uint8_t*, uint64_t) override { return false; }

private:
    uint32_t m_Sum = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* newline = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    size_t urlLength = newline != nullptr ? static_cast<size_t>(newline - data) : size;
    std::string url(reinterpret_cast<const char*>(data), urlLength);
    std::string user, password;
    bool hasPassword = false;
    StripUserInfoFromUrl(url, user, password, hasPassword);
    FuzzWebClient client;
    size_t rest = newline != nullptr ? urlLength + 1 : size;
    FeedWWWResponseBytes(client, url.c_str(), data + rest, size - rest);
    return 0;
}
