/*
 * Resolves named curves into addresses or packed words through which their values can be written.
 * MakeCurveID hashes a path and attribute, CurveIDSet gives each distinct curve a dense index, and
 * BindCurveSet resolves the curves under a root transform into the entries with those indices. A
 * curve that does not resolve leaves a default entry, so the indices stay aligned. Field offsets
 * come from type trees, cached per type except for script behaviours. WriteMaterialCurve later
 * unpacks the word that binding made for a material curve.
 */
#include "Runtime/Animation/Binding/CurveSetBinding.h"

#include <cstring>
#include <new>
#include <algorithm>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"

namespace kolvex
{
namespace
{
constexpr size_t kFirstCurveSetBuckets = 64;
constexpr uint32_t kScriptFieldOffsetBit = 0x80000000u;
constexpr int32_t kCurveSetAnimatorTypeID = 95;

TypeTreeCache* s_TypeTreeCache = nullptr;

// Clears the low two bits, so hashes 8 to 11 share key 8 and the curve comparison in Insert has to
// tell them apart. Grow probes from the stored key and so follows the same path as Insert.
uint32_t CurveSetKey(uint32_t hash)
{
    return hash & ~3u;
}

bool IsTransformValueAttribute(const char* attribute)
{
    return std::strcmp(attribute, "m_LocalRotation") == 0 || std::strcmp(attribute, "m_LocalEuler") == 0 || std::strcmp(attribute, "m_LocalPosition") == 0 ||
           std::strcmp(attribute, "m_LocalScale") == 0;
}

// Rotation and Euler curves share the address of one quaternion; only the kind records which form
// the curve has. The property must arrive reset, since an old kind would read as a match.
bool FindTransformProperty(Transform& transform, const char* attribute, BuiltinProperty& property)
{
    if (std::strcmp(attribute, "m_LocalPosition") == 0)
        property.address = const_cast<Vector3f*>(&transform.GetSerializedLocalPosition()), property.kindWord = kBindTransformPosition;
    else if (std::strcmp(attribute, "m_LocalScale") == 0)
        property.address = const_cast<Vector3f*>(&transform.GetSerializedLocalScale()), property.kindWord = kBindTransformScale;
    else if (std::strcmp(attribute, "m_LocalRotation") == 0)
        property.address = const_cast<Quaternionf*>(&transform.GetSerializedLocalRotation()), property.kindWord = kBindTransformRotation;
    else if (std::strcmp(attribute, "m_LocalEuler") == 0)
        property.address = const_cast<Quaternionf*>(&transform.GetSerializedLocalRotation()), property.kindWord = kBindTransformEuler;
    return property.kindWord != kUnbound;
}

// The type tree of a script behaviour holds its script instance's fields, which differ
// per script, so it is built for the call; other classes come from the cache.
bool FindTypeTreeProperty(TypeTreeCache& cache, Object& target, const char* attribute, BuiltinProperty& property)
{
    NovaBehaviour* behaviour = target.Is<NovaBehaviour>() ? static_cast<NovaBehaviour*>(&target) : nullptr;
    TypeTree ownTree(kMemTypeTree);
    const void* scriptInstance = nullptr;
    if (behaviour != nullptr)
    {
        scriptInstance = behaviour->HasLiveInstance() ? behaviour->GetInstance() : nullptr;
        BuildBehaviourTypeTree(*behaviour, ownTree);
    }
    const TypeTree& tree = behaviour != nullptr ? ownTree : cache.Get(target);
    const TypeTreeIterator node = tree.Root().FindChildByPath(attribute);
    if (node.IsNull())
        return false;
    const int32_t offset = tree.GetByteOffset(node);
    // This test has to precede the script bit below, because -1 has that bit set too.
    if (offset == -1)
        return false;
    int32_t kind = FieldKindOfTypeTreeNode(node);
    if (kind == kUnbound)
    {
        const char* type = node.GetTypeName();
        if (std::strcmp(type, "PPtr<Material>") == 0)
            kind = kBindMaterialReference;
        else if (std::strcmp(type, "PPtr<Sprite>") == 0)
            kind = kBindSpriteReference;
        else
            return false;
    }
    // With the top bit set the offset counts from the script instance: 0x80000010 means 16 bytes
    // into it. Without a live instance there is no base address and the lookup fails.
    if ((uint32_t(offset) & kScriptFieldOffsetBit) != 0)
    {
        if (scriptInstance == nullptr)
            return false;
        property.address = const_cast<char*>(static_cast<const char*>(scriptInstance)) + (uint32_t(offset) & ~kScriptFieldOffsetBit);
    }
    else
        property.address = reinterpret_cast<char*>(&target) + offset;
    property.kindWord = kind;
    return true;
}

bool IsTransformClass(const TypeRecord* type)
{
    return type != nullptr && type->IsDerivedFrom(Transform::GetTypeStatic());
}

// The marked transforms, sorted, so that the hierarchy walk tests each by a binary search.
typedef dynamic_array<const Transform*> MarkedTransforms;

// Stops at the first marked transform on each branch: with A and its child B both marked, only A
// is collected. The marked list must already be sorted; duplicates in it do no harm, because the
// walk meets each transform once.
void CollectAnimatedTransforms(Transform& transform, const MarkedTransforms& marked, dynamic_array<Transform*>& animated)
{
    if (std::binary_search(marked.begin(), marked.end(), static_cast<const Transform*>(&transform)))
    {
        animated.push_back(&transform);
        return;
    }
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        CollectAnimatedTransforms(*transform.GetChild(int(i)), marked, animated);
}

// Resets the entry first, so an early return leaves it unbound. For a material curve the target is
// the renderer on the same game object, as the material itself is picked by index at write time.
// The curve's script is dereferenced here and must still be alive.
void BindOneCurve(TypeTreeCache& cache, const CurveID& curve, Transform& root, BoundCurve& bound, MarkedTransforms& marked)
{
    bound = BoundCurve();
    Transform* transform = Transform::FindRelativeTransformWithPath(&root, curve.path.c_str(), false);
    if (transform == nullptr || curve.type == nullptr)
        return;
    GameObject* gameObject = transform->GetGameObject();
    const TypeRecord* type = curve.type;
    Object* target = nullptr;
    BuiltinProperty property;
    bool found = false;
    if (type == GameObject::GetTypeStatic())
    {
        target = gameObject;
        found = target != nullptr && FindBuiltinProperty(cache, type, *target, curve.attribute.c_str(), property);
    }
    else if (type->persistentTypeID == kCurveSetAnimatorTypeID)
        return;
    else if (type == Transform::GetTypeStatic())
    {
        target = transform;
        found = FindBuiltinProperty(cache, type, *target, curve.attribute.c_str(), property);
    }
    else if (type == Material::GetTypeStatic())
    {
        target = gameObject != nullptr ? gameObject->QueryComponentByType(Renderer::GetTypeStatic()) : nullptr;
        found = target != nullptr && FindBuiltinProperty(cache, type, *target, curve.attribute.c_str(), property);
    }
    else
    {
        GenericBindingRegistry& registry = GetGenericBindingRegistry();
        const int32_t script = curve.script != nullptr ? curve.script->GetInstanceID() : 0;
        const GenericBinding binding = registry.CreateGenericBinding(curve.path, type, script, curve.attribute, false);
        // Bind fills the entry directly, so a failure resets it to match other unbound curves.
        // This branch returns before the marking below and adds no animated transform.
        if (registry.Bind(binding, *transform, bound) == nullptr)
            bound = BoundCurve();
        return;
    }
    if (!found)
        return;
    if (IsTransformClass(type) && IsTransformValueAttribute(curve.attribute.c_str()))
        marked.push_back(static_cast<Transform*>(target));
    bound.address = property.address;
    bound.kind = property.kindWord;
    bound.materialIndex = property.materialIndex;
    bound.target = target;
    bound.targetInstanceID = target->GetInstanceID();
}
} // namespace

CurveID MakeCurveID(const char* path, const TypeRecord* type, const char* attribute, const Object* script)
{
    CurveID id;
    id.path = path;
    id.type = type;
    id.attribute = attribute;
    id.script = script;
    // The type index is Transform's whatever the curve's class, so curves differing only in class
    // or script share a hash and rest on the comparison in Insert.
    id.hash = ComputeCurveIDHash(id.path, id.attribute, Transform::GetTypeStatic()->runtimeTypeIndex);
    return id;
}

// ---- The curve set -----------------------------------------------------------------------

CurveIDSet::CurveIDSet() = default;

CurveIDSet::~CurveIDSet()
{
    if (m_Buckets == nullptr)
        return;
    // The buckets were built by placement new in raw storage, so their destructors are run by hand
    // before the block is freed.
    for (size_t i = 0; i < m_BucketCount; ++i)
        m_Buckets[i].~Bucket();
    FreeLabeled(m_Buckets, kMemAnimation);
}

// Takes a number of buckets, not curves, and rounds it up to a power of two from 64, as the probe
// masks need: 100 gives 128. It never shrinks the table.
void CurveIDSet::Reserve(size_t bucketCount)
{
    size_t count = kFirstCurveSetBuckets;
    while (count < bucketCount)
        count *= 2;
    if (count > m_BucketCount)
        Grow(count);
}

// The new count must be a power of two with room for the stored curves, or the search for an empty
// bucket would not end. Entries move but keep their index, so numbers already returned by Insert
// stay valid.
void CurveIDSet::Grow(size_t bucketCount)
{
    Bucket* old = m_Buckets;
    const size_t oldCount = m_BucketCount;
    m_Buckets = static_cast<Bucket*>(AllocateLabeled(sizeof(Bucket) * bucketCount, kMemAnimation, alignof(Bucket), __FILE__, __LINE__));
    for (size_t i = 0; i < bucketCount; ++i)
        new (&m_Buckets[i]) Bucket();
    m_BucketCount = bucketCount;
    for (size_t i = 0; i < oldCount; ++i)
    {
        if (old[i].key < kDeletedKey)
        {
            const size_t mask = m_BucketCount - 1;
            size_t at = old[i].key & mask;
            for (size_t step = 1; m_Buckets[at].key != kEmptyKey; ++step)
                at = (at + step) & mask;
            m_Buckets[at].key = old[i].key;
            m_Buckets[at].index = old[i].index;
            m_Buckets[at].curve = std::move(old[i].curve);
        }
        old[i].~Bucket();
    }
    if (old != nullptr)
        FreeLabeled(old, kMemAnimation);
}

// Returns the index of an equal curve, or stores a copy under the next index, counting from 0. The
// table grows only when a full probe finds neither a match nor an empty bucket: the 65th distinct
// curve takes 64 buckets to 128, and the loop probes again.
int32_t CurveIDSet::Insert(const CurveID& id)
{
    if (m_BucketCount == 0)
        Grow(kFirstCurveSetBuckets);
    const uint32_t key = CurveSetKey(id.hash);
    for (;;)
    {
        const size_t mask = m_BucketCount - 1;
        size_t at = key & mask;
        // Triangular probing visits every bucket of a power-of-two table once.
        for (size_t step = 1; step <= m_BucketCount; ++step)
        {
            Bucket& bucket = m_Buckets[at];
            if (bucket.key == kEmptyKey)
            {
                bucket.key = key;
                bucket.curve = id;
                bucket.index = int32_t(m_Size);
                ++m_Size;
                return bucket.index;
            }
            if (bucket.key == key && bucket.curve == id)
                return bucket.index;
            at = (at + step) & mask;
        }
        Grow(m_BucketCount * 2);
    }
}

// ---- Type trees ------------------------------------------------------------------------

TypeTreeCache::~TypeTreeCache()
{
    Clear();
}

const TypeTree& TypeTreeCache::Get(Object& object)
{
    // This refers to the map's own entry, so the assignment below also stores the tree. The first
    // object of a type builds it for later ones, and Clear ends the life of the returned
    // reference.
    TypeTree*& tree = m_Trees[object.GetTypeInfo()];
    if (tree == nullptr)
    {
        tree = NuvroNew<TypeTree>(kMemTypeTree, kMemTypeTree);
        BuildTypeTreeForObject(object, *tree, 0);
    }
    return *tree;
}

void TypeTreeCache::Clear()
{
    for (auto& entry : m_Trees)
        NuvroDelete(entry.second, kMemTypeTree);
    m_Trees.clear();
}

TypeTreeCache& GetTypeTreeCache()
{
    if (s_TypeTreeCache == nullptr)
        s_TypeTreeCache = NuvroNew<TypeTreeCache>(kMemAnimation);
    return *s_TypeTreeCache;
}

void ReleaseTypeTreeCache()
{
    if (s_TypeTreeCache == nullptr)
        return;
    NuvroDelete(s_TypeTreeCache, kMemAnimation);
    // Without this the next GetTypeTreeCache would return the deleted cache instead of making a
    // new one.
    s_TypeTreeCache = nullptr;
}

// ---- Binding ---------------------------------------------------------------------------

bool FindBuiltinProperty(TypeTreeCache& cache, const TypeRecord* type, Object& target, const char* attribute, BuiltinProperty& property)
{
    property = BuiltinProperty();
    // A Transform attribute other than the four handled there goes on to the type tree at the end.
    if (type == Transform::GetTypeStatic() && target.Is<Transform>() && FindTransformProperty(static_cast<Transform&>(target), attribute, property))
        return true;
    if (type == Material::GetTypeStatic())
    {
        MaterialBinding material;
        if (!ParseMaterialBinding(attribute, material))
            return false;
        // A material curve has no address; the word and the material index carry what a write
        // needs.
        property.kindWord = MaterialKindWord(material);
        property.materialIndex = material.materialIndex;
        return true;
    }
    if (type == GameObject::GetTypeStatic() && std::strcmp(attribute, "m_IsActive") == 0)
    {
        // The address is the object itself and not a bool inside it, so only the kind tells how to
        // use it.
        property.address = &target;
        property.kindWord = kBindGameObjectActive;
        return true;
    }
    if (type == GameObject::GetTypeStatic())
        return false;
    return FindTypeTreeProperty(cache, target, attribute, property) && property.kindWord != kUnbound;
}

void BindCurveSet(TypeTreeCache& cache, const CurveIDSet& curves, Transform& root, dynamic_array<BoundCurve>& bound, dynamic_array<Transform*>& animated)
{
    bound.clear();
    // Sized before binding, so that each curve's index is valid and no entry moves while it is
    // being filled.
    bound.resize_initialized(curves.Size(), BoundCurve());
    animated.clear();
    // Transforms whose position, rotation or scale is animated; only the top-most of a
    // marked subtree enters the list.
    MarkedTransforms marked(kMemTempAlloc);
    curves.ForEach([&](const CurveID& curve, int32_t index) { BindOneCurve(cache, curve, root, bound[size_t(index)], marked); });
    // The walk below uses a binary search, so the sort has to come after the last curve is bound
    // and before the walk.
    std::sort(marked.begin(), marked.end());
    CollectAnimatedTransforms(root, marked, animated);
}

bool WriteMaterialCurve(const BoundCurve& bound, float value)
{
    const int32_t kind = bound.kind & 31;
    // Kinds below the material values, and entries with a custom binding, go to the registry; true
    // then means only that the value was passed on.
    if (kind < kBindMaterialFloat || bound.customBinding != nullptr)
    {
        GetGenericBindingRegistry().SetFloat(bound, value);
        return true;
    }
    if (bound.target == nullptr || !bound.target->Is<Renderer>())
        return false;
    Renderer& renderer = static_cast<Renderer&>(*bound.target);
    // The index comes from text and may be negative, as in "[-1]._Color", and the renderer's
    // material count can change after binding, so each write checks the range.
    if (bound.materialIndex < 0 || uint32_t(bound.materialIndex) >= renderer.GetMaterialCount())
        return false;
    const uint32_t slot = uint32_t(bound.materialIndex);
    Material* shared = PPtr<Material>(renderer.GetMaterialID(slot)).Get();
    Material* material = Material::InstantiateForRenderer(shared, renderer.GetInstanceID(), 1);
    if (material == nullptr)
        return false;
    // The value is written to the returned material. If that is not the one the slot held, the
    // slot must name it, or the renderer would keep using the old one.
    if (material != shared)
        renderer.SetMaterialID(material->GetInstanceID(), slot);
    // Undoes MaterialKindWord: 15 + 5 * 32 + (1 << 29) gives kind 15, property 5 and component 1.
    // The mask on the property removes the component bits above it.
    const uint32_t word = uint32_t(bound.kind);
    const int32_t property = int32_t((word >> 5) & 0xFFFFFFu);
    const int component = int((word >> 29) & 3u);
    switch (kind)
    {
        case kBindMaterialScaleOffsetComponent:
            material->SetTextureScaleOffsetComponent(property, component, value);
            return true;
        case kBindMaterialVectorComponent:
            material->SetColorComponent(property, component, value);
            return true;
        case kBindMaterialFloat:
            material->SetFloat(property, value);
            return true;
        default:
            return false;
    }
}
} // namespace kolvex
