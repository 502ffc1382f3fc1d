/*
 * Binds a native host to a script asset, the counted cache of the script's class, and the script
 * instance. Setting the script by class, by ID or by reading it leads to Rebuild, which drops the
 * old instance and cache, acquires a new cache and then constructs or adopts an instance if the
 * cache's status allows it. The field transfers work on that instance and cache, so the script has
 * to be set before its fields are read. ManagedNovaBehaviourRef narrows which statuses and assets
 * are accepted, keeps the instance in the host's script wrapper and mirrors the cache's method
 * table.
 */
#include "Runtime/Nova/SerializableManagedRef.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Reads run on the loading thread when the visitor carries this option.
constexpr int kLoadingThreadTransferOption = 0x800000;

// Looks only in the ID map, under its lock, and so finds an asset only when it is already there.
// The type is tested before the cast because the ID may belong to another kind of object.
NovaScript* LoadedScriptAsset(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    InstanceIDMap::Lock();
    Object* object = Object::IDToPointer(instanceID);
    InstanceIDMap::Unlock();
    return object != nullptr && object->Is<NovaScript>() ? static_cast<NovaScript*>(object) : nullptr;
}

NovaScript* ResolveScriptAsset(int32_t instanceID)
{
    return PPtr<NovaScript>(instanceID).Get();
}

// The result can point into name, so the caller must keep that string alive while using it; a
// temporary would do only within one full expression.
const char* OrUnknown(const core::string& name)
{
    return name.empty() ? "Unknown" : name.c_str();
}

// Null both for a host that is no component and for a component without a game object.
const GameObject* GameObjectOf(const Object& host)
{
    return host.Is<Nuvro::Component>() ? static_cast<const Nuvro::Component&>(host).GetGameObject() : nullptr;
}
} // namespace

core::string SerializableManagedRef::GetDescription(const Object*) const
{
    return GetScriptFullName();
}

bool SerializableManagedRef::DisableBeforeRelease(Object&)
{
    return true;
}

void SerializableManagedRef::ReleaseCache()
{
    NovaScriptCache* cache = m_Cache;
    // Cleared before Release, so nothing that runs during the release can reach the cache through
    // this reference.
    m_Cache = nullptr;
    if (cache != nullptr)
        cache->Release();
}

// The instance goes first, while the cache describing its class is still held.
void SerializableManagedRef::ReleaseInstance(Object& host)
{
    if (HasInstance(host))
        SetInstance(host, nullptr);
    ReleaseCache();
}

// Resolves the asset from m_Script, so callers must store the new ID first. When an asset is
// found, its class is used and klass is ignored.
void SerializableManagedRef::Rebuild(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    RebuildScriptInstance(host, klass, instance, ResolveScriptAsset(m_Script));
}

void SerializableManagedRef::ScriptUnchanged(Object&) {}

bool SerializableManagedRef::CanAssignScript(const Object&, int32_t) const
{
    return true;
}

bool SerializableManagedRef::CanCreateInstanceOfScript(const NovaScript*, ScriptingClassPtr klass) const
{
    const int32_t status = GetStatus();
    if (status == kScriptCacheAbstract)
    {
        ErrorString(FormatString("Can not create instance of abstract class '%s'.", klass != nullptr ? Scripting::GetClassName(klass) : "").c_str());
        return false;
    }
    if (status == kScriptCacheNotDerived || status >= 0)
        return true;
    ErrorString(FormatString("Incompatible class %s : can't be instantiated.", klass != nullptr ? Scripting::GetClassName(klass) : "").c_str());
    return false;
}

// The base also takes classes with the "not derived" status; ManagedNovaBehaviourRef allows only 0
// to 2.
bool SerializableManagedRef::IsStatusAcceptable(int32_t status) const
{
    return status == kScriptCacheNotDerived || status >= 0;
}

void SerializableManagedRef::SetCache(NovaScriptCache* cache)
{
    m_Cache = cache;
}

ScriptingClassPtr SerializableManagedRef::GetScriptClass() const
{
    return m_Cache != nullptr ? m_Cache->klass : nullptr;
}

int32_t SerializableManagedRef::GetExecutionOrder() const
{
    return m_Cache != nullptr ? m_Cache->executionOrder : 0;
}

int32_t SerializableManagedRef::GetStatus() const
{
    return m_Cache != nullptr ? m_Cache->status : kScriptCacheNotInitialized;
}

