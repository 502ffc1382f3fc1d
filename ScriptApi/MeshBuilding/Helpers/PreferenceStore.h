#pragma once
// A serializable asset of named values in six tables (booleans, integers, floats, strings,
// colours, materials; that is the table order). The tables are copied into parallel key and
// value lists before a save and rebuilt from them after a load. A key may be in several
// tables at once.

#include <cstdint>
#include <string>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Nuvro::MeshBuilding
{
class PreferenceTableEnumerator;

class PreferenceStore final : public NuvroEngine::ScriptableObject
{
public:
    using Text = ScriptRuntime::Ref<System::String>;
    using MaterialRef = ScriptRuntime::Ref<NuvroEngine::Material>;
    template<typename V>
    using Table = ScriptRuntime::Ref<System::Collections::Generic::Dictionary<Text, V>>;
    template<typename V>
    using Values = ScriptRuntime::Ref<System::Collections::Generic::List<V>>;

    static constexpr int32_t tableCount = 6;

    void ctor();

    bool GetBool(const Text& key, bool fallback) const { return Lookup(m_Booleans, key, fallback); }
    int32_t GetInt(const Text& key, int32_t fallback) const { return Lookup(m_Integers, key, fallback); }
    float GetFloat(const Text& key, float fallback) const { return Lookup(m_Floats, key, fallback); }
    Text GetString(const Text& key, const Text& fallback) const { return Lookup(m_Strings, key, fallback); }
    NuvroEngine::Color GetColor(const Text& key, NuvroEngine::Color fallback) const { return Lookup(m_Colors, key, fallback); }
    MaterialRef GetMaterial(const Text& key, const MaterialRef& fallback) const { return Lookup(m_Materials, key, fallback); }
    void SetBool(const Text& key, bool value) { m_Booleans->Set(key, value); }
    void SetInt(const Text& key, int32_t value) { m_Integers->Set(key, value); }
    void SetFloat(const Text& key, float value) { m_Floats->Set(key, value); }
    void SetString(const Text& key, const Text& value) { m_Strings->Set(key, value); }
    void SetColor(const Text& key, NuvroEngine::Color value) { m_Colors->Set(key, value); }
    void SetMaterial(const Text& key, const MaterialRef& value) { m_Materials->Set(key, value); }

    bool HasKey(const Text& key) const;
    void DeleteKey(const Text& key);
    void ClearAll();
    // Every table but the materials.
    void ClearValues();

    // The six value kinds by type; any other type warns (naming it and the key) and gives
    // the fallback, stores nothing, or answers false.
    template<typename T>
    T Get(const Text& key, T fallback) const;
    template<typename T>
    void Set(const Text& key, const T& value);
    template<typename T>
    bool HasKey(const Text& key) const;

    const Table<bool>& booleans() const { return m_Booleans; }
    const Table<int32_t>& integers() const { return m_Integers; }
    const Table<float>& floats() const { return m_Floats; }
    const Table<Text>& strings() const { return m_Strings; }
    const Table<NuvroEngine::Color>& colors() const { return m_Colors; }
    const Table<MaterialRef>& materials() const { return m_Materials; }
    // The table at a position of the table order, as an object; null outside 0..5.
    ScriptRuntime::Ref<ScriptRuntime::Object> TableAt(int32_t index) const;
    ScriptRuntime::Ref<PreferenceTableEnumerator> GetEnumerator();

    void OnBeforeSerialize();
    // Shows the collector the six tables, which are not serialized fields.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
    // Adds the saved pairs to the tables; a key already there raises the duplicate-key error.
    void OnAfterDeserialize();

    // The serialized lists, null until the first save.
    Values<Text> booleanKeys, integerKeys, floatKeys, stringKeys, colorKeys, materialKeys;
    Values<bool> booleanValues;
    Values<int32_t> integerValues;
    Values<float> floatValues;
    Values<Text> stringValues;
    Values<NuvroEngine::Color> colorValues;
    Values<MaterialRef> materialValues;

private:
    template<typename V>
    static V Lookup(const Table<V>& table, const Text& key, const V& fallback)
    {
        V value;
        return table->TryGetValue(key, &value) ? value : fallback;
    }
    static void WarnUnsupported(const std::string& what);
    static std::string TypeName(const ScriptRuntime::Class* klass);

    Table<bool> m_Booleans;
    Table<int32_t> m_Integers;
    Table<float> m_Floats;
    Table<Text> m_Strings;
    Table<NuvroEngine::Color> m_Colors;
    Table<MaterialRef> m_Materials;
};

class PreferenceTableEnumerator final : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<PreferenceStore> store) { owner = std::move(store); }
    bool MoveNext() { return ++index < PreferenceStore::tableCount; }
    // Before the first step or after the last, the invalid-operation error.
    ScriptRuntime::Ref<ScriptRuntime::Object> Current() const;
    void Reset() { index = -1; }

    int32_t index = -1;
    ScriptRuntime::Ref<PreferenceStore> owner;
};

