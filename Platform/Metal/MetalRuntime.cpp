/*
 * Models in plain C++ the run-time queries that Metal code makes: classes by name, optional
 * protocol methods, autorelease scopes and a record of broken rules. Selectors are plain strings
 * kept in sets, so asking for a method is a set lookup. The protocol table and the validation
 * record are shared by the whole process, each behind its own mutex, while the chain of
 * autorelease pools belongs to one thread and needs no lock. The class bundle is shared too but
 * takes no lock, so callers must order their own access to it. An autorelease without a pool ends
 * up in the validation record.
 */
#include "Platform/Metal/MetalRuntime.h"

#include <map>
#include <mutex>

namespace
{
const char* const kMetalClassNames[] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor", "MTLComputePipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor", "MTLCompileOptions", "MTLStageInputOutputDescriptor", "MTLHeapDescriptor",
    "MTLBufferLayoutDescriptor", "MTLAttributeDescriptor",
};

// The optional methods each protocol declares, as the stand-in implements them.
std::map<std::string, std::set<std::string>> DefaultProtocolMethods()
{
    return {
        {"MTLRenderCommandEncoder", {"setVertexBufferOffset:atIndex:", "setFragmentBufferOffset:atIndex:", "setDepthClipMode:"}},
        {"MTLComputeCommandEncoder", {"setBufferOffset:atIndex:", "dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:"}},
        {"MTLTexture", {"newTextureViewWithPixelFormat:", "newTextureViewWithPixelFormat:textureType:levels:slices:"}},
        {"MTLResource", {"setLabel:", "setPurgeableState:", "heap", "makeAliasable"}},
        {"MTLDevice", {"newHeapWithDescriptor:", "heapBufferSizeAndAlignWithLength:options:", "newFence"}},
        {"MTLCommandBuffer", {"GPUStartTime", "GPUEndTime"}},
    };
}

struct ProtocolTable
{
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> methods = DefaultProtocolMethods();
};
ProtocolTable& Protocols()
{
    // Built on the first call, and C++ makes that first construction thread-safe; the mutex then
    // guards later use.
    static ProtocolTable table;
    return table;
}

struct ValidationRecord
{
    std::mutex mutex;
    std::vector<std::string> errors;
};
ValidationRecord& Validation()
{
    static ValidationRecord record;
    return record;
}

// Head of a list linked through m_Outer, one list for each thread.
thread_local MetalAutoreleasePool* t_InnermostPool = nullptr;
thread_local int t_PoolDepth = 0;
}

bool MTLClass::instancesRespondToSelector(const std::string& selector) const
{
    return m_Selectors.count(selector) != 0;
}

bool MTLClass::AddMethod(const std::string& selector)
{
    return m_Selectors.insert(selector).second;
}

void MTLClass::RemoveMethodForTests(const std::string& selector)
{
    m_Selectors.erase(selector);
}

MetalFrameworkBundle& MetalFrameworkBundle::Get()
{
    static MetalFrameworkBundle bundle;
    return bundle;
}

MetalFrameworkBundle::MetalFrameworkBundle()
{
    Reset();
}

MTLClass* MetalFrameworkBundle::classNamed(const std::string& name)
{
    // A hidden class stays in m_Classes, so pointers handed out earlier remain valid until Reset.
    if (m_Hidden.count(name) != 0)
        return nullptr;
    for (const std::unique_ptr<MTLClass>& metalClass : m_Classes)
    {
        if (metalClass->name() == name)
            return metalClass.get();
    }
    return nullptr;
}

void MetalFrameworkBundle::HideClassForTests(const std::string& name)
{
    m_Hidden.insert(name);
}

void MetalFrameworkBundle::Reset()
{
    // The hidden names must go before the classNamed call below: with MTLHeapDescriptor still
    // hidden it would return null, which is then dereferenced. Clearing m_Classes destroys the old
    // class objects, so callers must look their pointers up again.
    m_Hidden.clear();
    m_Classes.clear();
    for (const char* name : kMetalClassNames)
        m_Classes.push_back(std::make_unique<MTLClass>(name));
    MTLClass* heapDescriptor = classNamed("MTLHeapDescriptor");
    // The other classes start with no methods and answer false until AddMethod is called on them.
    for (const char* selector : {"storageMode", "setStorageMode:", "size", "setSize:", "cpuCacheMode", "setCpuCacheMode:"})
        heapDescriptor->AddMethod(selector);
}

bool MetalProtocolHasMethod(const std::string& protocol, const std::string& selector)
{
    ProtocolTable& table = Protocols();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Uses find, not operator[], so that asking about an unknown protocol adds no entry.
    auto found = table.methods.find(protocol);
    return found != table.methods.end() && found->second.count(selector) != 0;
}

void MetalRemoveProtocolMethodForTests(const std::string& protocol, const std::string& selector)
{
    ProtocolTable& table = Protocols();
    std::lock_guard<std::mutex> lock(table.mutex);
    // An unknown protocol gains an empty set here, which still answers false to every query.
    table.methods[protocol].erase(selector);
}

void MetalResetProtocolMethods()
{
    ProtocolTable& table = Protocols();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.methods = DefaultProtocolMethods();
}

MetalAutoreleasePool::MetalAutoreleasePool() : m_Outer(t_InnermostPool)
{
    t_InnermostPool = this;
    ++t_PoolDepth;
}

MetalAutoreleasePool::~MetalAutoreleasePool()
{
    // The pool leaves the chain before it releases anything, so an object whose destructor calls
    // Autorelease reaches the outer pool and not the one being emptied. Pools must therefore end
    // in the reverse order of their creation, on the thread that made them.
    t_InnermostPool = m_Outer;
    --t_PoolDepth;
    // Released last in, first out, as the platform drains its pools.
    while (!m_Objects.empty())
        m_Objects.pop_back();
}

bool MetalAutoreleasePool::Autorelease(std::shared_ptr<void> object)
{
    if (t_InnermostPool == nullptr)
    {
        MetalReportValidationError("autorelease with no pool in place: the object leaks");
        return false;
    }
    t_InnermostPool->m_Objects.push_back(std::move(object));
    return true;
}

int MetalAutoreleasePool::DepthOnThisThread()
{
    return t_PoolDepth;
}

void MetalReportValidationError(const std::string& message)
{
    ValidationRecord& record = Validation();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.errors.push_back(message);
}

std::vector<std::string> MetalValidationErrors()
{
    ValidationRecord& record = Validation();
    std::lock_guard<std::mutex> lock(record.mutex);
    // The copy is made while the lock is held, so the caller can walk it while other threads
    // report.
    return record.errors;
}

void MetalClearValidationErrors()
{
    ValidationRecord& record = Validation();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.errors.clear();
}
