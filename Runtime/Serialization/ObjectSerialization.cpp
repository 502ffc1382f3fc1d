/*
 * Runs an object's own transfer methods against memory to save, load, copy and describe it, and to
 * walk its references. Copying chains the other steps: the types are compared, for some classes
 * the built type trees as well, and then the source is written to a temporary array that the
 * destination reads back. Failures are logged and not returned, so a caller gets no result to
 * test.
 */
#include "Runtime/Serialization/ObjectSerialization.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ScriptInstanceRange.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/MemoryCacheWriter.h"
#include "Runtime/Serialization/ScriptThreadStorage.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
const uint32_t kHierarchyReferenceFlag = 0x40;
const char* const kTypesDoNotMatch = "Source and Destination Types do not match";
} // namespace

// Returns the ID unchanged, so the remap pass visits references without rewriting them. Each newly
// reached object runs its own RemapReferences with this same functor, so the recursion is as deep
// as the chain of references.
int32_t IDCollectorFunctor::GenerateID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kHierarchyReferenceFlag) == 0)
        return instanceID;
    Object* object = PPtr<Object>::Dereference(instanceID);
    // Inserting before descending ends cycles: a second arrival finds the ID present and goes no
    // further. An ID that resolves to no object is not collected.
    if (object != nullptr && m_IDs.insert(instanceID).second)
    {
        RemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        object->RemapReferences(transfer);
    }
    return instanceID;
}

void BuildTypeTreeForObject(Object& object, TypeTree& tree, int options)
{
    // Starts again from an empty tree under the same memory label, so nodes of an earlier build do
    // not remain.
    tree = TypeTree(tree.GetLabel());
    const TypeRecord* type = object.GetTypeInfo();
    const int32_t size = type != nullptr && type->size > 0 ? type->size : 0;
    TypeTreeTransfer transfer(tree, options, &object, size);
    // Fields of a hosted script instance get offsets into that instance, bit 31 set.
    const ScriptInstanceRange script = GetScriptInstanceRange(object);
    if (script.instance != nullptr)
        transfer.SetScriptData(script.instance, script.size);
    transfer.BeginField("Base", type != nullptr ? type->className : "Object", &object, 0);
    object.BuildTypeTree(transfer);
    transfer.EndField();
}

void WriteObjectToBytes(Object& object, dynamic_array<uint8_t>& bytes, int options)
{
    bytes.clear_dealloc();
    MemoryCacheWriter provider(bytes);
    StreamWriteTransfer transfer(provider, options);
    object.WriteToStream(transfer);
    // Taken before Complete; once the write is finished the array has to hold exactly this many
    // bytes.
    const uint64_t position = transfer.GetPosition();
    if (!transfer.Complete() || position != bytes.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromBytes(Object& object, const dynamic_array<uint8_t>& bytes, int options)
{
    MemoryCacheReader provider(bytes);
    StreamReadTransfer transfer(provider, 0, bytes.size(), options);
    transfer.SetMemLabel(object.GetMemoryLabel());
    ScriptThreadValuesCleared scriptValuesCleared;
    object.ReadFromStream(transfer);
    if (transfer.End() > bytes.size())
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    // Compares the addresses of the type records, so a derived class does not match its base.
    if (source.GetTypeInfo() != destination.GetTypeInfo())
    {
        ErrorString(kTypesDoNotMatch);
        return;
    }
    if (source.QueryFlag16())
    {
        // Classes whose layout depends on the instance compare their trees first.
        TypeTree sourceTree(kMemTempAlloc);
        TypeTree destinationTree(kMemTempAlloc);
        BuildTypeTreeForObject(source, sourceTree, kCopyIntoClone);
        BuildTypeTreeForObject(destination, destinationTree, kCopyIntoClone);
        // Checked before anything is read into destination, so a mismatch leaves its fields as
        // they were.
        if (!TypeTreesEqual(sourceTree.Root(), destinationTree.Root()))
        {
            ErrorString(kTypesDoNotMatch);
            return;
        }
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(source, bytes, kCopyIntoClone);
    ReadObjectFromBytes(destination, bytes, kCopyIntoClone);
    // Both calls need the fields in place, so they follow the read.
    destination.CheckConsistency();
    destination.OnLoaded(0);
}

void CollectHierarchyIDs(Object& root, std::set<int32_t>& ids)
{
    IDCollectorFunctor collector(ids);
    // Passing the flag for the root itself gets it through the filter in GenerateID, so the root's
    // own ID is part of the result.
    collector.GenerateID(root.GetInstanceID(), kHierarchyReferenceFlag);
}
