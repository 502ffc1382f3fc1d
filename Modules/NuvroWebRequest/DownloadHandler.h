#pragma once
// The objects a web request hands the response body to. A handler is reference counted
// (the request and the script wrapper each hold one) and may be tied to the script
// object that wraps it. DownloadHandlerBuffer keeps the body in memory.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/WebRequestHandler.h"

class HeaderHelper;

// The leading value of a "Content-Length" text: blanks skipped, one sign, then decimal
// digits up to the first other byte. A minus sign or no digits gives 0.
uint64_t ParseContentLength(const char* text);

class DownloadHandler : public WebRequestHandler
{
public:
    // The bytes a transport offers; returns how many were taken (fewer stops the
    // transfer).
    virtual uint64_t ReceiveData(const void* data, uint64_t length) = 0;
    // The length the transport expects the body to have.
    virtual void ReceiveContentLength(uint64_t length) = 0;
    virtual void PrepareCompletion() {}
    virtual void CompleteContent() = 0;
    // True when CompleteContent is to run in a job of its own.
    virtual bool WantsCompletionJob() const { return false; }
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetCapacity() const = 0;
    virtual uint64_t GetDataSize() const = 0;
    virtual float GetProgress() const = 0;
    // When the transfer starts: the start time; a result other than 0 fails the request.
    virtual int32_t OnStart();
    virtual void OnAbort() { m_Aborted.store(true, std::memory_order_release); }
    // The response's "Content-Type" and "Content-Length".
    virtual void OnReceiveHeaders(const HeaderHelper& headers);
    virtual bool IsContentComplete() const { return m_ContentComplete.load(std::memory_order_acquire); }
    virtual int32_t GetError() const { return 0; }
    // A busy handler is waited for before the request completes.
    virtual bool IsBusy() const { return false; }
    // Seconds until the announced length is in at the rate so far; 0 without one.
    virtual double GetTimeRemaining() const;

    const std::string& GetContentType() const { return m_ContentType; }
    void SetContentType(std::string contentType) { m_ContentType = std::move(contentType); }
    bool IsContentLengthKnown() const { return m_ContentLengthKnown.load(std::memory_order_acquire); }
    uint64_t GetContentLength() const { return m_ContentLength; }
    uint64_t GetReceivedBytes() const { return m_ReceivedBytes.load(std::memory_order_acquire); }
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }
    bool HaveHeadersArrived() const { return m_HeadersReceived.load(std::memory_order_acquire); }
    void SetHeadersReceived() { m_HeadersReceived.store(true, std::memory_order_release); }
    double GetStartTime() const { return m_StartTime; }

protected:
    void AddReceivedBytes(uint64_t count) { m_ReceivedBytes.fetch_add(count, std::memory_order_acq_rel); }
    void SetContentComplete() { m_ContentComplete.store(true, std::memory_order_release); }

private:
    std::atomic<bool> m_HeadersReceived{false};
    std::atomic<bool> m_ContentComplete{false};
    std::atomic<bool> m_ContentLengthKnown{false};
    std::atomic<bool> m_Aborted{false};
    std::atomic<uint64_t> m_ReceivedBytes{0};
    uint64_t m_ContentLength = 0;
    double m_StartTime = 0.0;
    std::string m_ContentType;
};

// Keeps the body in one growing byte buffer.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    // A server's announced length reserves at most this much ahead; past it the buffer
    // grows with the bytes that really arrive.
    static constexpr uint64_t kMaxReserveAhead = 16u * 1024u * 1024u;

    // Count 1; bound to the script object when one is given.
    static DownloadHandlerBuffer* Create(ScriptingObjectPtr scriptObject = nullptr);

    uint64_t ReceiveData(const void* data, uint64_t length) override;
    // Grows the capacity to the length (at most kMaxReserveAhead) when it is smaller;
    // never shrinks. The length is kept for the progress.
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override { SetContentComplete(); }
    ~DownloadHandlerBuffer() override;
    const uint8_t* GetData() const override { return m_Data; }
    uint64_t GetCapacity() const override { return m_Capacity.load(std::memory_order_acquire); }
    uint64_t GetDataSize() const override { return m_Size.load(std::memory_order_acquire); }
    // 1 when complete; else the share of the expected length (the announced one when
    // known, else the capacity) that is in, at most 1; 0 while nothing is expected.
    float GetProgress() const override;

private:
    void Grow(uint64_t capacity);
    // Written by the transport's thread; the size, capacity and expected length are also
    // read for the progress while the transfer runs.
    // Grown with the memory manager's reallocation, which can move a large block's pages
    // instead of copying its bytes.
    uint8_t* m_Data = nullptr;
    std::atomic<uint64_t> m_Size{0};
    std::atomic<uint64_t> m_Capacity{0};
    std::atomic<uint64_t> m_ExpectedLength{0};
};