template<typename T>
T PreferenceStore::Get(const Text& key, T fallback) const
{
    if constexpr (std::is_same_v<T, int32_t>)
        return m_Integers->ContainsKey(key) ? GetInt(key, 0) : fallback;
    else if constexpr (std::is_same_v<T, float>)
        return m_Floats->ContainsKey(key) ? GetFloat(key, 0.0f) : fallback;
    else if constexpr (std::is_same_v<T, bool>)
        return m_Booleans->ContainsKey(key) ? GetBool(key, false) : fallback;
    else if constexpr (std::is_same_v<T, Text>)
        return m_Strings->ContainsKey(key) ? GetString(key, nullptr) : fallback;
    else if constexpr (std::is_same_v<T, NuvroEngine::Color>)
        return m_Colors->ContainsKey(key) ? GetColor(key, NuvroEngine::Color{0, 0, 0, 0}) : fallback;
    else if constexpr (std::is_same_v<T, MaterialRef>)
        return m_Materials->ContainsKey(key) ? GetMaterial(key, nullptr) : fallback;
    else
    {
        WarnUnsupported("Preferences hold no values of type " + TypeName(ScriptRuntime::ClassOfValue<T>()) + " (key " + System::String::Utf8Of(key) + ").");
        return fallback;
    }
}

template<typename T>
void PreferenceStore::Set(const Text& key, const T& value)
{
    if constexpr (std::is_same_v<T, int32_t>)
        SetInt(key, value);
    else if constexpr (std::is_same_v<T, float>)
        SetFloat(key, value);
    else if constexpr (std::is_same_v<T, bool>)
        SetBool(key, value);
    else if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, MaterialRef>)
    {
        // A null value is of no type and is not stored.
        if (value.Get() == nullptr)
            WarnUnsupported("A null preference value is not stored (key " + System::String::Utf8Of(key) + ").");
        else if constexpr (std::is_same_v<T, Text>)
            SetString(key, value);
        else
            SetMaterial(key, value);
    }
    else if constexpr (std::is_same_v<T, NuvroEngine::Color>)
        SetColor(key, value);
    else
        WarnUnsupported("Preferences hold no values of type " + TypeName(ScriptRuntime::ClassOfValue<T>()) + " (key " + System::String::Utf8Of(key) +
                        ", value " + std::to_string(value) + ").");
}

template<typename T>
bool PreferenceStore::HasKey(const Text& key) const
{
    if constexpr (std::is_same_v<T, int32_t>)
        return m_Integers->ContainsKey(key);
    else if constexpr (std::is_same_v<T, float>)
        return m_Floats->ContainsKey(key);
    else if constexpr (std::is_same_v<T, bool>)
        return m_Booleans->ContainsKey(key);
    else if constexpr (std::is_same_v<T, Text>)
        return m_Strings->ContainsKey(key);
    else if constexpr (std::is_same_v<T, NuvroEngine::Color>)
        return m_Colors->ContainsKey(key);
    else if constexpr (std::is_same_v<T, MaterialRef>)
        return m_Materials->ContainsKey(key);
    else
    {
        WarnUnsupported("Preferences hold no values of type " + TypeName(ScriptRuntime::ClassOfValue<T>()) + " (key " + System::String::Utf8Of(key) + ").");
        return false;
    }
}
} // namespace Nuvro::MeshBuilding
