#pragma once
// Object-level transfers over memory: an object's byte image (exactly what its stream
// write produces, no header), its current type tree, copies of serialized state
// between two objects of one class, and the objects reachable through hierarchy
// references.

#include <cstdint>
#include <set>

#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class TypeTree;

// Follows references carrying the hierarchy flag 0x40 and collects every object reached.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(ids) {}
    int32_t GenerateID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>& m_IDs;
};

void BuildTypeTreeForObject(Object& object, TypeTree& tree, int options);
void WriteObjectToBytes(Object& object, dynamic_array<uint8_t>& bytes, int options);
void ReadObjectFromBytes(Object& object, const dynamic_array<uint8_t>& bytes, int options);
void CopySerialized(Object& source, Object& destination);
void CollectHierarchyIDs(Object& root, std::set<int32_t>& ids);
