#pragma once
// What the dispatcher service tells its listener, the analytics core: the answers to its
// file operations and the dispatcher's notifications. The calls arrive on the service's
// worker and on the web request's completion thread, not on the main thread.

#include <cstdint>
#include <string>
#include <vector>

namespace NuvroEngine::Analytics
{
class IDispatcherServiceListener
{
public:
    virtual void OnConfigDownloaded(const std::string& path, const std::string& etag, bool modified, int32_t status) = 0;
    virtual void OnConfigLoaded(const std::string& name, const std::string& text, bool success) = 0;
    virtual int OnDispatcherStatsRequested() = 0;
    virtual void OnBeforeSend(const std::string&, const std::string&, uint32_t) {}
    virtual void OnResponse(const std::string&, const std::string&, uint32_t, int32_t) {}
    virtual void OnContainerReceived(const std::string&, const std::vector<std::string>&, std::vector<uint32_t>) {}
    virtual ~IDispatcherServiceListener() = default;
};
} // namespace NuvroEngine::Analytics
