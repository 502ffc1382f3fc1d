/*
 * Owns the global pass context and stores the grab pass functions that are installed from outside.
 * Global keyword changes go through the keyword registry to get an index and then set or clear
 * that bit in the global context. Both the registry and the context must therefore exist before a
 * keyword is switched.
 */
#include "Runtime/Shaders/ShaderPassContext.h"

#include <atomic>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
ShaderPassContext* s_GlobalPassContext = nullptr;
std::atomic<GrabPassApplyFunction> s_GrabPassApply{nullptr};
GrabPassSetFunctions s_GrabPassSet;

int SetGlobalKeyword(const char* name, bool enable)
{
    const int index = ShaderKeywordRegistry::GetOrCreate(name);
    // Returning here keeps -1 away from the set, where it would be used as a bit position.
    if (index == kInvalidShaderKeyword)
        return index;
    ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    if (enable)
        keywords.Enable(index);
    else
        keywords.Disable(index);
    return index;
}
} // namespace

void ShaderPassContext::CopyFrom(const ShaderPassContext& other)
{
    // The copy is written out field by field, so a field added to the struct must be added here
    // too.
    contextWord = other.contextWord;
    keywords = other.keywords;
    properties = other.properties;
    stencilEnabled = other.stencilEnabled;
}

void ShaderPassContext::CreateGlobal()
{
    Assert(s_GlobalPassContext == nullptr);
    s_GlobalPassContext = NuvroNew<ShaderPassContext>(kMemShader);
}

void ShaderPassContext::DestroyGlobal()
{
    NuvroDelete(s_GlobalPassContext, kMemShader);
    s_GlobalPassContext = nullptr;
}

ShaderPassContext* GetGlobalShaderPassContext()
{
    return s_GlobalPassContext;
}

ShaderPassContext& GetDefaultPassContext()
{
    Assert(s_GlobalPassContext != nullptr);
    return *s_GlobalPassContext;
}

int EnableGlobalShaderKeyword(const char* name)
{
    return SetGlobalKeyword(name, true);
}

int DisableGlobalShaderKeyword(const char* name)
{
    return SetGlobalKeyword(name, false);
}

void SetGrabPassApplyFunction(GrabPassApplyFunction function)
{
    // The release store pairs with the acquire load in the getter: a thread that sees the pointer
    // also sees what was written before it was installed.
    s_GrabPassApply.store(function, std::memory_order_release);
}

GrabPassApplyFunction GetGrabPassApplyFunction()
{
    return s_GrabPassApply.load(std::memory_order_acquire);
}

void SetGrabPassSetFunctions(const GrabPassSetFunctions& functions) { s_GrabPassSet = functions; }

const GrabPassSetFunctions& GetGrabPassSetFunctions() { return s_GrabPassSet; }
