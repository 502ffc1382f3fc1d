#pragma once
// Reads a local file URL through the engine's file system, inside the request's send
// step: status 200 and the file's bytes, or 404.

#include <atomic>

#include "Modules/NuvroWebRequest/WebRequestTransport.h"

class TransportVFS : public NuvroWebRequestTransport
{
public:
    static constexpr uint64_t kChunkSize = 32768;

    void Abort() override { m_Aborted.store(true, std::memory_order_release); }
    int32_t GetError() const override { return m_Aborted.load(std::memory_order_acquire) ? kWebResultAborted : kWebResultOk; }
    int32_t Send(const WebRequestSendRecord& record) override;
    int32_t GetFinalError() const override { return kWebResultOk; }
    int64_t GetResponseCode() const override { return m_ResponseCode; }
    bool IsSynchronous() const override { return true; }

private:
    std::atomic<bool> m_Aborted{false};
    int64_t m_ResponseCode = 0;
};
