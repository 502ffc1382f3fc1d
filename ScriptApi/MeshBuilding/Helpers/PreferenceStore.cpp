/*
 * Keeps named values in six dictionaries and carries them through serialization as parallel key
 * and value lists. OnBeforeSerialize copies each dictionary into a new pair of lists, and
 * OnAfterDeserialize adds the pairs back by index. The enumerator walks the dictionaries by
 * position through TableAt. The registrations at the end give the script runtime the lists and the
 * callbacks, while Traverse reports the dictionaries to the collector. ctor has to run before the
 * other methods, which use the dictionaries without a null test.
 */
#include "ScriptApi/MeshBuilding/Helpers/PreferenceStore.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"

namespace Nuvro::MeshBuilding
{
namespace
{
// Turns a null reference into the script null-reference exception before it is dereferenced.
template<typename T>
T& Required(const ScriptRuntime::Ref<T>& value)
{
    if (value.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *value.Get();
}

// Both lists are filled in one pass, so index k of one belongs to index k of the other, which Load
// relies on. New lists replace the old ones, so keys deleted since the last save do not linger.
template<typename V>
void Save(const PreferenceStore::Table<V>& table, PreferenceStore::Values<PreferenceStore::Text>* keys, PreferenceStore::Values<V>* values)
{
    *keys = ScriptRuntime::New<System::Collections::Generic::List<PreferenceStore::Text>>();
    *values = ScriptRuntime::New<System::Collections::Generic::List<V>>();
    for (const auto& entry : table->Entries())
    {
        (*keys)->Add(entry.key);
        (*values)->Add(entry.value);
    }
}

// Adds to the table without clearing it, and pairs added before an error stay. With keys a and b
// but a single value, a is added and then index 1 raises.
template<typename V>
void Load(const PreferenceStore::Table<V>& table, const PreferenceStore::Values<PreferenceStore::Text>& keys, const PreferenceStore::Values<V>& values)
{
    System::Collections::Generic::List<PreferenceStore::Text>& savedKeys = Required(keys);
    for (int32_t k = 0; k < savedKeys.Count(); ++k)
    {
        // Tested inside the loop, so a null value list raises only when there is at least one key;
        // a null key list raises in any case.
        if (values.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        // Too few values raise at the first key without one; surplus values are ignored.
        if (k >= values->Count())
            ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "Index was out of range. Must be non-negative and less than the size of the collection.");
        table->Add(savedKeys[k], (*values.Get())[k]);
    }
}
} // namespace

// The constructor the script runtime knows as ".ctor". C++ construction alone leaves the six
// tables null.
void PreferenceStore::ctor()
{
    NuvroEngine::ScriptableObject::ctor();
    m_Booleans = ScriptRuntime::New<System::Collections::Generic::Dictionary<Text, bool>>();
    m_Integers = ScriptRuntime::New<System::Collections::Generic::Dictionary<Text, int32_t>>();
    m_Floats = ScriptRuntime::New<System::Collections::Generic::Dictionary<Text, float>>();
    m_Strings = ScriptRuntime::New<System::Collections::Generic::Dictionary<Text, Text>>();
    m_Colors = ScriptRuntime::New<System::Collections::Generic::Dictionary<Text, NuvroEngine::Color>>();
    m_Materials = ScriptRuntime::New<System::Collections::Generic::Dictionary<Text, MaterialRef>>();
}

// Stops at the first table that has the key. True does not say which one: after SetBool alone,
// GetInt still gives its fallback.
bool PreferenceStore::HasKey(const Text& key) const
{
    return m_Booleans->ContainsKey(key) || m_Integers->ContainsKey(key) || m_Floats->ContainsKey(key) || m_Strings->ContainsKey(key) ||
           m_Colors->ContainsKey(key) || m_Materials->ContainsKey(key);
}

// One key can sit in several tables, so all six are tried; a key held as a boolean and an integer
// loses both.
void PreferenceStore::DeleteKey(const Text& key)
{
    m_Booleans->Remove(key);
    m_Integers->Remove(key);
    m_Floats->Remove(key);
    m_Strings->Remove(key);
    m_Colors->Remove(key);
    m_Materials->Remove(key);
}

void PreferenceStore::ClearAll()
{
    ClearValues();
    m_Materials->Clear();
}

// Empties the dictionaries but not the serialized lists, which keep the last saved pairs until the
// next OnBeforeSerialize.
void PreferenceStore::ClearValues()
{
    m_Booleans->Clear();
    m_Integers->Clear();
    m_Floats->Clear();
    m_Strings->Clear();
    m_Colors->Clear();
}

// The case numbers are the table order and must agree with tableCount, which bounds the
// enumerator. A new table needs a case here as well as its lines in the constructor, the key
// methods, the save, the load and Traverse.
ScriptRuntime::Ref<ScriptRuntime::Object> PreferenceStore::TableAt(int32_t index) const
{
    switch (index)
    {
    case 0: return ScriptRuntime::Ref<ScriptRuntime::Object>(m_Booleans.Get());
    case 1: return ScriptRuntime::Ref<ScriptRuntime::Object>(m_Integers.Get());
    case 2: return ScriptRuntime::Ref<ScriptRuntime::Object>(m_Floats.Get());
    case 3: return ScriptRuntime::Ref<ScriptRuntime::Object>(m_Strings.Get());
    case 4: return ScriptRuntime::Ref<ScriptRuntime::Object>(m_Colors.Get());
    case 5: return ScriptRuntime::Ref<ScriptRuntime::Object>(m_Materials.Get());
    default: return nullptr;
    }
}

// The enumerator holds a reference to this store, not a snapshot, so it hands out the live tables.
ScriptRuntime::Ref<PreferenceTableEnumerator> PreferenceStore::GetEnumerator()
{
    return ScriptRuntime::New<PreferenceTableEnumerator>(ScriptRuntime::Ref<PreferenceStore>(this));
}

void PreferenceStore::OnBeforeSerialize()
{
    Save(m_Booleans, &booleanKeys, &booleanValues);
    Save(m_Integers, &integerKeys, &integerValues);
    Save(m_Floats, &floatKeys, &floatValues);
    Save(m_Strings, &stringKeys, &stringValues);
    Save(m_Colors, &colorKeys, &colorValues);
    Save(m_Materials, &materialKeys, &materialValues);
}

// Meant for a store whose tables are still empty. The tables load one after another, so an error
// in one leaves the earlier ones filled and the later ones untouched.
void PreferenceStore::OnAfterDeserialize()
{
    Load(m_Booleans, booleanKeys, booleanValues);
    Load(m_Integers, integerKeys, integerValues);
    Load(m_Floats, floatKeys, floatValues);
    Load(m_Strings, stringKeys, stringValues);
    Load(m_Colors, colorKeys, colorValues);
    Load(m_Materials, materialKeys, materialValues);
}

void PreferenceStore::WarnUnsupported(const std::string& what)
{
    NuvroEngine::Debug::LogWarning(System::String::New(what));
}

// A null class still gives readable text, so the warning can be put together.
std::string PreferenceStore::TypeName(const ScriptRuntime::Class* klass)
{
    return klass != nullptr ? klass->FullName() : std::string("an unknown type");
}

ScriptRuntime::Ref<ScriptRuntime::Object> PreferenceTableEnumerator::Current() const
{
    if (owner.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // A new enumerator stands at -1, and MoveNext leaves it at 6 after the last table; both lie
    // outside 0..5 and raise here, where TableAt would quietly return null.
    if (index < 0 || index >= PreferenceStore::tableCount)
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Enumeration has either not started or has already finished.");
    return owner->TableAt(index);
}
void PreferenceStore::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto& store = *static_cast<PreferenceStore*>(object);
    // The cast treats the table reference as a bare object pointer, so it depends on Ref being
    // laid out as a single pointer.
    const auto visit = [&visitor](auto& table) { visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&table)); };
    visit(store.m_Booleans);
    visit(store.m_Integers);
    visit(store.m_Floats);
    visit(store.m_Strings);
    visit(store.m_Colors);
    visit(store.m_Materials);
}
} // namespace Nuvro::MeshBuilding