ScriptingMethodPtr SerializableManagedRef::FindMethodByName(const Object& host, const char* name) const
{
    if (IsInstanceNull(host))
        return nullptr;
    return Scripting::FindMethodWithFlags(GetScriptClass(), name, Scripting::kMethodSearchInstanceOnly);
}

core::string SerializableManagedRef::GetScriptFullName() const
{
    if (const NovaScript* script = LoadedScriptAsset(m_Script))
        return script->GetScriptFullClassName();
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr)
        return core::string(kMemString);
    const char* nameSpace = Scripting::GetClassNamespace(klass);
    // Without a namespace the bare name is returned, "Config" and not ".Config".
    if (nameSpace[0] == '\0')
        return core::string(Scripting::GetClassName(klass), kMemString);
    return FormatString("%s.%s", nameSpace, Scripting::GetClassName(klass));
}

core::string SerializableManagedRef::GetScriptClassName() const
{
    if (const NovaScript* script = LoadedScriptAsset(m_Script))
        return script->GetScriptClassName();
    ScriptingClassPtr klass = GetScriptClass();
    return core::string(klass != nullptr ? Scripting::GetClassName(klass) : "", kMemString);
}

// An asset that is not listed, or that is turned down below, does not end the attempt: the class
// alone is then used, and the status of its cache decides in RebuildScriptInstance whether an
// instance is made.
void SerializableManagedRef::SetScriptByClass(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        ScriptUnchanged(host);
        return;
    }
    NovaScript* script = nullptr;
    if (const ScriptingManager* manager = GetScriptingManager())
        script = FindNovaScriptForClass(manager->GetScripts(), klass);
    if (script != nullptr && !CanCreateInstanceOfScript(script, klass))
        script = nullptr;
    if (script != nullptr && script->GetScriptClass() == nullptr)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", Scripting::GetClassName(klass)).c_str());
        script = nullptr;
    }
    if (script == nullptr)
    {
        // The ID has to be 0 before Rebuild, which resolves m_Script and would prefer an old asset
        // over klass.
        m_Script = 0;
        Rebuild(host, klass, instance);
        return;
    }
    SetScriptByID(host, script->GetInstanceID(), instance);
}

void SerializableManagedRef::SetScriptByID(Object& host, int32_t scriptID, ScriptingObjectPtr instance)
{
    // The same ID keeps the current instance and cache: nothing is rebuilt, and an instance passed
    // in is not bound. This is also how an instance made by AttachScriptForLoad survives the
    // host's own read.
    if (scriptID == m_Script)
    {
        ScriptUnchanged(host);
        return;
    }
    // An asset that doesn't fit is stored as 0. Rebuild then gets a null class, so the previous
    // instance is still released but none replaces it.
    m_Script = CanAssignScript(host, scriptID) ? scriptID : 0;
    const NovaScript* script = ResolveScriptAsset(m_Script);
    Rebuild(host, script != nullptr ? script->GetScriptClass() : nullptr, instance);
}

// Passes no instance, so the clone gets one of its own instead of sharing the other's.
void SerializableManagedRef::CopyScriptFrom(Object& host, const SerializableManagedRef& other)
{
    if (other.m_Script != 0)
        SetScriptByID(host, other.m_Script, nullptr);
    else
        SetScriptByClass(host, other.GetScriptClass(), nullptr);
}

void SerializableManagedRef::AttachScriptForLoad(Object& host, int32_t scriptID, const NovaScript& script)
{
    // Only an untouched host is given an instance here. One that already has an ID, a cache or an
    // instance keeps it, and an asset without a class is left for the later read.
    if (m_Script != 0 || m_Cache != nullptr || HasInstance(host) || script.GetScriptClass() == nullptr)
        return;
    m_Script = scriptID;
    // Marks the instance as provisional: whether the asset fits has not been asked yet, and
    // CheckScriptAttachedForLoad asks it once the host reads its script.
    m_AttachedForLoad = true;
    RebuildScriptInstance(host, script.GetScriptClass(), nullptr, &script);
}

void SerializableManagedRef::CheckScriptAttachedForLoad(Object& host, int32_t scriptID)
{
    // The mark is taken and cleared at once, so an attachment is checked by one read only. If that
    // read names another asset, nothing is done here, since SetScriptByID replaces the instance
    // anyway.
    const bool attached = m_AttachedForLoad;
    m_AttachedForLoad = false;
    if (!attached || scriptID != m_Script)
        return;
    // The same decision SetScriptByID makes for a host read without an instance.
    if (!CanAssignScript(host, scriptID))
    {
        // Cleared first, or Rebuild would resolve the refused asset again and recreate the
        // instance being dropped.
        m_Script = 0;
        Rebuild(host, nullptr, nullptr);
    }
}

