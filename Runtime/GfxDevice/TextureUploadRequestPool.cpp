/*
 * Recycles upload requests through two lock-free stacks and turns a filled request into one
 * asynchronous read. Stack nodes circulate separately from requests: an acquired request leaves
 * its node in s_NodePool, and a released one takes a node from there, so steady traffic allocates
 * nothing. Queueing runs in a fixed order: acquire, let the registered fill callback describe the
 * texture, compute the buffer layout, then hand the read over with the request as its context.
 * From then on the request belongs to the receiver of the read, while failed attempts put it back
 * in the pool.
 */
#include "Runtime/GfxDevice/TextureUploadRequestPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
constexpr int kInitialPoolSize = 32;

// Pool nodes carry the request in their first payload word.
AtomicStack* s_RequestPool = nullptr;
AtomicStack* s_NodePool = nullptr;
TextureUploadCallbacks s_Callbacks;

// The inputs are taken by value, so out may be the same variable as a or b, as the running end in
// ComputeTextureUploadLayout is. On failure out keeps its old value.
bool AddChecked(size_t a, size_t b, size_t& out)
{
    if (a > SIZE_MAX - b)
        return false;
    out = a + b;
    return true;
}

bool MultiplyChecked(size_t a, size_t b, size_t& out)
{
    // Dividing the limit avoids forming a product that could wrap; a zero b is tested first
    // because it cannot be a divisor, and the product is then 0.
    if (b != 0 && a > SIZE_MAX / b)
        return false;
    out = a * b;
    return true;
}

TextureUploadRequest* NewRequest()
{
    void* memory = AllocateLabeled(sizeof(TextureUploadRequest), kMemGfxDevice, 16, __FILE__, __LINE__);
    return new (memory) TextureUploadRequest();
}

// Memory came from AllocateLabeled with placement new, so the destructor is called by hand and the
// block is freed under the same label; plain delete would not match.
void DeleteRequest(TextureUploadRequest* request)
{
    request->~TextureUploadRequest();
    FreeLabeled(request, kMemGfxDevice);
}

AtomicNode* NewNode()
{
    AtomicNode* node = static_cast<AtomicNode*>(AllocateLabeled(sizeof(AtomicNode), kMemGfxDevice, 16, __FILE__, __LINE__));
    node->m_Next = nullptr;
    for (void*& data : node->m_Data)
        data = nullptr;
    return node;
}

void InitUploadRequestPools(void*) { CreateTextureUploadPools(); }
void CleanupUploadRequestPools(void*) { DestroyTextureUploadPools(); }
StaticInitRegistration s_UploadPoolsInit(&InitUploadRequestPools, &CleanupUploadRequestPools, 0);
}

TextureUploadRequest::TextureUploadRequest()
    : path(kMemString), name(kMemString)
{
}

void CreateTextureUploadPools()
{
    if (s_RequestPool != nullptr)
        return;
    s_RequestPool = AtomicStack::Create(kMemGfxDevice);
    s_NodePool = AtomicStack::Create(kMemGfxDevice);
    for (int i = 0; i < kInitialPoolSize; ++i)
    {
        AtomicNode* node = NewNode();
        node->SetData(0, NewRequest());
        s_RequestPool->Push(node);
    }
}

void DestroyTextureUploadPools()
{
    if (s_RequestPool == nullptr)
        return;
    // Only requests lying in the pool are freed here; one still held by a caller survives, and
    // releasing it later creates the pools anew.
    while (AtomicNode* node = s_RequestPool->Pop())
    {
        DeleteRequest(static_cast<TextureUploadRequest*>(node->GetData(0)));
        FreeLabeled(node, kMemGfxDevice);
    }
    while (AtomicNode* node = s_NodePool->Pop())
        FreeLabeled(node, kMemGfxDevice);
    AtomicStack::Destroy(s_RequestPool);
    AtomicStack::Destroy(s_NodePool);
    s_RequestPool = s_NodePool = nullptr;
}

// While the chain is detached, a concurrent acquire finds the stack empty and allocates a new
// request, so counting during uploads can enlarge the pool.
int GetPooledTextureUploadRequestCount()
{
    if (s_RequestPool == nullptr)
        return 0;
    // Counting drains and refills the stack; only for tests and reports.
    AtomicNode* chain = s_RequestPool->PopAll();
    int count = 0;
    AtomicNode* last = nullptr;
    for (AtomicNode* node = chain; node != nullptr; node = node->Next())
    {
        ++count;
        last = node;
    }
    if (chain != nullptr)
        s_RequestPool->PushAll(chain, last);
    return count;
}

