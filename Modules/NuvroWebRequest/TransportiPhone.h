#pragma once
// Drives the app shell's URL connection for one exchange at a time. Send runs in the
// request's step; the connection's callbacks arrive on the shell's queue while Abort may
// come from any thread. The aborted and in-flight flags are taken by atomic exchange,
// so exactly one of Cancel, a redirect's headers-done and OnFinished reports the end of
// an exchange.

#include <atomic>
#include <vector>

#include "Modules/NuvroWebRequest/WebConnection.h"
#include "Modules/NuvroWebRequest/WebRequestTransport.h"

// The result code of a platform error code.
int32_t MapPlatformWebError(int64_t platformError);

class TransportiPhone : public NuvroWebRequestTransport
{
public:
    ~TransportiPhone() override;

    // Cancel with 17.
    void Abort() override { Cancel(kWebResultAborted); }
    void Cleanup() override { DestroyConnection(); }
    void Stop() override;
    int32_t GetError() const override { return m_Error.load(std::memory_order_acquire); }
    int32_t Send(const WebRequestSendRecord& record) override;
    // 10 for a status of 400 or more, else the transport's error.
    int32_t GetFinalError() const override;
    int64_t GetResponseCode() const override;
    bool IsSynchronous() const override { return false; }

    // The server's leaf certificate (DER): parsed into a chain for the certificate
    // handler, whose answer it returns; false without a handler or a parsable chain.
    bool ValidateCertificate(const uint8_t* bytes, uint64_t length);

private:
    // One exchange: the connection's callbacks land here. Each keeps its own response
    // record and in-flight flag, so that a callback still under way for an earlier
    // exchange never touches the next one; all stay until the transport goes.
    class Exchange : public WebConnectionClient
    {
    public:
        Exchange(TransportiPhone& transport, const WebRequestSendRecord& record);
        void OnResponseStatus(int64_t status) override;
        void OnResponseHeader(const char* name, const char* value) override;
        void OnResponseHeadersDone(uint64_t expectedLength) override;
        void OnReceiveData(const void* bytes, uint64_t length, uint64_t expectedLength) override;
        void OnFailWithError(int64_t platformError) override;
        void OnFinished() override;
        void OnSentBody(uint64_t totalWritten) override;
        const uint8_t* GetUploadChunk(uint64_t& length) override;
        void AdvanceUpload(uint64_t count) override;
        bool ValidateCertificate(const uint8_t* bytes, uint64_t length) override { return m_Transport.ValidateCertificate(bytes, length); }

        // Taken by whichever callback or cancel reports the end first.
        bool TakeInFlight() { return m_InFlight.exchange(false, std::memory_order_acq_rel); }
        StatusHelper* GetResponse() const { return m_Response; }

    private:
        bool IsRedirectResponse() const;
        TransportiPhone& m_Transport;
        StatusHelper* m_Response;
        UploadHandler* m_UploadHandler;
        std::atomic<DownloadHandler*> m_DownloadHandler;
        std::atomic<bool> m_InFlight{true};
    };

    // An exchange that ends before it is sent: `code`, unless a cancel took the exchange
    // first and reports its end itself (then 0, and the request waits for that report,
    // which would otherwise run the request's steps once more after they finished).
    static int32_t EndBeforeSending(Exchange& exchange, int32_t code) { return exchange.TakeInFlight() ? code : kWebResultOk; }

    // Only the first call acts: records the code, cancels the connection and, when an
    // exchange is in flight, ends it with the code.
    void Cancel(int32_t code);
    // Past the time-out the exchange is cancelled with 14; true then.
    bool TimedOut();
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }
    void DestroyConnection();
    void Finish(Exchange& exchange);

    NuvroWebRequest* m_Request = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    std::atomic<WebConnectionProvider*> m_Provider{nullptr};
    std::vector<Exchange*> m_Exchanges;
    std::atomic<Exchange*> m_Current{nullptr};
    std::atomic<WebConnection> m_Connection{nullptr};
    std::atomic<bool> m_Aborted{false};
    std::atomic<int32_t> m_Error{0};
    double m_StartTime = 0.0;
    double m_Timeout = 0.0;
};
