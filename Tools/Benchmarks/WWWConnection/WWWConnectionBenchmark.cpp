// A 64 MiB body downloaded from a loopback HTTP server (Tools/TestServers), into a buffer
// reserved to its size:
//   "Engine/Download64MiB": through the shell's URL connection (its queue thread makes
//   every callback; the main thread waits for the end);
//   "Bare/Download64MiB": one bare libcurl easy transfer with a write callback.
// The server holds the whole response in memory and writes it for each request. The
// ratio is printed at the end.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/Nuvro/WWWConnection/WWWConnection.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/TestServers/LoopbackHttpServer.h"

namespace
{
constexpr size_t kBodySize = 64u * 1024u * 1024u;

LoopbackHttpServer& Server()
{
    static std::string response = [] {
        std::string body(kBodySize, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 131u);
        return LoopbackHttpServer::Response(200, {{"Content-Type", "application/octet-stream"}}, body);
    }();
    static LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) { return response; });
    return server;
}

// Appends the body to a buffer reserved to its size and lets the main thread wait for
// the end.
class BufferClient : public WebConnectionClient
{
public:
    explicit BufferClient(size_t capacity) { m_Body.reserve(capacity); }

    void OnResponseStatus(int64_t) override {}
    void OnResponseHeader(const char*, const char*) override {}
    void OnResponseHeadersDone(uint64_t) override {}
    void OnReceiveData(const void* bytes, uint64_t length, uint64_t) override
    {
        const size_t at = m_Body.size();
        m_Body.resize(at + length);
        std::memcpy(m_Body.data() + at, bytes, length);
    }
    void OnFailWithError(int64_t) override { m_Failed = true; }
    void OnFinished() override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Done = true;
        m_Finished.notify_all();
    }
    void OnSentBody(uint64_t) override {}
    const uint8_t* GetUploadChunk(uint64_t& length) override
    {
        length = 0;
        return nullptr;
    }
    void AdvanceUpload(uint64_t) override {}
    bool ValidateCertificate(const uint8_t*, uint64_t) override { return false; }

    void WaitUntilFinished()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Finished.wait(lock, [this] { return m_Done; });
    }
    size_t Size() const { return m_Body.size(); }
    bool Failed() const { return m_Failed; }

private:
    std::vector<uint8_t> m_Body;
    bool m_Failed = false;
    std::mutex m_Mutex;
    std::condition_variable m_Finished;
    bool m_Done = false;
};

void BM_EngineDownload(benchmark::State& state)
{
    const std::string url = Server().Url("/body");
    WWWConnectionProvider provider;
    for (auto _ : state)
    {
        BufferClient client(kBodySize);
        WebConnection connection = provider.NuvroWebConnectionCreate(client, "GET", nullptr, url.c_str());
        provider.NuvroWebConnectionSend(connection, nullptr, 0, std::numeric_limits<uint64_t>::max(), false);
        client.WaitUntilFinished();
        provider.NuvroWebConnectionDestroy(connection);
        if (client.Failed() || client.Size() != kBodySize)
            state.SkipWithError("the download did not arrive whole");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

size_t AppendToBuffer(char* bytes, size_t size, size_t count, void* user)
{
    std::vector<uint8_t>& body = *static_cast<std::vector<uint8_t>*>(user);
    const size_t length = size * count;
    const size_t at = body.size();
    body.resize(at + length);
    std::memcpy(body.data() + at, bytes, length);
    return length;
}

void BM_BareDownload(benchmark::State& state)
{
    const std::string url = Server().Url("/body");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state)
    {
        std::vector<uint8_t> body;
        body.reserve(kBodySize);
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendToBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK || body.size() != kBodySize)
            state.SkipWithError("the download did not arrive whole");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

// Registered twice each, alternating, so that the machine's load falls on both sides.
BENCHMARK(BM_EngineDownload)->Name("Engine/Download64MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDownload)->Name("Bare/Download64MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineDownload)->Name("Engine/Download64MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDownload)->Name("Bare/Download64MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Bare");
    });
}