TextureUploadRequest* AcquireTextureUploadRequest()
{
    if (s_RequestPool == nullptr)
        CreateTextureUploadPools();
    if (AtomicNode* node = s_RequestPool->Pop())
    {
        TextureUploadRequest* request = static_cast<TextureUploadRequest*>(node->GetData(0));
        // The request is read and the slot cleared before the push, because another thread may
        // take the node as soon as it is in s_NodePool.
        node->SetData(0, nullptr);
        s_NodePool->Push(node);
        return request;
    }
    return NewRequest();
}

void ReleaseTextureUploadRequest(TextureUploadRequest* request)
{
    if (request == nullptr)
        return;
    if (s_RequestPool == nullptr)
        CreateTextureUploadPools();
    // A reused request starts as a fresh one.
    request->~TextureUploadRequest();
    new (request) TextureUploadRequest();
    AtomicNode* node = s_NodePool->Pop();
    if (node == nullptr)
        node = NewNode();
    node->SetData(0, request);
    s_RequestPool->Push(node);
}

// Keeps a running end offset and checks each step for overflow. Works on a local result, so the
// caller's layout changes only on success.
bool ComputeTextureUploadLayout(const TextureUploadRequest& request, TextureUploadLayout& layout)
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    TextureUploadLayout result;
    size_t end;
    if (!MultiplyChecked(request.imageSize, request.imageCount, result.mainEnd) || !AddChecked(result.mainEnd, services.getFormatExtraBytes(request.format), end))
        return false;
    if ((request.flags & kTextureUploadNeedsConversion) != 0)
    {
        size_t converted, source;
        result.convertedStart = end;
        if (!MultiplyChecked(request.converted.imageSize, request.converted.imageCount, converted) || !AddChecked(end, converted, end) ||
            !AddChecked(end, services.getFormatExtraBytes(request.converted.format), end))
            return false;
        result.secondStart = end;
        if (!MultiplyChecked(request.sourceCopy.imageSize, request.sourceCopy.imageCount, source) || !AddChecked(end, source, end) ||
            !AddChecked(end, services.getFormatExtraBytes(request.sourceCopy.format), end))
            return false;
    }
    else if (request.GetDimension() == kTexDimCUBE && request.skippedMips > 0)
    {
        int width = request.width, height = request.height, skipped = 0;
        size_t unusedOffset = 0;
        // Full chain length from the larger side: 64 x 32 gives 1 + log2(64) = 7. The inner max
        // with 1 keeps log2 away from zero.
        const int mipCount = 1 + int(std::log2(double(std::max(1, std::max(width, height)))));
        SkipMipsToFitMaxTextureSize(request.skippedMips, mipCount, width, height, request.format, false, unusedOffset, skipped);
        size_t chain;
        if (!MultiplyChecked(services.calculateMipChainSize(width, height, request.format), 6, chain) || !AddChecked(end, chain, end))
            return false;
    }
    if (end > SIZE_MAX - 3)
        return false;
    // Rounds up to a multiple of 4, for example 3011 + 3 = 3014, masked to 3012. The test above
    // keeps the addition from wrapping.
    result.totalSize = (end + 3) & ~size_t(3);
    layout = result;
    return true;
}

void SetTextureUploadCallbacks(const TextureUploadCallbacks& callbacks) { s_Callbacks = callbacks; }

// Without a fill callback the request keeps its default values. A missing queueAsyncRead service
// also returns false, without logging an error.
bool QueueTextureUpload(Texture* texture, int skippedMips, bool keepTexture)
{
    TextureUploadRequest* request = AcquireTextureUploadRequest();
    if (s_Callbacks.fill != nullptr)
        s_Callbacks.fill(texture, *request, skippedMips, keepTexture);
    TextureUploadLayout layout;
    if (!ComputeTextureUploadLayout(*request, layout))
    {
        ErrorString("QueueTextureUpload: the texture data sizes do not fit in memory");
        ReleaseTextureUploadRequest(request);
        return false;
    }
    GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.queueAsyncRead == nullptr)
    {
        ReleaseTextureUploadRequest(request);
        return false;
    }
    AsyncReadCallbacks callbacks;
    callbacks.readComplete = s_Callbacks.readComplete;
    callbacks.upload = s_Callbacks.upload;
    // The request travels as the context and is not released here after a successful queue;
    // whoever finishes the upload must release it.
    callbacks.context = request;
    services.queueAsyncRead(request->path.c_str(), request->fileOffset, layout.mainEnd, layout.totalSize - layout.mainEnd, callbacks);
    return true;
}
