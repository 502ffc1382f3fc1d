/*
 * Holds the block of common names and a registry that maps a text to its pooled copy or byte
 * offset. The registry hashes the block once, on construction, and its entries point into the
 * block without copying text. One instance is shared through an atomic pointer: readers load it
 * without a lock, while creation and destruction take a mutex. It is built by the static
 * initialisation or by the first GetCommonStringRegistry call, whichever comes first.
 */
#include "Runtime/Utilities/CommonStrings.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/StaticInit.h"

// One name per line; the literal's own terminating zero is the block's final byte.
const char TypeTreeCommonStrings[kCommonStringsBlockBytes] =
    "AABB\0"
    "AnimationClip\0"
    "AnimationCurve\0"
    "AnimationState\0"
    "Array\0"
    "Base\0"
    "BitField\0"
    "bitset\0"
    "bool\0"
    "char\0"
    "ColorRGBA\0"
    "Component\0"
    "data\0"
    "deque\0"
    "double\0"
    "dynamic_array\0"
    "FastPropertyName\0"
    "first\0"
    "float\0"
    "Font\0"
    "GameObject\0"
    "Generic Nova\0"
    "GradientNEW\0"
    "GUID\0"
    "GUIStyle\0"
    "int\0"
    "list\0"
    "long long\0"
    "map\0"
    "Matrix4x4f\0"
    "MdFour\0"
    "NovaBehaviour\0"
    "NovaScript\0"
    "m_ByteSize\0"
    "m_Curve\0"
    "m_EditorClassIdentifier\0"
    "m_EditorHideFlags\0"
    "m_Enabled\0"
    "m_ExtensionPtr\0"
    "m_GameObject\0"
    "m_Index\0"
    "m_IsArray\0"
    "m_IsStatic\0"
    "m_MetaFlag\0"
    "m_Name\0"
    "m_ObjectHideFlags\0"
    "m_PrefabInternal\0"
    "m_PrefabParentObject\0"
    "m_Script\0"
    "m_StaticEditorFlags\0"
    "m_Type\0"
    "m_Version\0"
    "Object\0"
    "pair\0"
    "PPtr<Component>\0"
    "PPtr<GameObject>\0"
    "PPtr<Material>\0"
    "PPtr<NovaBehaviour>\0"
    "PPtr<NovaScript>\0"
    "PPtr<Object>\0"
    "PPtr<Prefab>\0"
    "PPtr<Sprite>\0"
    "PPtr<TextAsset>\0"
    "PPtr<Texture>\0"
    "PPtr<Texture2D>\0"
    "PPtr<Transform>\0"
    "Prefab\0"
    "Quaternionf\0"
    "Rectf\0"
    "RectInt\0"
    "RectOffset\0"
    "second\0"
    "set\0"
    "short\0"
    "size\0"
    "SInt16\0"
    "SInt32\0"
    "SInt64\0"
    "SInt8\0"
    "staticvector\0"
    "string\0"
    "TextAsset\0"
    "TextMesh\0"
    "Texture\0"
    "Texture2D\0"
    "Transform\0"
    "TypelessData\0"
    "UInt16\0"
    "UInt32\0"
    "UInt64\0"
    "UInt8\0"
    "unsigned int\0"
    "unsigned long long\0"
    "unsigned short\0"
    "vector\0"
    "Vector2f\0"
    "Vector3f\0"
    "Vector4f\0"
    "m_ScriptingClassIdentifier\0"
    "Gradient\0"
    "Type*\0"
    "int2_storage\0"
    "int3_storage\0"
    "BoundsInt\0"
    "m_CorrespondingSourceObject\0"
    "m_PrefabInstance\0"
    "m_PrefabAsset\0";

namespace
{
// Both objects are constant-initialised, so they are usable even when another file's static
// initialiser asks for the registry first.
std::atomic<CommonStringRegistry*> s_CommonStringRegistry{nullptr};
std::mutex s_RegistryCreation;

// Built before the lazy statics and module initialisers that intern their names.
StaticInitRegistration s_RegistryStaticInit([](void*) { CreateCommonStringRegistry(); }, [](void*) { DestroyCommonStringRegistry(); },
                                            kCommonStringRegistryStaticInitOrder);
} // namespace

CommonStringRegistry::CommonStringRegistry(MemLabelId label)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket = dynamic_array<Entry>(label);
    // Steps from name to name over the zero bytes: AABB starts at 0 and AnimationClip at 5. The
    // final zero byte adds an entry for the empty text.
    for (size_t position = 0; position < kCommonStringsBlockBytes;)
    {
        const char* text = TypeTreeCommonStrings + position;
        const uint32_t hash = core::HashFNV1a(text);
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, text});
        position += std::strlen(text) + 1;
    }
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.shrink_to_fit();
}

const char* CommonStringRegistry::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    // Skips hashing for pooled pointers. Only the address range is tested, so a pointer into the
    // middle of a name is returned unchanged as well.
    if (IsCommonStringPointer(text))
        return text;
    const uint32_t hash = core::HashFNV1a(text);
    // The stored hash rules out most entries cheaply; strcmp then settles texts whose hashes are
    // equal.
    for (const Entry& entry : m_Buckets[hash % kBucketCount])
        if (entry.hash == hash && std::strcmp(entry.text, text) == 0)
            return entry.text;
    return nullptr;
}

int32_t CommonStringRegistry::FindOffset(const char* text) const
{
    const char* pooled = Find(text);
    // The subtraction is valid because Find returns only null or a pointer into the block.
    return pooled != nullptr ? static_cast<int32_t>(pooled - TypeTreeCommonStrings) : -1;
}

void CreateCommonStringRegistry()
{
    std::lock_guard<std::mutex> lock(s_RegistryCreation);
    // Tested under the lock, so threads that both saw null build a single registry. The pointer is
    // stored after the constructor has finished, so no reader meets a half-filled table.
    if (s_CommonStringRegistry.load() == nullptr)
        s_CommonStringRegistry.store(NuvroNew<CommonStringRegistry>(kMemString, kMemString));
}

void DestroyCommonStringRegistry()
{
    // The pointer is cleared before the object is deleted, so a later GetCommonStringRegistry call
    // builds a new one. References obtained earlier must no longer be used.
    std::lock_guard<std::mutex> lock(s_RegistryCreation);
    NuvroDelete(s_CommonStringRegistry.exchange(nullptr), kMemString);
}

const CommonStringRegistry& GetCommonStringRegistry()
{
    // Acquire pairs with the store in CreateCommonStringRegistry and makes the filled buckets
    // visible to this thread.
    CommonStringRegistry* registry = s_CommonStringRegistry.load(std::memory_order_acquire);
    if (registry == nullptr)
    {
        CreateCommonStringRegistry();
        registry = s_CommonStringRegistry.load(std::memory_order_acquire);
    }
    return *registry;
}
