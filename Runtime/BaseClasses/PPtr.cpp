#include "Runtime/BaseClasses/PPtr.h"

#include "Runtime/Serialization/StreamTransfer.h"

LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID)
{
    if (instanceID == 0)
        return {};
    return GetPersistentManager().InstanceIDToFileAndPathID(instanceID);
}

int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID)
{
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
        transfer.Write<int32_t>(instanceID);
        transfer.Write<int64_t>(0);
    }
}

int32_t TransferStreamRead(StreamReadTransfer& transfer)
{
    const int32_t fileID = transfer.Read<int32_t>();
    const int64_t pathID = transfer.Read<int64_t>();
    if (transfer.HasFailed())
        return 0;
    if (transfer.IsSerializingForFile())
        return FileAndPathIDToInstanceID(fileID, pathID);
    return fileID;
}
} // namespace pptr_detail