// Replaces cache and instance together. With an asset, its class and execution order are used;
// with a class alone, the order is 0. The cache is read right after it is acquired, so this relies
// on AcquireScriptCache returning one even for a null class, which arrives here when an asset was
// refused or not found.
void SerializableManagedRef::RebuildScriptInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance, const NovaScript* script)
{
    // A virtual call, so that a derived reference also drops what it keeps from the old cache,
    // such as m_Methods.
    ReleaseInstance(host);
    NovaScriptCache* cache = script != nullptr ? AcquireScriptCache(script->GetScriptClass(), &host, script->GetExecutionOrder())
                                               : AcquireScriptCache(klass, &host, 0);
    // The acquired reference becomes the one this reference holds.
    SetCache(cache);
    if (IsStatusAcceptable(cache->status) && cache->klass != nullptr)
    {
        // Serves only as a success check. Both calls below receive the host and make the
        // connection themselves, so SetInstance is not called here.
        ScriptingObjectPtr created = nullptr;
        if (instance != nullptr)
            created = Scripting::ConnectScriptingWrapper(instance, &host);
        else
        {
            ScriptingExceptionPtr exception = nullptr;
            created = Scripting::NewObjectForNativeWithConstructor(cache->klass, &host, &exception);
            // A constructor that throws is logged against the host but doesn't end the rebuild;
            // whether an object came out of it is tested separately.
            if (exception != nullptr)
                Scripting::LogException(exception, host.GetInstanceID(), nullptr, true);
        }
        if (created == nullptr && IsPlayModeActive())
            WarningStringObject(FormatString("The script '%s' could not be instantiated!", GetScriptFullName().c_str()).c_str(), host.GetInstanceID());
        return;
    }
    if (!IsPlayModeActive())
        return;
    WarningStringObject(GetStatusMessage().c_str(), host.GetInstanceID());
    // Which object it is, so that a scene with many behaviours shows where to look.
    const GameObject* gameObject = GameObjectOf(host);
    // Only a missing class on a host with a game object gets this second warning. Hosts of
    // scriptable objects have no game object to name.
    if (gameObject != nullptr && cache->status == kScriptCacheClassMissing)
    {
        // Held in a local because OrUnknown returns a pointer into it.
        const core::string script = GetScriptFullName();
        const char* object = gameObject->GetName() != nullptr ? gameObject->GetName() : "";
        WarningStringObject(FormatString("The Behaviour whose script (%s) is missing is on the game object '%s'.", OrUnknown(script), object).c_str(),
                            host.GetInstanceID());
    }
}

void SerializableManagedRef::WriteScript(StreamWriteTransfer& transfer) const
{
    PPtr<NovaScript>(m_Script).TransferStreamWrite(transfer);
}

void SerializableManagedRef::ReadScript(Object& host, StreamReadTransfer& transfer)
{
    PPtr<NovaScript> script;
    script.TransferStreamRead(transfer);
    // Has to come before SetScriptByID, which sees equal IDs and would keep an attached instance
    // that doesn't fit the host.
    CheckScriptAttachedForLoad(host, script.GetInstanceID());
    SetScriptByID(host, script.GetInstanceID(), nullptr);
}

void SerializableManagedRef::WriteScriptFields(const Object& host, StreamWriteTransfer& transfer) const
{
    if (HasInstance(host))
        TransferScriptInstance(kScriptTransferStreamWrite, &transfer, GetInstance(host), GetScriptClass(), m_Cache);
}

// An object written while it had no instance (its script could not be resolved where it
// was written) stores no field bytes after its script: its instance then keeps the
// class's defaults instead of reading past the object's data.
void SerializableManagedRef::ReadScriptFields(const Object& host, StreamReadTransfer& transfer)
{
    if (HasInstance(host) && transfer.GetRemaining() != 0)
        TransferScriptInstance(kScriptTransferStreamRead, &transfer, GetInstance(host), GetScriptClass(), m_Cache);
}

void SerializableManagedRef::BuildScriptFieldsTypeTree(const Object& host, TypeTreeTransfer& transfer)
{
    if (HasInstance(host))
        TransferScriptInstance(kScriptTransferTypeTree, &transfer, GetInstance(host), GetScriptClass(), m_Cache);
}

