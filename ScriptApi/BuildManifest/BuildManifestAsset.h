#pragma once
// The build manifest: named values kept as JSON text in a scriptable asset of the
// resource folders. Loading reads the values into a dictionary; setting a value writes
// the text anew. A missing asset is no error: a message is logged and an empty manifest
// comes back.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/BuildManifest/BuildManifestText.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class BuildManifestAsset : public ScriptableObject
{
public:
    static constexpr char kResourcePath[] = "BuildManifest";
    static constexpr char16_t kInitialText[] = u"{}";

    void ctor();
    static Ref<BuildManifestAsset> Load();
    static Ref<BuildManifestAsset> LoadFromResources(Ref<System::String> path);

    // Parses the text; a dictionary becomes the values. Null for a null text.
    Ref<ScriptRuntime::Object> LoadValuesFromText(Ref<System::String> text);
    void SetValue(Ref<System::String> key, Ref<ScriptRuntime::Object> value);
    void SetValues(Ref<ManifestDictionary> values);
    // The value's text, or the default for a missing key.
    Ref<System::String> GetValue(Ref<System::String> key, Ref<System::String> defaultValue);
    // Raises KeyNotFoundException for a missing key or a null value.
    Ref<System::String> GetValue(Ref<System::String> key);
    Ref<ManifestDictionary> Values() { return m_Values; }
    Ref<System::String> ToJson();
    Ref<System::String> ToString();
    void Clear();

    Ref<System::String> m_ManifestText;
    Ref<ManifestDictionary> m_Values;
};
} // namespace NuvroEngine
