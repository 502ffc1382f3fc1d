#pragma once
// The binding of a set of curves named by strings to one transform hierarchy: every
// distinct animated property of a component's clips is collected once as a CurveID and
// bound once to a BoundCurve, found by the transform path under the root, then by the
// class: transform values, game-object activity, material properties of the first
// renderer, serialized fields found through type trees, and anything else through the
// generic binding registry.
//
// Paths are looked up as the transform hierarchy does: "/"-separated names, ".." for
// the parent and a leading "/" for a search from the scene roots. A path can therefore
// reach other objects of the loaded scenes, never anything outside them.

#include <cstdint>
#include <map>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Transform;
struct TypeRecord;

namespace kolvex
{
struct CurveID
{
    core::string path;
    const TypeRecord* type = nullptr;
    core::string attribute;
    const Object* script = nullptr; // the script asset of a script property
    uint32_t hash = 0;              // ComputeCurveIDHash

    bool operator==(const CurveID& other) const
    {
        return hash == other.hash && type == other.type && path == other.path && attribute == other.attribute && script == other.script;
    }
};

// A CurveID with its hash computed.
CurveID MakeCurveID(const char* path, const TypeRecord* type, const char* attribute, const Object* script);

// The distinct curves of a component's clips, each with the index of its bound curve
// (the set's size when it was inserted). Open addressing with triangular probing over a
// power-of-two bucket count.
class CurveIDSet
{
public:
    CurveIDSet();
    ~CurveIDSet();
    CurveIDSet(const CurveIDSet&) = delete;
    CurveIDSet& operator=(const CurveIDSet&) = delete;

    // The entry's index: found, or inserted with the current size.
    int32_t Insert(const CurveID& id);
    void Reserve(size_t bucketCount);
    size_t Size() const { return m_Size; }
    size_t BucketCount() const { return m_BucketCount; }
    // Calls visit(curve, index) for every entry, in bucket order.
    template<typename Visit>
    void ForEach(Visit visit) const
    {
        for (size_t i = 0; i < m_BucketCount; ++i)
            if (m_Buckets[i].key < kDeletedKey)
                visit(m_Buckets[i].curve, m_Buckets[i].index);
    }

private:
    static constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;
    static constexpr uint32_t kDeletedKey = 0xFFFFFFFEu;
    struct Bucket
    {
        uint32_t key = kEmptyKey;
        int32_t index = -1;
        CurveID curve;
    };
    void Grow(size_t bucketCount);
    Bucket* m_Buckets = nullptr;
    size_t m_BucketCount = 0;
    size_t m_Size = 0;
};

// Type trees of engine classes, built once per class from the first object met.
class TypeTreeCache
{
public:
    ~TypeTreeCache();
    const TypeTree& Get(Object& object);
    void Clear();

private:
    std::map<const TypeRecord*, TypeTree*> m_Trees;
};
TypeTreeCache& GetTypeTreeCache();
void ReleaseTypeTreeCache();

struct BuiltinProperty
{
    void* address = nullptr;
    int32_t kindWord = kUnbound;
    int32_t materialIndex = 0;
};

// Transform values, material properties, a game object's "m_IsActive" and serialized
// fields of the target found by their dotted path in its type tree. False when the
// attribute names nothing animatable there.
bool FindBuiltinProperty(TypeTreeCache& cache, const TypeRecord* type, Object& target, const char* attribute, BuiltinProperty& property);

// One bound curve per entry of the set (kind 0 where nothing binds) and the top-most
// transforms whose position, rotation or scale is animated, in hierarchy order.
void BindCurveSet(TypeTreeCache& cache, const CurveIDSet& curves, Transform& root, dynamic_array<BoundCurve>& bound, dynamic_array<Transform*>& animated);

// Material kinds write the renderer's own copy of the material at the curve's material
// index; any other kind is written as a plain value. False when the renderer has no
// material there or the kind is unknown.
bool WriteMaterialCurve(const BoundCurve& bound, float value);
} // namespace kolvex
