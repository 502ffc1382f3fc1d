#pragma once
// PPtr<T>: a reference to an engine object. In memory it is the target's instance ID
// (0 = null), so references survive the target being unloaded and reloaded. In a
// serialized file it is (m_FileID int32, m_PathID int64) without padding; with the
// serialized-file option clear (in-memory copies) m_FileID carries the instance ID and
// m_PathID is 0.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/PersistentManager.h"

class StreamWriteTransfer;
class StreamReadTransfer;
class TypeTreeTransfer;
class CheckedReadTransfer;
class RemapTransfer;

namespace pptr_detail
{
Object* Dereference(int32_t instanceID);
Object* DereferenceThreadSafe(int32_t instanceID, bool threadSafe);
// The object a reference just read names. A read from a file runs inside a load that
// may still hold the object pending: it is found (or produced) there instead of
// starting a load of its own, which a load in progress refuses.
Object* DereferenceRead(int32_t instanceID, int transferOptions);
void TransferStreamWrite(int32_t instanceID, StreamWriteTransfer& transfer);
int32_t TransferStreamRead(StreamReadTransfer& transfer);
void TransferTypeTree(const TypeRecord* type, const char* name, const int32_t* instanceID, uint32_t metaFlags, TypeTreeTransfer& transfer);
// The same for a referenced class named by text, registered or not.
void TransferTypeTreeNamed(const char* className, const char* name, const void* address, uint32_t metaFlags, TypeTreeTransfer& transfer);
int32_t TransferCheckedRead(int32_t instanceID, const TypeRecord* type, const char* name, CheckedReadTransfer& transfer);
void TransferRemap(int32_t& instanceID, const char* name, uint32_t metaFlags, RemapTransfer& transfer);
} // namespace pptr_detail

LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID);
int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID);

template<typename T>
class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The registry's object, else the one the persistent manager loads; null for a
    // destroyed run-time object or one of another type.
    T* Get() const
    {
        Object* object = pptr_detail::Dereference(m_InstanceID);
        return object != nullptr && object->IsDerivedFrom(T::GetTypeStatic()) ? static_cast<T*>(object) : nullptr;
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

    static Object* Dereference(int32_t instanceID) { return pptr_detail::Dereference(instanceID); }
    static Object* DereferenceThreadSafe(int32_t instanceID, bool threadSafe) { return pptr_detail::DereferenceThreadSafe(instanceID, threadSafe); }

    void TransferStreamWrite(StreamWriteTransfer& transfer) const { pptr_detail::TransferStreamWrite(m_InstanceID, transfer); }
    void TransferStreamRead(StreamReadTransfer& transfer) { m_InstanceID = pptr_detail::TransferStreamRead(transfer); }
    // A field "PPtr<" + class name + ">" with "m_FileID" (int) and "m_PathID" (SInt64).
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags = 0) const
    {
        pptr_detail::TransferTypeTree(T::GetTypeStatic(), name, &m_InstanceID, metaFlags, transfer);
    }
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
    {
        m_InstanceID = pptr_detail::TransferCheckedRead(m_InstanceID, T::GetTypeStatic(), name, transfer);
    }
    void TransferRemap(RemapTransfer& transfer, const char* name, uint32_t metaFlags = 0)
    {
        pptr_detail::TransferRemap(m_InstanceID, name, metaFlags, transfer);
    }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};
