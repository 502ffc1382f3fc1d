/*
 * Keeps a dictionary of named values and, beside it, the same values as JSON text. SetValue is the
 * one path that stores a value, and it rewrites the text right after; SetValues goes through it
 * for each entry. LoadValuesFromText works the other way and replaces the dictionary from a text,
 * without touching the stored one. The values may be of any type the JSON side handles, and
 * GetValue hands them out as plain text.
 */
#include "ScriptApi/BuildManifest/BuildManifestAsset.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace NuvroEngine
{
namespace
{
// The text form of a value: its ToString where the class has one.
std::string ValueText(ScriptRuntime::Object* value)
{
    // The value must not be null; callers deal with null first. A string comes back as it is,
    // without the quotes and escapes of JSON.
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(value);
    if (klass == ScriptRuntime::ClassOf<System::String>())
        return static_cast<System::String*>(value)->ToUtf8();
    std::u16string text;
    BuildManifestText::Write(value, text);
    // JSON writes true and false, while the script form of a bool has a capital: True and False.
    if (klass == ScriptRuntime::ClassOf<bool>())
        return text == u"true" ? "True" : "False";
    std::string utf8;
    for (char16_t c : text)
        utf8 += static_cast<char>(c);
    return utf8;
}
} // namespace

// An empty dictionary and "{}" are the matching start; both are set before the base constructor
// runs.
void BuildManifestAsset::ctor()
{
    m_ManifestText = System::String::NewUtf16(kInitialText);
    m_Values = ScriptRuntime::New<ManifestDictionary>();
    ScriptableObject::ctor();
}

Ref<BuildManifestAsset> BuildManifestAsset::Load()
{
    return LoadFromResources(System::String::New(kResourcePath));
}

Ref<BuildManifestAsset> BuildManifestAsset::LoadFromResources(Ref<System::String> path)
{
    Ref<NuvroEngine::Object> loaded = Resources::Load(path, TypeObjectOf<BuildManifestAsset>());
    // Missing is handled here, so callers get a usable manifest and need no null check.
    if (loaded.Get() == nullptr)
    {
        Debug::Log(System::String::New("No build manifest was found in the resources at " + (System::String::Utf8Of(path)) +
                                       "; using an empty one"));
        return ScriptableObject::CreateInstance<BuildManifestAsset>();
    }
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(loaded.Get());
    // The cast at the end checks nothing itself, so the class is tested first; a subclass is
    // accepted as well.
    if (klass != ScriptRuntime::ClassOf<BuildManifestAsset>() && !ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<BuildManifestAsset>()))
        ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid: " + klass->FullName() + " is no build manifest");
    return ScriptRuntime::StaticRefCast<BuildManifestAsset>(loaded);
}

Ref<ScriptRuntime::Object> BuildManifestAsset::LoadValuesFromText(Ref<System::String> text)
{
    if (text.Get() == nullptr)
        return nullptr;
    Ref<ScriptRuntime::Object> parsed = BuildManifestText::Deserialize(text);
    // Anything but a dictionary is still returned to the caller, but the current values stay as
    // they are.
    if (parsed.Get() != nullptr && ScriptRuntime::GetObjectClass(parsed.Get()) == ScriptRuntime::ClassOf<ManifestDictionary>())
        m_Values = Ref<ManifestDictionary>(static_cast<ManifestDictionary*>(parsed.Get()));
    return parsed;
}

void BuildManifestAsset::SetValue(Ref<System::String> key, Ref<ScriptRuntime::Object> value)
{
    if (key.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "key");
    m_Values->Set(key, value);
    // The whole dictionary is written out again on each call, so setting n values costs n full
    // serializations.
    m_ManifestText = ToJson();
}

void BuildManifestAsset::SetValues(Ref<ManifestDictionary> values)
{
    if (values.Get() == nullptr)
        return;
    // A copy: the dictionary may be this manifest's own.
    const auto entries = values->Entries();
    // This merges: keys that are not among the new entries keep their values.
    for (const auto& entry : entries)
        SetValue(entry.key, entry.value);
}

// The default covers a null or missing key only; a key that is present with a null value raises a
// null reference exception.
Ref<System::String> BuildManifestAsset::GetValue(Ref<System::String> key, Ref<System::String> defaultValue)
{
    Ref<ScriptRuntime::Object> value;
    if (key.Get() == nullptr || !m_Values->TryGetValue(key, &value))
        return defaultValue;
    if (value.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return System::String::New(ValueText(value.Get()));
}

Ref<System::String> BuildManifestAsset::GetValue(Ref<System::String> key)
{
    Ref<ScriptRuntime::Object> value;
    // The null value is caught here, before the other overload could raise its own kind of
    // exception for it. The null default passed on below is therefore not reached.
    if (key.Get() == nullptr || !m_Values->TryGetValue(key, &value) || value.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System.Collections.Generic", "KeyNotFoundException",
                                            "The build manifest has no value for the key '" + (System::String::Utf8Of(key)) + "'");
    return GetValue(key, Ref<System::String>());
}

Ref<System::String> BuildManifestAsset::ToJson()
{
    return BuildManifestText::Serialize(Ref<ScriptRuntime::Object>(m_Values.Get()));
}

// One indented line per entry, such as "  branch = main"; a null value shows as "null".
Ref<System::String> BuildManifestAsset::ToString()
{
    std::string text = "Build manifest:";
    for (const auto& entry : m_Values->Entries())
        text += "\n  " + entry.key->ToUtf8() + " = " + (entry.value.Get() != nullptr ? ValueText(entry.value.Get()) : std::string("null"));
    return System::String::New(text);
}

void BuildManifestAsset::Clear()
{
    // The dictionary is emptied in place, so whoever got it from Values() sees it empty too.
    m_Values->Clear();
    m_ManifestText = System::String::NewUtf16(kInitialText);
}
} // namespace NuvroEngine

using NuvroEngine::BuildManifestAsset;

// The strings are the names the runtime knows these members by; renaming a C++ member does not
// change them.
NUVRO_SCRIPT_CLASS(BuildManifestAsset, NuvroEngine::ScriptableObject, "NuvroEngine.BuildManifest.dll", "NuvroEngine", "BuildManifestAsset")
{
    c.Field("m_ManifestText", &BuildManifestAsset::m_ManifestText);
    c.Field("m_Values", &BuildManifestAsset::m_Values);
    c.Method("Load", &BuildManifestAsset::Load);
    c.Method("LoadFromResources", &BuildManifestAsset::LoadFromResources);
    c.Method("LoadValuesFromText", &BuildManifestAsset::LoadValuesFromText);
    c.Method("SetValue", &BuildManifestAsset::SetValue);
    c.Method("SetValues", &BuildManifestAsset::SetValues);
    c.Method("get_Values", &BuildManifestAsset::Values);
    c.Method("ToJson", &BuildManifestAsset::ToJson);
    c.Method("Clear", &BuildManifestAsset::Clear);
}
