#pragma once
// Per-class answers of three attribute queries that component handling asks the script
// side (AttributeHelperEngine) for: the required components, the parent type that
// forbids more than one instance, and the default execution order. Each class is asked
// once; null answers and empty lists are kept like any other.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class AttributeCache
{
public:
    // The classes of the non-null System.Type elements the query answers, in order.
    void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& output);
    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
    // 0 when the query throws (the exception is logged).
    int32_t GetDefaultExecutionOrder(ScriptingClassPtr klass);

private:
    std::map<ScriptingClassPtr, std::vector<ScriptingClassPtr>> m_RequiredComponents;
    std::map<ScriptingClassPtr, ScriptingClassPtr> m_DisallowingParent;
    std::map<ScriptingClassPtr, int32_t> m_DefaultExecutionOrder;
};

// The cache lives while the NovaBehaviour class is registered (null outside).
AttributeCache* GetAttributeCache();
void CreateAttributeCache();
void DestroyAttributeCache();
