// Web requests and TLS beside their bare equivalents, from one run:
//   "Engine/FileDownload": a 64 MiB file read through a file:// web request into a buffer
//   handler (two background workers; the main thread waits); "Bare/FileDownload": the same
//   file read with read() into a buffer reserved to its size.
//   "Engine/TlsHandshake": one TLS 1.2 client/server handshake (ECDHE-ECDSA, P-256) through
//   the TLS layer over in-memory would-block callbacks; "Bare/TlsHandshake": the same on
//   bare mbedtls with the same key, certificate and suite.
//   "Engine/TlsTransfer" and "Bare/TlsTransfer": 64 MiB written by the client and read by
//   the server over an established session, 16 KiB at a time.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Runtime/Networking/TLS/TlsInterface.h"
#include "Runtime/Networking/TLS/TlsTestSupport.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Runs three kinds of work, each through the engine's layer and through a bare equivalent: reading
// a file into memory, a TLS handshake, and bulk transfer over an established session. The file
// pair shares one temporary file and the TLS pairs share one issued identity; each is made on
// first use. For TLS, both ends live in the same thread and exchange bytes through in-memory
// queues, so a loop has to alternate between them. EnginePeers and BarePeers each build such a
// connection and expose a Handshake that must succeed before data is moved. main deletes the
// temporary file after the runs, if one was made.
constexpr size_t kFileSize = 64u << 20;
constexpr size_t kTransferSize = 64u << 20;
// 16 KiB is the largest plaintext a TLS record carries, so a piece fits in one record. A 64 MiB
// transfer is 4096 pieces.
constexpr size_t kPiece = 16384;
constexpr uint32_t kSuite = 0xC02B; // ECDHE-ECDSA-AES128-GCM-SHA256

// Lets main find out whether the file exists without calling BenchmarkFile, which would write it.
bool s_MadeFile = false;

// Writes the file on the first call, in a fresh directory of its own. mkdtemp replaces the X
// characters in place, which is why the template is a writable array and not a string literal.
const std::string& BenchmarkFile()
{
    static const std::string path = [] {
        s_MadeFile = true;
        char folder[] = "/tmp/nuvro-webbench-XXXXXX";
        const std::string file = std::string(mkdtemp(folder)) + "/download.bin";
        std::vector<char> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 131u);
        FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return file;
    }();
    return path;
}