// Ties the C++ members to their script names. The six dictionaries have no Field line, which is
// why they need the key and value lists for saving and Traverse for the collector.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::PreferenceStore, NuvroEngine::ScriptableObject, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "PreferenceStore")
{
    using Nuvro::MeshBuilding::PreferenceStore;
    c.Implements<NuvroEngine::ISerializationCallbackReceiverTag>();
    c.Method(".ctor", &PreferenceStore::ctor);
    c.Traverse(&PreferenceStore::Traverse);
    c.Field("booleanKeys", &PreferenceStore::booleanKeys);
    c.Field("integerKeys", &PreferenceStore::integerKeys);
    c.Field("floatKeys", &PreferenceStore::floatKeys);
    c.Field("stringKeys", &PreferenceStore::stringKeys);
    c.Field("colorKeys", &PreferenceStore::colorKeys);
    c.Field("materialKeys", &PreferenceStore::materialKeys);
    c.Field("booleanValues", &PreferenceStore::booleanValues);
    c.Field("integerValues", &PreferenceStore::integerValues);
    c.Field("floatValues", &PreferenceStore::floatValues);
    c.Field("stringValues", &PreferenceStore::stringValues);
    c.Field("colorValues", &PreferenceStore::colorValues);
    c.Field("materialValues", &PreferenceStore::materialValues);
    // Both callbacks belong to the interface declared with Implements above.
    c.Method("OnBeforeSerialize", &PreferenceStore::OnBeforeSerialize).Virtual();
    c.Method("OnAfterDeserialize", &PreferenceStore::OnAfterDeserialize).Virtual();
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::PreferenceTableEnumerator, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding",
                   "PreferenceTableEnumerator")
{
    using Nuvro::MeshBuilding::PreferenceTableEnumerator;
    c.Field("index", &PreferenceTableEnumerator::index);
    c.Field("owner", &PreferenceTableEnumerator::owner);
    c.Method("MoveNext", &PreferenceTableEnumerator::MoveNext);
    // Registered under the name a .NET property getter has, so scripts see Current as a property.
    c.Method("get_Current", &PreferenceTableEnumerator::Current);
    c.Method("Reset", &PreferenceTableEnumerator::Reset);
}
