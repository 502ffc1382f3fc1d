#pragma once
// The project-wide map from shader names to shader assets (manager slot 4). Everything
// that asks for a shader by name goes through FindShader, which also knows the built-in
// shaders whose names changed and maps their old names to the new ones.
//
// Stored form after the manager part: "m_Shaders" ("NameToObjectMap": "m_ObjectToName",
// a map from shader reference to name), left out when the transfer's option bit 25 is set
// and m_PreloadShaders is false; then "m_PreloadShaders" (bool).

#include <map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;

struct ShaderReferenceLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

class ScriptMapper : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    typedef std::map<PPtr<Shader>, core::string, ShaderReferenceLess> ObjectToName;

    ScriptMapper(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Null when no live shader has the name or its newer name.
    Shader* FindShader(const char* name) const;
    // Among the live shaders registered under the name: the last visible one, or the first
    // one when all are hidden and unsaved.
    Shader* FindShaderInMap(const char* name) const;
    // The newer name of a renamed built-in shader; null for other names.
    static const char* MapLegacyShaderName(const char* name);

    // Registers the shader under its name (a shader registered before keeps its entry).
    void AddShader(Shader& shader);
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

private:
    void RebuildNameIndex();

    ObjectToName m_ObjectToName;
    std::multimap<core::string, PPtr<Shader>> m_NameToObject;
    bool m_PreloadShaders = false;
};

ScriptMapper* GetScriptMapperPtr();
ScriptMapper& GetScriptMapper();
// A shader a use-pass names: with searchListOnly only among the dependency list (by name
// or newer name), else through the script mapper, appending the found shader's id to the
// list when new.
Shader* FindShaderForUsePass(const char* name, dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly);

// Registers the class (ID 94).
void RegisterScriptMapperClass();