void SerializableManagedRef::RemapScriptFields(const Object& host, RemapTransfer& transfer)
{
    if (HasInstance(host))
        TransferScriptInstance(kScriptTransferRemap, &transfer, GetInstance(host), GetScriptClass(), m_Cache);
}

// Former names registered for the script's class find its renamed fields.
void SerializableManagedRef::ReadScriptFieldsChecked(const Object& host, CheckedReadTransfer& transfer)
{
    if (!HasInstance(host))
        return;
    ScriptingClassPtr klass = GetScriptClass();
    // Remembered and put back afterwards, so that the rest of the host is read under the name that
    // applied before the script's fields.
    const char* previous = transfer.GetCurrentClassName();
    transfer.SetCurrentClassName(klass != nullptr ? Scripting::GetClassName(klass) : nullptr);
    TransferScriptInstance(kScriptTransferCheckedRead, &transfer, GetInstance(host), klass, m_Cache);
    transfer.SetCurrentClassName(previous);
}

void SerializableManagedRef::BuildScriptTypeTree(TypeTreeTransfer& transfer)
{
    PPtr<NovaScript>(m_Script).TransferTypeTree(transfer, "m_Script");
}

void SerializableManagedRef::ReadScriptChecked(Object& host, CheckedReadTransfer& transfer)
{
    // An absent field keeps the current ID.
    PPtr<NovaScript> script(m_Script);
    script.TransferCheckedRead(transfer, "m_Script");
    CheckScriptAttachedForLoad(host, script.GetInstanceID());
    SetScriptByID(host, script.GetInstanceID(), nullptr);
}

void SerializableManagedRef::RemapScript(Object& host, RemapTransfer& transfer)
{
    PPtr<NovaScript> script(m_Script);
    script.TransferRemap(transfer, "m_Script");
    // An unchanged ID is skipped entirely. SetScriptByID would keep the instance too, but would
    // also call ScriptUnchanged, which can warn about a missing script.
    if (script.GetInstanceID() != m_Script)
        SetScriptByID(host, script.GetInstanceID(), nullptr);
}

bool ManagedNovaBehaviourRef::IsInstanceNull(const Object& host) const
{
    return host.GetScriptObjectHandle().Resolve() == nullptr;
}

void ManagedNovaBehaviourRef::SetInstance(Object& host, ScriptingObjectPtr instance)
{
    host.SetScriptWrapper(instance);
}

// A null host, a null name and an empty name all read "(null)".
core::string ManagedNovaBehaviourRef::GetDescription(const Object* host) const
{
    const char* name = host != nullptr ? host->GetName() : nullptr;
    return core::string(name != nullptr && name[0] != '\0' ? name : "(null)", kMemString);
}

// Runs the script's disable callbacks where they are due and returns whether the instance is still
// there afterwards. A host that had no instance to begin with returns true, so false means that
// the instance went away during the callbacks.
bool ManagedNovaBehaviourRef::DisableBeforeRelease(Object& host)
{
    if (IsInstanceNull(host))
        return true;
    const NovaScriptCache* cache = GetCache();
    // A state machine behaviour is disabled here when it is shared between animators or its host
    // is not persistent; other scripts only when they are scriptable objects. So a persistent,
    // unshared state machine behaviour gets no callback, and neither does an ordinary behaviour.
    const bool disable = cache != nullptr && (cache->isStateMachineBehaviour ? cache->sharedBetweenAnimators || !host.IsPersistent() : cache->IsScriptableObject());
    if (disable)
    {
        ScriptMethodCall onDisable(GetInstance(host), cache->GetMethod(kSlotOnDisable));
        onDisable.contextInstanceID = host.GetInstanceID();
        if (onDisable.GetMethod() != nullptr)
            onDisable.Invoke();
        // The first callback is script code and may have removed the instance, so it is looked up
        // anew before the second.
        if (!IsInstanceNull(host))
        {
            ScriptMethodCall onDisableInternal(GetInstance(host), cache->GetMethod(kSlotOnDisableInternal));
            onDisableInternal.contextInstanceID = host.GetInstanceID();
            if (onDisableInternal.GetMethod() != nullptr)
                onDisableInternal.Invoke();
        }
    }
    return !IsInstanceNull(host);
}

void ManagedNovaBehaviourRef::ReleaseInstance(Object& host)
{
    SerializableManagedRef::ReleaseInstance(host);
    // m_Methods points into the cache that was just given up. The base clears m_Cache directly,
    // without SetCache, so the pointer must be reset here or it would dangle.
    m_Methods = nullptr;
}

