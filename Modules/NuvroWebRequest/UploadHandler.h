#pragma once
// The objects a web request takes its body from. An upload handler is reference counted
// and may be tied to the script object that wraps it; UploadHandlerRaw serves a copy of
// a byte array.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/WebRequestHandler.h"
#include "Runtime/Networking/TLS/TlsInterface.h"

class UploadHandler : public WebRequestHandler
{
public:
    // Back to the first byte.
    virtual void Reset() = 0;
    // Copies up to elementSize * count bytes; -1 when the handler has no data at all,
    // 0 at the end.
    virtual int64_t Read(void* destination, uint64_t elementSize, uint64_t count) = 0;
    // The unread bytes, at most `length` of them (which becomes their count); null and
    // 0 when none are left.
    virtual const uint8_t* GetChunk(uint64_t& length) = 0;
    virtual void Advance(uint64_t count) = 0;
    virtual uint64_t GetRemaining() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual float GetProgress() const = 0;
    virtual void OnBytesSent(uint64_t) {}

    // Used as the request's "Content-Type" when the request sets none.
    const std::string& GetContentType() const { return m_ContentType; }
    void SetContentType(std::string contentType) { m_ContentType = std::move(contentType); }

private:
    std::string m_ContentType;
};

class UploadHandlerRaw : public UploadHandler
{
public:
    // Count 1, holding a copy of the bytes (none for an empty array); bound to the
    // script object when one is given.
    static UploadHandlerRaw* Create(const void* bytes, uint64_t length, ScriptingObjectPtr scriptObject = nullptr);

    void Reset() override { m_Position.store(0, std::memory_order_release); }
    int64_t Read(void* destination, uint64_t elementSize, uint64_t count) override;
    const uint8_t* GetChunk(uint64_t& length) override;
    void Advance(uint64_t count) override { m_Position.fetch_add(count, std::memory_order_acq_rel); }
    uint64_t GetRemaining() const override;
    const uint8_t* GetData() const override { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetPosition() const override { return m_Position.load(std::memory_order_acquire); }
    // The share sent; 1 when there is nothing to send.
    float GetProgress() const override;

protected:
    // A copy of the bytes (none for an empty array).
    UploadHandlerRaw(const void* bytes, uint64_t length);

private:
    std::vector<uint8_t> m_Data;
    // Advanced by the transport's thread, read for the progress.
    std::atomic<uint64_t> m_Position{0};
};

// What decides whether a server's certificate chain is accepted. Nothing in the engine
// makes one yet; a request holds one like its other handlers.
class CertificateHandler
{
public:
    CertificateHandler() = default;
    virtual ~CertificateHandler() = default;
    CertificateHandler(const CertificateHandler&) = delete;
    CertificateHandler& operator=(const CertificateHandler&) = delete;

    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // The server's chain as a certificate list of the TLS layer; true accepts it.
    virtual bool ValidateCertificate(TlsCertificateList chain) = 0;

private:
    std::atomic<int32_t> m_ReferenceCount{1};
};
