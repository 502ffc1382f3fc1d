/*
 * Holds the table of function pointers through which the device layer calls other subsystems, and
 * the list of callbacks run while waiting for an asynchronous upload. The table starts with
 * harmless defaults, is changed in place through the returned reference, and goes back to the
 * defaults on reset. Access to the table takes no lock, while the callback list is guarded by a
 * mutex.
 */
#include "Runtime/GfxDevice/GfxDeviceServices.h"

#include <chrono>
#include <unistd.h>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Misc/CallbackList.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
int SystemProcessorCount()
{
    return systeminfo::GetProcessorCount();
}
int SystemPhysicalMemoryMB()
{
    // sysconf returns -1 when it cannot answer, which becomes 0, the table's value for unknown.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // The product is formed in 64 bits because it can exceed a 32-bit long; the shift turns bytes
    // into megabytes. For example, 1048576 pages of 4096 bytes give 4096.
    return int((int64_t(pages) * pageSize) >> 20);
}
double MonotonicSeconds()
{
    // Time counts from the first call, not from process start, so the values are useful as
    // differences.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
int NoRenderingAPI() { return 0; }
int UnknownDeviceGeneration() { return 0; }
void Nothing() {}
int GammaColorSpace() { return 0; }
int NoVSync() { return 0; }
GraphicsFormat SelfFallback(GraphicsFormat format) { return format; }
RenderTextureFormat NoRenderTextureFormat(GraphicsFormat) { return 0; }
const GraphicsFormatPair* NoTable() { return nullptr; }
const GraphicsFormat* NoCandidates(DepthBufferFormat) { return nullptr; }
GraphicsFormat NoDepthDefault(DepthBufferFormat) { return 0; }
bool NoUsageBit7(GraphicsFormat) { return false; }
size_t NoImageSize(int, int, GraphicsFormat) { return 0; }
size_t NoExtraBytes(GraphicsFormat) { return 0; }
// Property names get ids of their own until the shader code installs its registry.
int UnregisteredPropertyName(const char*) { return -1; }
const char* UnknownPropertyName(int) { return "<noninit>"; }

GfxDeviceServices MakeDefaults()
{
    // Value initialisation sets the entries not assigned below, such as the device factories, to
    // null. Callers must test those before use, while the entries assigned here can be called
    // directly.
    GfxDeviceServices services = {};
    services.getProcessorCount = &SystemProcessorCount;
    services.getPhysicalMemoryMB = &SystemPhysicalMemoryMB;
    services.getDeviceGeneration = &UnknownDeviceGeneration;
    services.getElapsedSeconds = &MonotonicSeconds;
    services.getSelectedRenderingAPI = &NoRenderingAPI;
    services.sendGfxInitedCallback = &Nothing;
    services.getActiveColorSpace = &GammaColorSpace;
    services.getQualityVSyncCount = &NoVSync;
    services.getFallbackFormat = &SelfFallback;
    services.getRenderTextureFormat = &NoRenderTextureFormat;
    services.getTextureFormatTable = &NoTable;
    services.getRenderTextureFormatTable = &NoTable;
    services.getDepthFormatCandidates = &NoCandidates;
    services.getDepthFormatDefault = &NoDepthDefault;
    services.formatWantsUsageBit7 = &NoUsageBit7;
    services.calculateImageSize = &NoImageSize;
    services.getFormatExtraBytes = &NoExtraBytes;
    services.calculateMipChainSize = &NoImageSize;
    services.getPropertyNameID = &UnregisteredPropertyName;
    services.getPropertyName = &UnknownPropertyName;
    return services;
}

GfxDeviceServices s_Services = MakeDefaults();
}

GfxDeviceServices& GetGfxDeviceServices() { return s_Services; }
void ResetGfxDeviceServices() { s_Services = MakeDefaults(); }

namespace
{
Mutex s_UploadWaitMutex;
CallbackList<> s_UploadWaitCallbacks;
} // namespace

void RegisterAsyncUploadWaitCallback(AsyncUploadWaitCallback callback, const void* userData)
{
    Mutex::AutoLock lock(s_UploadWaitMutex);
    s_UploadWaitCallbacks.Register(callback, userData);
}

void UnregisterAsyncUploadWaitCallback(AsyncUploadWaitCallback callback, const void* userData)
{
    Mutex::AutoLock lock(s_UploadWaitMutex);
    s_UploadWaitCallbacks.Unregister(callback, userData);
}

void InvokeAsyncUploadWaitCallbacks()
{
    // The lock is held while the callbacks run. An Unregister from another thread therefore waits
    // for a running Invoke, and once it returns the callback no longer uses its userData.
    Mutex::AutoLock lock(s_UploadWaitMutex);
    s_UploadWaitCallbacks.Invoke();
}
