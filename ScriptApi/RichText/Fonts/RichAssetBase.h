#pragma once
// The common base of the rich-text package's font assets, sprite assets and style sheets:
// a scriptable asset with its name hash, its material and the material's name hash.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"

namespace RichText
{
class RichAssetBase : public NuvroEngine::ScriptableObject
{
public:
    // The script types the assets hold their tables in.
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    template<typename T>
    using List = System::Collections::Generic::List<T>;
    template<typename K, typename V>
    using Dictionary = System::Collections::Generic::Dictionary<K, V>;

    void ctor() { NuvroEngine::ScriptableObject::ctor(); }

    int32_t hashCode() const { return m_HashCode; }
    void set_hashCode(int32_t value) { m_HashCode = value; }
    ScriptRuntime::Ref<NuvroEngine::Material> material() const { return m_Material; }
    void set_material(ScriptRuntime::Ref<NuvroEngine::Material> value) { m_Material = std::move(value); }
    int32_t materialHashCode() const { return m_MaterialHashCode; }
    void set_materialHashCode(int32_t value) { m_MaterialHashCode = value; }

    int32_t m_HashCode;
    ScriptRuntime::Ref<NuvroEngine::Material> m_Material;
    int32_t m_MaterialHashCode;
};
} // namespace RichText
