/*
 * Answers attribute questions about script classes from three maps, filling an entry on the first
 * request and returning the stored one afterwards. Two of the queries are looked up by name and
 * invoked through AskAbout; the execution order comes from QueryDefaultExecutionOrder. One shared
 * instance is reached through a pointer that the create and destroy functions set and clear.
 */
#include "Runtime/Nova/AttributeCache.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

namespace
{
AttributeCache* s_AttributeCache = nullptr;

// The static query of AttributeHelperEngine, the class the host entries name.
ScriptingMethodPtr AttributeQuery(const char* name)
{
    // This method serves only to reach its class, on which the named query is then searched.
    ScriptingMethodPtr known = GetCoreModuleHostEntries().getDefaultExecutionOrderFor;
    if (known == nullptr)
        return nullptr;
    return Scripting::FindMethodWithFlags(Scripting::GetMethodClass(known), name, Scripting::kMethodSearchStaticOnly);
}

ScriptingObjectPtr AskAbout(ScriptingMethodPtr query, ScriptingClassPtr klass)
{
    // A query that was not found gives null, so callers cannot tell it from one that answered
    // null.
    if (query == nullptr)
        return nullptr;
    ScriptMethodCall call(query);
    call.AddObject(Scripting::GetClassTypeObject(klass));
    return call.Invoke();
}
} // namespace

void AttributeCache::GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& output)
{
    auto found = m_RequiredComponents.find(klass);
    if (found == m_RequiredComponents.end())
    {
        // The list is stored only once it is complete: if the query leaves by an exception, no
        // entry is made and the next call asks again.
        std::vector<ScriptingClassPtr> classes;
        ScriptingArrayPtr types = AskAbout(AttributeQuery("GetRequiredComponents"), klass);
        for (int i = 0; i < Scripting::GetArrayLength(types); ++i)
            if (ScriptingClassPtr required = Scripting::ClassFromSystemType(Scripting::GetArrayElementPointer(types, i)))
                classes.push_back(required);
        found = m_RequiredComponents.emplace(klass, std::move(classes)).first;
    }
    // Earlier content of output is replaced, and the caller gets a copy, so changing it leaves the
    // stored list as it was.
    output.clear();
    for (ScriptingClassPtr required : found->second)
        output.push_back(required);
}

ScriptingClassPtr AttributeCache::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    auto found = m_DisallowingParent.find(klass);
    // The key's presence decides, not its value, so a stored null counts as an answer.
    if (found == m_DisallowingParent.end())
        found = m_DisallowingParent.emplace(klass, Scripting::ClassFromSystemType(AskAbout(AttributeQuery("GetParentTypeDisallowingMultipleInclusion"), klass))).first;
    return found->second;
}

int32_t AttributeCache::GetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    auto found = m_DefaultExecutionOrder.find(klass);
    if (found == m_DefaultExecutionOrder.end())
        found = m_DefaultExecutionOrder.emplace(klass, QueryDefaultExecutionOrder(klass)).first;
    return found->second;
}

AttributeCache* GetAttributeCache()
{
    return s_AttributeCache;
}

void CreateAttributeCache()
{
    // A second call keeps the existing cache with its entries.
    if (s_AttributeCache == nullptr)
        s_AttributeCache = NuvroNew<AttributeCache>(kMemScriptManager);
}

void DestroyAttributeCache()
{
    // Pointers handed out earlier by GetAttributeCache dangle from here on; clearing the variable
    // lets a later create start with empty maps.
    NuvroDelete(s_AttributeCache, kMemScriptManager);
    s_AttributeCache = nullptr;
}