// A registered behaviour leaves its manager while instance and method table are swapped, and
// registers again with the new ones in place. One that was not registered stays that way.
void ManagedNovaBehaviourRef::Rebuild(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    Behaviour* behaviour = host.Is<Behaviour>() ? static_cast<Behaviour*>(&host) : nullptr;
    const bool registered = behaviour != nullptr && behaviour->IsRegistered();
    if (registered)
        behaviour->UnregisterFromManager();
    SerializableManagedRef::Rebuild(host, klass, instance);
    if (registered)
        behaviour->RegisterWithManager();
}

// Reached when the same ID is set again or a null class is given. It warns only in play mode and
// only when no class is known.
void ManagedNovaBehaviourRef::ScriptUnchanged(Object& host)
{
    if (!IsPlayModeActive() || GetScriptClass() != nullptr)
        return;
    const GameObject* gameObject = GameObjectOf(host);
    const char* name = gameObject != nullptr ? gameObject->GetName() : nullptr;
    WarningStringObject(FormatString("The referenced script on this Behaviour (Game Object '%s') is missing!", name != nullptr ? name : "<null>").c_str(),
                        host.GetInstanceID());
}

core::string ManagedNovaBehaviourRef::GetStatusMessage() const
{
    const int32_t status = GetStatus();
    if (status >= 0)
        return core::string(kMemString);
    const core::string name = GetScriptFullName();
    // The text for a status is itself a format string that takes the script's name.
    return FormatString(GetScriptCacheStatusMessage(status), OrUnknown(name));
}

// Decides whether an asset's kind suits the host, where statuses 1 and 2 count as scriptable. On a
// game object those are refused: an asset with status 1 makes SetScriptByID store 0. A negative
// status, such as that of a missing class, passes there, so the host keeps the ID of a script that
// can't run at present.
bool ManagedNovaBehaviourRef::CanAssignScript(const Object& host, int32_t scriptID) const
{
    const NovaScript* script = ResolveScriptAsset(scriptID);
    // An ID that resolves to nothing is accepted, so the reference is kept although its asset is
    // absent.
    if (script == nullptr)
        return true;
    const int32_t status = script->GetScriptCache() != nullptr ? script->GetScriptCache()->status : kScriptCacheNotInitialized;
    const bool scriptable = status == 1 || status == 2;
    if (GameObjectOf(host) != nullptr)
        return !scriptable;
    // A host that has had no script yet takes either kind; this is how a newly produced host comes
    // to hold a scriptable object.
    if (m_Script == 0 && GetCache() == nullptr)
        return true;
    // A host of a scriptable object may change to anything but a behaviour script; the remaining
    // hosts, below, may not change to a scriptable one.
    if (GetCache() != nullptr && GetCache()->IsScriptableObject())
        return status != kScriptCacheNovaBehaviour;
    return !scriptable;
}

// Judges the asset's own cache, not the one this reference holds, because it is asked before the
// script is set. Statuses 0 to 2 pass; an asset without a cache, or with status 3, is refused with
// an error.
bool ManagedNovaBehaviourRef::CanCreateInstanceOfScript(const NovaScript* script, ScriptingClassPtr klass) const
{
    const NovaScriptCache* cache = script != nullptr ? script->GetScriptCache() : nullptr;
    const int32_t status = cache != nullptr ? cache->status : kScriptCacheNotInitialized;
    const char* name = klass != nullptr ? Scripting::GetClassName(klass) : "";
    // Tested before the range check, so that an abstract class gets its own message.
    if (status == kScriptCacheAbstract)
    {
        ErrorString(FormatString("Can not create instance of abstract class '%s'.", name).c_str());
        return false;
    }
    if (cache == nullptr || status < 0 || status > 2)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name).c_str());
        return false;
    }
    return true;
}

void ManagedNovaBehaviourRef::SetCache(NovaScriptCache* cache)
{
    SerializableManagedRef::SetCache(cache);
    // Borrowed from the cache's storage, so it is valid only as long as this reference holds that
    // cache.
    m_Methods = cache != nullptr ? cache->methods.data() : nullptr;
}

ScriptingObjectPtr GetScriptObjectForInstanceID(int32_t instanceID, int transferOptions)
{
    if ((transferOptions & kLoadingThreadTransferOption) == 0)
        return Scripting::GetScriptingWrapperForInstanceID(instanceID);
    // On this path an ID of 0 is answered here and never reaches FindOrLoad.
    if (instanceID == 0)
        return nullptr;
    return Scripting::GetScriptingWrapper(Object::FindOrLoad(instanceID, true));
}