// Each iteration uses a new request and handler, while the environment with its two workers lasts
// for the whole run. The handler's size is read before the releases, one for each Create.
void EngineFileDownload(benchmark::State& state)
{
    const std::string url = "file://" + BenchmarkFile();
    WebRequestTestEnvironment environment(2);
    for (auto _ : state)
    {
        NuvroWebRequest* request = NuvroWebRequest::Create();
        request->SetUrl(url);
        DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
        request->SetDownloadHandler(handler);
        request->Begin();
        if (!environment.Run(request) || handler->GetDataSize() != kFileSize)
            state.SkipWithError("the download did not complete");
        request->Release();
        handler->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(EngineFileDownload)->Name("Engine/FileDownload")->UseRealTime()->Unit(benchmark::kMillisecond);

// Reads 32 KiB at a time and appends to a buffer reserved in full, so the vector does not
// reallocate. With full reads that is 2048 calls with data and one more that returns 0. An error
// ends the loop just as the end of the file does.
void BareFileDownload(benchmark::State& state)
{
    const std::string& path = BenchmarkFile();
    for (auto _ : state)
    {
        const int file = open(path.c_str(), O_RDONLY);
        std::vector<uint8_t> buffer;
        buffer.reserve(kFileSize);
        uint8_t chunk[32768];
        for (;;)
        {
            const ssize_t read = ::read(file, chunk, sizeof(chunk));
            if (read <= 0)
                break;
            buffer.insert(buffer.end(), chunk, chunk + read);
        }
        close(file);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BareFileDownload)->Name("Bare/FileDownload")->UseRealTime()->Unit(benchmark::kMillisecond);

// The order of the members matters: server is issued by authority, and members are initialized in
// the order they are declared.
struct Identity
{
    TlsTestAuthority authority;
    TlsTestIdentity server = authority.Issue("server.test");
};

// One identity serves both TLS sides, so they work with the same key and certificate.
Identity& GetIdentity()
{
    static Identity identity;
    return identity;
}

// Returns 0 without looking at the certificate, as the counterpart of MBEDTLS_SSL_VERIFY_NONE on
// the bare side.
uint32_t TrustEverything(void*, TlsCertificate, TlsErrorState*)
{
    return 0;
}

// A client and a server joined by an in-memory pipe. The pipe is declared first, so it exists
// before the contexts that get its callbacks, and it is destroyed after the destructor body has
// freed them.
struct EnginePeers
{
    TlsTestPipe pipe;
    TlsCertificateList chain = nullptr;
    TlsKey key = nullptr;
    TlsContext client = nullptr;
    TlsContext server = nullptr;

    EnginePeers()
    {
        const TlsTestIdentity& identity = GetIdentity().server;
        TlsErrorState state = TlsCreateErrorState();
        chain = TlsCreateCertificateList(&state);
        TlsAppendCertificateDer(chain, identity.certificateDer.data(), identity.certificateDer.size(), &state);
        key = TlsParseKeyDer(identity.keyDer.data(), identity.keyDer.size(), nullptr, 0, &state);
        const TlsCallbacks clientCallbacks = pipe.ClientCallbacks();
        const TlsCallbacks serverCallbacks = pipe.ServerCallbacks();
        // The lowest and highest protocol are the same, which pins both ends to TLS 1.2 like the
        // bare side.
        const TlsProtocolRange tls12 = MakeTlsProtocolRange(kTlsProtocolTls12, kTlsProtocolTls12);
        // 11 is the length of server.test, the name the identity was issued for; the name and the
        // count change together.
        client = TlsCreateClientContext(tls12, &clientCallbacks, "server.test", 11, &state);
        server = TlsCreateServerContext(tls12, &serverCallbacks, chain, key, &state);
        TlsSetVerifyCallback(client, &TrustEverything, nullptr, &state);
        // The client offers a single suite, so a completed handshake must have used it, and the
        // two sides do the same cryptography.
        TlsSetCipherSuites(client, &kSuite, 1, &state);
    }
    // Succeeds when the shared handshake driver does and both ends also report kTlsSuccess. The
    // two result values are required by the call but not looked at.
    bool Handshake()
    {
        TlsErrorState clientState;
        TlsErrorState serverState;
        uint32_t clientResult = 0;
        uint32_t serverResult = 0;
        return RunTlsTestHandshake(client, server, clientState, serverState, clientResult, serverResult) && clientState.code == kTlsSuccess &&
               serverState.code == kTlsSuccess;
    }
    // The contexts go before the key and certificate list that the server was created with.
    ~EnginePeers()
    {
        TlsFreeContext(client);
        TlsFreeContext(server);
        TlsFreeKey(key);
        TlsFreeCertificateList(chain);
    }
};

// The bare side: the same exchange written straight on mbedtls.
struct BarePipe
{
    // Each queue is named for the end that reads it: the client's send callback fills toServer and
    // the server's receive callback empties it.
    std::deque<uint8_t> toServer;
    std::deque<uint8_t> toClient;
};

// Takes what is there, up to the length asked for: with 3 bytes queued and 5 wanted it returns 3.
// An empty queue gives WANT_READ, which makes mbedtls return to the caller so that the other end
// can run; a 0 would be taken as a closed connection.
int BareTake(std::deque<uint8_t>& queue, unsigned char* buffer, size_t length)
{
    if (queue.empty())
        return MBEDTLS_ERR_SSL_WANT_READ;
    const size_t count = std::min(length, queue.size());
    std::copy(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count), buffer);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<int>(count);
}
// Takes the whole buffer at once, as the queue has no limit. The send callbacks therefore never
// report WANT_WRITE, and Handshake below has just WANT_READ to expect.
int BareClientSend(void* pipe, const unsigned char* data, size_t length)
{
    static_cast<BarePipe*>(pipe)->toServer.insert(static_cast<BarePipe*>(pipe)->toServer.end(), data, data + length);
    return static_cast<int>(length);
}
int BareClientReceive(void* pipe, unsigned char* buffer, size_t length)
{
    return BareTake(static_cast<BarePipe*>(pipe)->toClient, buffer, length);
}
int BareServerSend(void* pipe, const unsigned char* data, size_t length)
{
    static_cast<BarePipe*>(pipe)->toClient.insert(static_cast<BarePipe*>(pipe)->toClient.end(), data, data + length);
    return static_cast<int>(length);
}
int BareServerReceive(void* pipe, unsigned char* buffer, size_t length)
{
    return BareTake(static_cast<BarePipe*>(pipe)->toServer, buffer, length);
}

// The mbedtls counterpart of EnginePeers. The configurations and contexts keep pointers to other
// members, such as the pipe, the random generator and the suite list, so an object must not be
// copied or moved once it is built.
struct BarePeers
{
    BarePipe pipe;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_x509_crt chain;
    mbedtls_pk_context key;
    mbedtls_ssl_config clientConfig;
    mbedtls_ssl_config serverConfig;
    mbedtls_ssl_context client;
    mbedtls_ssl_context server;
    // mbedtls keeps the pointer to this list and does not copy it, so the list has to live as long
    // as the configuration. The 0 ends it.
    int suites[2] = {static_cast<int>(kSuite), 0};

    BarePeers()
    {
        const TlsTestIdentity& identity = GetIdentity().server;
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        // The generator is seeded before the configurations below are given it as their source of
        // random numbers.
        mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
        mbedtls_x509_crt_init(&chain);
        mbedtls_x509_crt_parse_der(&chain, identity.certificateDer.data(), identity.certificateDer.size());
        mbedtls_pk_init(&key);
        mbedtls_pk_parse_key(&key, identity.keyDer.data(), identity.keyDer.size(), nullptr, 0);
        for (mbedtls_ssl_config* config : {&clientConfig, &serverConfig})
        {
            mbedtls_ssl_config_init(config);
            mbedtls_ssl_config_defaults(config, config == &clientConfig ? MBEDTLS_SSL_IS_CLIENT : MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                        MBEDTLS_SSL_PRESET_DEFAULT);
            mbedtls_ssl_conf_rng(config, mbedtls_ctr_drbg_random, &drbg);
            // Version 3.3 on the wire is TLS 1.2. Setting it as both minimum and maximum rules out
            // the others.
            mbedtls_ssl_conf_min_version(config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
            mbedtls_ssl_conf_max_version(config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
        }
        mbedtls_ssl_conf_authmode(&clientConfig, MBEDTLS_SSL_VERIFY_NONE);
        mbedtls_ssl_conf_ciphersuites(&clientConfig, suites);
        mbedtls_ssl_conf_own_cert(&serverConfig, &chain, &key);
        mbedtls_ssl_init(&client);
        mbedtls_ssl_init(&server);
        // Setup ties a context to its configuration, so it comes after all the configuration
        // calls.
        mbedtls_ssl_setup(&client, &clientConfig);
        mbedtls_ssl_setup(&server, &serverConfig);
        mbedtls_ssl_set_hostname(&client, "server.test");
        mbedtls_ssl_set_bio(&client, &pipe, &BareClientSend, &BareClientReceive, nullptr);
        mbedtls_ssl_set_bio(&server, &pipe, &BareServerSend, &BareServerReceive, nullptr);
    }
    // Lets the two ends take turns until both are done; WANT_READ means an end waits for the
    // other's bytes, and other errors stop at once. The client goes first because it opens the
    // exchange. In a full TLS 1.2 handshake, round one sends the hello and the server's reply,
    // round two the client's key exchange and the server's finish, and round three lets the client
    // read that finish. The limit of 64 rounds stops two ends that both keep waiting.
    bool Handshake()
    {
        bool clientDone = false;
        bool serverDone = false;
        for (int round = 0; round < 64 && !(clientDone && serverDone); ++round)
        {
            if (!clientDone)
            {
                const int result = mbedtls_ssl_handshake(&client);
                clientDone = result == 0;
                if (result != 0 && result != MBEDTLS_ERR_SSL_WANT_READ)
                    return false;
            }
            if (!serverDone)
            {
                const int result = mbedtls_ssl_handshake(&server);
                serverDone = result == 0;
                if (result != 0 && result != MBEDTLS_ERR_SSL_WANT_READ)
                    return false;
            }
        }
        return clientDone && serverDone;
    }
    // Frees users before what they point to: contexts, then configurations, then key and
    // certificate, then the generator ahead of its entropy source.
    ~BarePeers()
    {
        mbedtls_ssl_free(&client);
        mbedtls_ssl_free(&server);
        mbedtls_ssl_config_free(&clientConfig);
        mbedtls_ssl_config_free(&serverConfig);
        mbedtls_pk_free(&key);
        mbedtls_x509_crt_free(&chain);
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
};

// The identity is issued before the loop, so that work is not timed. The peers are built inside
// it, so a figure covers parsing the certificate and key, creating and freeing the contexts, and a
// full handshake with no earlier session to resume.
void EngineTlsHandshake(benchmark::State& state)
{
    GetIdentity();
    for (auto _ : state)
    {
        EnginePeers peers;
        if (!peers.Handshake())
            state.SkipWithError("the handshake failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(EngineTlsHandshake)->Name("Engine/TlsHandshake")->Unit(benchmark::kMicrosecond);

// Also builds its peers inside the loop, so its figure includes setup and teardown as the engine
// side's does, along with seeding the random generator.
void BareTlsHandshake(benchmark::State& state)
{
    GetIdentity();
    for (auto _ : state)
    {
        BarePeers peers;
        if (!peers.Handshake())
            state.SkipWithError("the handshake failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BareTlsHandshake)->Name("Bare/TlsHandshake")->Unit(benchmark::kMicrosecond);

// One session, set up outside the timing, carries all the iterations. Each piece is read back
// before the next is written, so the pipe does not grow with the transfer.
void EngineTlsTransfer(benchmark::State& state)
{
    EnginePeers peers;
    if (!peers.Handshake())
        state.SkipWithError("the handshake failed");
    std::vector<uint8_t> piece(kPiece, 0x42);
    std::vector<uint8_t> received(kPiece);
    for (auto _ : state)
    {
        for (size_t sent = 0; sent < kTransferSize; sent += kPiece)
        {
            TlsErrorState write = TlsCreateErrorState();
            TlsWrite(peers.client, piece.data(), piece.size(), &write);
            // A read may return less than a full piece, so counts are added up until all 16 KiB
            // have arrived; an error ends the wait.
            for (size_t got = 0; got < kPiece;)
            {
                TlsErrorState read = TlsCreateErrorState();
                const size_t count = TlsRead(peers.server, received.data(), received.size(), &read);
                if (read.code != kTlsSuccess)
                    break;
                got += count;
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTransferSize));
}
BENCHMARK(EngineTlsTransfer)->Name("Engine/TlsTransfer")->Unit(benchmark::kMillisecond);

// Follows the same write-then-drain pattern on bare mbedtls. Here a single return value carries
// both the count and the errors, so zero or less ends the inner loop.
void BareTlsTransfer(benchmark::State& state)
{
    BarePeers peers;
    if (!peers.Handshake())
        state.SkipWithError("the handshake failed");
    std::vector<uint8_t> piece(kPiece, 0x42);
    std::vector<uint8_t> received(kPiece);
    for (auto _ : state)
    {
        for (size_t sent = 0; sent < kTransferSize; sent += kPiece)
        {
            mbedtls_ssl_write(&peers.client, piece.data(), piece.size());
            for (size_t got = 0; got < kPiece;)
            {
                const int count = mbedtls_ssl_read(&peers.server, received.data(), received.size());
                if (count <= 0)
                    break;
                got += static_cast<size_t>(count);
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTransferSize));
}
BENCHMARK(BareTlsTransfer)->Name("Bare/TlsTransfer")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Bare");
    });
    // If a filter left out the file benchmarks, calling BenchmarkFile here would write 64 MiB just
    // to delete it.
    if (s_MadeFile)
    {
        const std::string& file = BenchmarkFile();
        std::remove(file.c_str());
        // Cutting the path at its last slash gives the directory. It goes after the file, because
        // rmdir removes empty directories only.
        rmdir(file.substr(0, file.rfind('/')).c_str());
    }
    return result;
}
