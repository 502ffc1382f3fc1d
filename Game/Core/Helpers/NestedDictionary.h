#pragma once
// A two-level dictionary: from an outer key to an inner dictionary, made on demand.

#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Core
{
template<typename K1, typename K2, typename V>
class NestedDictionary
{
public:
    using Inner = System::Collections::Generic::Dictionary<K2, V>;
    using Outer = System::Collections::Generic::Dictionary<K1, ScriptRuntime::Ref<Inner>>;

    NestedDictionary() : m_Outer(ScriptRuntime::New<Outer>()) {}

    // The inner dictionary of the key; a missing key gets a new empty one.
    ScriptRuntime::Ref<Inner> GetOrCreate(const K1& key)
    {
        ScriptRuntime::Ref<Inner> inner;
        if (!m_Outer->TryGetValue(key, &inner))
        {
            inner = ScriptRuntime::New<Inner>();
            m_Outer->Add(key, inner);
        }
        return inner;
    }
    bool ContainsKey(const K1& key, const K2& innerKey) const
    {
        ScriptRuntime::Ref<Inner> inner;
        return m_Outer->TryGetValue(key, &inner) && inner.Get() != nullptr && inner->ContainsKey(innerKey);
    }
    Outer& Dictionary() { return *m_Outer.Get(); }

private:
    ScriptRuntime::Ref<Outer> m_Outer;
};
} // namespace Game::Core
