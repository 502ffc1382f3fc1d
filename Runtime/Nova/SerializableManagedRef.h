#pragma once
// The script reference of an object that hosts a script instance: the script asset it
// names ("m_Script", an instance ID, 0 for none) and the counted reference to the
// script's method cache. It creates, binds, replaces and releases the instance; the
// instance itself is the host's script wrapper, reached through the host's handle.
//
// The host calls ReleaseInstance before it is destroyed: the reference's destructor
// releases nothing.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"

class Object;
class NovaScript;
struct NovaScriptCache;
class SerializableManagedRef;

// Implemented by native objects that embed a script reference.
class IManagedObjectHost
{
public:
    virtual SerializableManagedRef& GetManagedReference() = 0;
    virtual const SerializableManagedRef& GetManagedReference() const = 0;
    virtual void ReleaseManagedObject() = 0;

protected:
    ~IManagedObjectHost() = default;
};

class SerializableManagedRef
{
public:
    SerializableManagedRef() = default;
    virtual ~SerializableManagedRef() = default;
    SerializableManagedRef(const SerializableManagedRef&) = delete;
    SerializableManagedRef& operator=(const SerializableManagedRef&) = delete;

    virtual bool IsInstanceNull(const Object& host) const = 0;
    virtual bool HasInstance(const Object& host) const = 0;
    virtual ScriptingObjectPtr GetInstance(const Object& host) const = 0;
    virtual void SetInstance(Object& host, ScriptingObjectPtr instance) = 0;
    virtual core::string GetDescription(const Object* host) const;
    virtual bool DisableBeforeRelease(Object& host);
    virtual void ReleaseInstance(Object& host);
    virtual void Rebuild(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance);
    virtual void ScriptUnchanged(Object& host);
    virtual core::string GetStatusMessage() const = 0;
    virtual bool CanAssignScript(const Object& host, int32_t scriptID) const;
    virtual bool CanCreateInstanceOfScript(const NovaScript* script, ScriptingClassPtr klass) const;
    virtual bool IsStatusAcceptable(int32_t status) const;
    virtual void SetCache(NovaScriptCache* cache);

    int32_t GetScriptID() const { return m_Script; }
    NovaScriptCache* GetCache() const { return m_Cache; }
    ScriptingClassPtr GetScriptClass() const;
    int32_t GetExecutionOrder() const;
    int32_t GetStatus() const;  // -1 without cache
    ScriptingMethodPtr FindMethodByName(const Object& host, const char* name) const;
    // The asset's "Namespace.Class" when m_Script names a loaded script asset, else the
    // cache class's; empty without either.
    core::string GetScriptFullName() const;
    core::string GetScriptClassName() const;

    // Sets the script from a class: its listed asset when an acceptable one exists,
    // else the class alone. instance, when given, is bound instead of a new one.
    void SetScriptByClass(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void SetScriptByID(Object& host, int32_t scriptID, ScriptingObjectPtr instance);
    // A clone's script: the other's asset, or its class when it names none.
    void CopyScriptFrom(Object& host, const SerializableManagedRef& other);
    // The script a load names for a host it has just produced, before any object of the
    // load reads its fields: the instance is made now, so that a field naming the host
    // finds it. The host's own read of "m_Script" keeps it when it names the same asset
    // and the asset fits the host (known once its game object is read).
    void AttachScriptForLoad(Object& host, int32_t scriptID, const NovaScript& script);

    // The "m_Script" field in each visitor's form ("PPtr<NovaScript>"); reading and
    // remapping set the script, which makes the instance before the fields are read.
    void WriteScript(StreamWriteTransfer& transfer) const;
    void ReadScript(Object& host, StreamReadTransfer& transfer);
    void BuildScriptTypeTree(TypeTreeTransfer& transfer);
    void ReadScriptChecked(Object& host, CheckedReadTransfer& transfer);
    void RemapScript(Object& host, RemapTransfer& transfer);
    // The script instance's serialized fields, when there is an instance.
    void WriteScriptFields(const Object& host, StreamWriteTransfer& transfer) const;
    void ReadScriptFields(const Object& host, StreamReadTransfer& transfer);
    void BuildScriptFieldsTypeTree(const Object& host, TypeTreeTransfer& transfer);
    void RemapScriptFields(const Object& host, RemapTransfer& transfer);
    void ReadScriptFieldsChecked(const Object& host, CheckedReadTransfer& transfer);

protected:
    void RebuildScriptInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance, const NovaScript* script);
    void ReleaseCache();

    int32_t m_Script = 0;
    NovaScriptCache* m_Cache = nullptr;

private:
    // After a read of "m_Script" naming scriptID: an instance made by AttachScriptForLoad
    // is dropped when the asset does not fit the host.
    void CheckScriptAttachedForLoad(Object& host, int32_t scriptID);

    bool m_AttachedForLoad = false;
};

// The instance lives in the host's own script wrapper.
class ObjectStoredSerializableManagedRef : public SerializableManagedRef
{
};

// The reference of script behaviours and of the hosts of scriptable objects.
class ManagedNovaBehaviourRef : public ObjectStoredSerializableManagedRef
{
public:
    bool IsInstanceNull(const Object& host) const override;
    bool HasInstance(const Object& host) const override { return !IsInstanceNull(host); }
    // Inline, so that a behaviour's per-frame calls reach the wrapper without a call.
    ScriptingObjectPtr GetInstance(const Object& host) const final { return host.GetScriptObjectHandle().Resolve(); }
    void SetInstance(Object& host, ScriptingObjectPtr instance) override;
    core::string GetDescription(const Object* host) const override;
    bool DisableBeforeRelease(Object& host) override;
    void ReleaseInstance(Object& host) override;
    void Rebuild(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance) override;
    void ScriptUnchanged(Object& host) override;
    core::string GetStatusMessage() const override;
    bool CanAssignScript(const Object& host, int32_t scriptID) const override;
    bool CanCreateInstanceOfScript(const NovaScript* script, ScriptingClassPtr klass) const override;
    bool IsStatusAcceptable(int32_t status) const override { return status >= 0 && status <= 2; }
    void SetCache(NovaScriptCache* cache) override;

    // The cache's method slots, read by behaviours with one load; null without cache.
    const ScriptingMethodPtr* GetMethods() const { return m_Methods; }

private:
    const ScriptingMethodPtr* m_Methods = nullptr;
};

// The script object of an engine-object reference in a script field: the object's
// wrapper. With transfer option 0x800000 (a read on the loading thread) the object is
// looked up without loading on the main thread.
ScriptingObjectPtr GetScriptObjectForInstanceID(int32_t instanceID, int transferOptions);
