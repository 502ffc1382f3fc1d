/*
 * Resolves instance IDs to objects and moves references through streams, type trees, checked reads
 * and remapping. With the serialized-file option set, the persistent manager converts between an
 * instance ID and a file and path ID pair; otherwise the file ID field carries the instance ID
 * unchanged. Both forms take the same 12 bytes, so one type tree layout describes either. Zero
 * means null throughout and is answered before the registry or the manager is asked.
 */
#include "Runtime/BaseClasses/PPtr.h"

#include <cstring>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID)
{
    if (instanceID == 0)
        return {};
    return GetPersistentManager().InstanceIDToFileAndPathID(instanceID);
}

int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID)
{
    // The path ID alone decides null: the pair (2, 0) gives 0 whatever file it names.
    if (pathID == 0)
        return 0;
    return GetPersistentManager().FileAndPathIDToInstanceID(fileID, pathID);
}

namespace pptr_detail
{
Object* Dereference(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // Live objects are answered from the registry, so a load is attempted only for an ID that
    // misses there.
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return Object::LoadByInstanceID(instanceID);
}

Object* DereferenceThreadSafe(int32_t instanceID, bool threadSafe)
{
    if (!threadSafe)
        return Dereference(instanceID);
    if (instanceID == 0)
        return nullptr;
    return GetPersistentManager().FindOrLoadObjectThreadSafe(instanceID, 0);
}

Object* DereferenceRead(int32_t instanceID, int transferOptions)
{
    if (instanceID == 0)
        return nullptr;
    // Only a file read looks among the objects being loaded. An ID found in neither place falls
    // through to the ordinary dereference, as does every in-memory read.
    if ((transferOptions & kSerializedFile) != 0)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            return object;
        if (Object* loading = GetPersistentManager().FindLoadingObject(instanceID))
            return loading;
    }
    return Dereference(instanceID);
}

void TransferStreamWrite(int32_t instanceID, StreamWriteTransfer& transfer)
{
    if (transfer.IsSerializingForFile())
    {
        const LocalSerializedObjectIdentifier identifier = InstanceIDToFileAndPathID(instanceID);
        transfer.Write<int32_t>(identifier.fileID);
        transfer.Write<int64_t>(identifier.pathID);
    }
    else
    {
        // Instance ID -12 becomes F4 FF FF FF in little-endian order, then eight zero bytes. The
        // zero path ID keeps the length equal to the file form, so whatever follows the reference
        // stays aligned with the reader.
        transfer.Write<int32_t>(instanceID);
        transfer.Write<int64_t>(0);
    }
}

int32_t TransferStreamRead(StreamReadTransfer& transfer)
{
    const int32_t fileID = transfer.Read<int32_t>();
    const int64_t pathID = transfer.Read<int64_t>();
    // Checked after both reads, so a stream that ends inside the path ID gives null instead of
    // trusting the file ID it did deliver.
    if (transfer.HasFailed())
        return 0;
    if (transfer.IsSerializingForFile())
        return FileAndPathIDToInstanceID(fileID, pathID);
    return fileID;
}

namespace
{
const uint32_t kReferenceFieldFlags = 0x800001;

core::string ReferenceTypeName(const char* className)
{
    // A null name falls back to the base class: "TagManager" gives "PPtr<TagManager>", null gives
    // "PPtr<Object>".
    return core::string("PPtr<") + (className != nullptr ? className : "Object") + ">";
}

core::string ReferenceTypeName(const TypeRecord* type)
{
    return ReferenceTypeName(type != nullptr ? type->className : nullptr);
}
} // namespace

void TransferTypeTree(const TypeRecord* type, const char* name, const int32_t* instanceID, uint32_t metaFlags, TypeTreeTransfer& transfer)
{
    TransferTypeTreeNamed(type != nullptr ? type->className : nullptr, name, instanceID, metaFlags, transfer);
}

void TransferTypeTreeNamed(const char* className, const char* name, const void* address, uint32_t metaFlags, TypeTreeTransfer& transfer)
{
    // The field's type wraps the class name; a name passed already wrapped would be stored as
    // "PPtr<PPtr<...>>", which no reader of the type tree matches.
    DebugAssertMsg(className == nullptr || std::strncmp(className, "PPtr<", 5) != 0, "a reference's class name is passed bare, not as \"PPtr<...>\"");
    transfer.BeginField(name, ReferenceTypeName(className).c_str(), address, metaFlags);
    // The two parts get no address because memory holds one 32-bit ID, not this pair; only the
    // enclosing field points at it. Names, types and order must match what TransferCheckedRead
    // asks for and what the stream functions write.
    transfer.TransferBasic("m_FileID", "int", nullptr, 4, kReferenceFieldFlags);
    transfer.TransferBasic("m_PathID", "SInt64", nullptr, 8, kReferenceFieldFlags);
    transfer.EndField();
}

int32_t TransferCheckedRead(int32_t instanceID, const TypeRecord* type, const char* name, CheckedReadTransfer& transfer)
{
    // The stored reference may name another class: its bytes are the same. The transfer
    // keeps the type name while the field is open, so the text lives until EndField.
    const core::string typeName = ReferenceTypeName(type);
    // A field missing from the stored layout keeps the ID the caller already had, unlike a read
    // past the end of the data below, which resets it to null.
    if (transfer.BeginField(name, typeName.c_str(), nullptr, true) == kFieldAbsent)
        return instanceID;
    int32_t fileID = 0;
    int64_t pathID = 0;
    transfer.TransferBasic(fileID, "m_FileID", "int");
    transfer.TransferBasic(pathID, "m_PathID", "SInt64");
    transfer.EndField();
    if (transfer.GetCachedReader().IsOutOfBounds())
        return 0;
    if (transfer.GetOptions() & kSerializedFile)
        return FileAndPathIDToInstanceID(fileID, pathID);
    return fileID;
}

void TransferRemap(int32_t& instanceID, const char* name, uint32_t metaFlags, RemapTransfer& transfer)
{
    transfer.TransferPPtr(instanceID, name, metaFlags);
}
} // namespace pptr_detail
