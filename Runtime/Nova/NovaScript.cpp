/*
 * Ties a script asset's stored names to a live class. The names come from the field transfer or,
 * for an asset made at run time, from InitializeFromClass. OnLoaded then has RebuildScriptCache
 * look the class up by those names and hold a counted reference to its shared cache.
 * GetScriptClass and the search by class read that cache, while the search by name compares the
 * stored names alone. Clean-up and destruction both hand the reference back.
 */
#include "Runtime/Nova/NovaScript.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Nova/AttributeCache.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord NovaScript::s_Type;

NovaScript::NovaScript(MemLabelId label, int creationMode) : TextAsset(label, creationMode) {}

NovaScript::~NovaScript()
{
    // A script asset destroyed without its clean-up step still gives its reference back.
    ReleaseScriptCache();
}

void NovaScript::CleanupBeforeDestroy()
{
    // This clears m_ScriptCache, so the same call in the destructor finds null and the reference
    // is given back once.
    ReleaseScriptCache();
    TextAsset::CleanupBeforeDestroy();
}

void NovaScript::OnLoaded(int loadMode)
{
    TextAsset::OnLoaded(loadMode);
    // The names must be loaded by now, as the lookup uses them. A mode of 3 has the bit of value 2
    // set and skips the lookup, while a mode of 1 resolves the class.
    if ((loadMode & 2) == 0)
        RebuildScriptCache();
}

template<typename Fields>
void NovaScript::TransferFields(Fields& fields)
{
    // The calls follow the stored order given in the header, so moving or adding one changes the
    // stored form.
    fields.Version(5);
    fields.Basic("m_ExecutionOrder", m_ExecutionOrder);
    fields.Value("m_PropertiesHash", m_PropertiesHash);
    fields.String("m_ClassName", m_ClassName);
    fields.String("m_Namespace", m_Namespace);
    fields.String("m_AssemblyName", m_AssemblyName);
}

NUVRO_DEFINE_FIELD_TRANSFERS(NovaScript)

core::string NovaScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return GetScriptClassName();
    core::string name(m_Namespace);
    name += ".";
    name += GetScriptClassName();
    return name;
}

ScriptingClassPtr NovaScript::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

void NovaScript::ReleaseScriptCache()
{
    NovaScriptCache* cache = m_ScriptCache;
    // The field is cleared before Release, which may free the cache, so the asset is not left
    // pointing at freed memory.
    m_ScriptCache = nullptr;
    if (cache != nullptr)
        cache->Release();
}

void NovaScript::RebuildScriptCache()
{
    const ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr || manager->GetAssemblyNames().empty())
        return;
    // A nested class is stored as its path, which the path lookup resolves.
    ScriptingClassPtr klass = Scripting::FindClass(m_AssemblyName.c_str(), m_Namespace.c_str(), GetScriptClassName().c_str());
    // The new cache can be the same object as the old one when other holders keep it alive. A null
    // class is passed on too, and an m_ExecutionOrder other than 0 replaces the order of a cache
    // that already exists.
    ReleaseScriptCache();
    m_ScriptCache = AcquireScriptCache(klass, this, m_ExecutionOrder);
}

void NovaScript::SetNames(const char* className, const char* nameSpace, const char* assemblyName)
{
    m_ClassName.assign(className != nullptr ? className : "");
    m_Namespace.assign(nameSpace != nullptr ? nameSpace : "");
    m_AssemblyName.assign(assemblyName != nullptr ? assemblyName : "");
}

// Needs a class that is not null, since klass->image is read without a test;
// CreateRuntimeNovaScript checks this first. A class without an image gets an empty assembly name.
void NovaScript::InitializeFromClass(ScriptingClassPtr klass)
{
    SetText(core::string_ref());
    ScriptingClassPtr outermost = klass;
    core::string path(Scripting::GetClassName(klass), kMemString);
    // Walks outwards through the declaring classes. For Inner in Middle in Outer the path grows
    // from "Inner" to "Middle/Inner" to "Outer/Middle/Inner", and outermost ends as Outer, which
    // supplies the namespace.
    for (ScriptingClassPtr outer = Scripting::GetClassDeclaringType(klass); outer != nullptr; outer = Scripting::GetClassDeclaringType(outer))
    {
        core::string prefixed(Scripting::GetClassName(outer), kMemString);
        prefixed += "/";
        prefixed += path;
        path = prefixed;
        outermost = outer;
    }
    // The asset names the assembly by its file, as the script manager's list does.
    SetNames(path.c_str(), Scripting::GetClassNamespace(outermost), klass->image != nullptr ? klass->image->fileName.c_str() : "");
    m_PropertiesHash = Hash128();
}

NovaScript* CreateRuntimeNovaScript(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    NovaScript* script = NewObject<NovaScript>(kMemBaseObject);
    if (script == nullptr)
        return nullptr;
    script->ResetToDefaults();
    script->InitializeFromClass(klass);
    if (ScriptingManager* manager = GetScriptingManager())
        manager->AddScript(script->GetInstanceID());
    // Comes after InitializeFromClass because the class is looked up again by the names set there.
    script->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

namespace
{
// Gives null both for an ID with no object and for an object of another type, so the two searches
// can skip such entries.
NovaScript* LoadedScript(const PPtr<Object>& entry)
{
    Object* object = Object::IDToPointer(entry.GetInstanceID());
    return object != nullptr && object->Is<NovaScript>() ? static_cast<NovaScript*>(object) : nullptr;
}
}

NovaScript* FindNovaScriptForClass(const dynamic_array<PPtr<Object>>& scripts, ScriptingClassPtr klass)
{
    for (const PPtr<Object>& entry : scripts)
        if (NovaScript* script = LoadedScript(entry); script != nullptr && script->GetScriptClass() == klass)
            return script;
    return nullptr;
}

void GetRequiredComponentClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& output)
{
    output.clear();
    if (AttributeCache* cache = GetAttributeCache())
        cache->GetRequiredComponents(klass, output);
}

NovaScript* FindNovaScriptByName(const dynamic_array<PPtr<Object>>& scripts, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    // "Game.UI.Button" splits into "Game.UI" and "Button". Plain "Button" has no dot and matches
    // in any namespace, while ".Button" gives an empty namespace and matches just a script that
    // has none.
    const std::string_view nameSpace = dot != nullptr ? std::string_view(name, static_cast<size_t>(dot - name)) : std::string_view();
    const char* className = dot != nullptr ? dot + 1 : name;
    for (const PPtr<Object>& entry : scripts)
    {
        NovaScript* script = LoadedScript(entry);
        if (script == nullptr || std::strcmp(script->GetScriptClassName().c_str(), className) != 0)
            continue;
        if (dot == nullptr || std::string_view(script->GetNamespace().c_str(), script->GetNamespace().size()) == nameSpace)
            return script;
    }
    return nullptr;
}

void RegisterNovaScriptClass()
{
    // The type's base is TextAsset although the class's Super is NamedObject: the type tree places
    // scripts under text assets, while the transfers pass over the text.
    RegisterObjectClass({&NovaScript::s_Type, TextAsset::GetTypeStatic(), "NovaScript", "", "Core", 115, sizeof(NovaScript), &ProduceObjectOfType<NovaScript>});
}
