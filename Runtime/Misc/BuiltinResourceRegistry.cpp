#include "Runtime/Misc/BuiltinResourceRegistry.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
// Persistent class IDs of the classes the resource file holds.
enum BuiltinClassID : int32_t
{
    kMaterialClassID = 21,
    kTexture2DClassID = 28,
    kMeshClassID = 43,
    kShaderClassID = 48,
    kComputeShaderClassID = 72,
    kScriptBehaviourClassID = 114,
    kScriptAssetClassID = 115,
    kFontClassID = 128,
    kSpriteClassID = 213,
};

struct BuiltinResourceRow
{
    int64_t localIdentifier;
    const char* name;
    int32_t persistentClassID;
};

// In the order the table is filled; the registry sorts it afterwards.
constexpr BuiltinResourceRow kBuiltinResources[] = {
    {17, "Internal-ErrorShader.shader", kShaderClassID},
    {68, "Internal-Clear.shader", kShaderClassID},
    {69, "Internal-Colored.shader", kShaderClassID},
    {300, "Internal-Skinning.compute", kComputeShaderClassID},
    {301, "Internal-BlendShape.compute", kComputeShaderClassID},
    {10001, "Soft.psd", kTexture2DClassID},
    {10100, "Arial.ttf", kMaterialClassID},
    {10101, "Font.shader", kShaderClassID},
    {10102, "Arial.ttf", kFontClassID},
    {10103, "Arial.ttf", kTexture2DClassID},
    {10202, "Cube.fbx", kMeshClassID},
    {10206, "New-Cylinder.fbx", kMeshClassID},
    {10207, "New-Sphere.fbx", kMeshClassID},
    {10208, "New-Capsule.fbx", kMeshClassID},
    {10209, "New-Plane.fbx", kMeshClassID},
    {10210, "Quad.fbx", kMeshClassID},
    {10211, "icosphere.fbx", kMeshClassID},
    {10212, "icosahedron.fbx", kMeshClassID},
    {10213, "pyramid.fbx", kMeshClassID},
    {10200, "Sphere.fbx", kMeshClassID},
    {10203, "Cylinder.fbx", kMeshClassID},
    {10204, "Plane.fbx", kMeshClassID},
    {10205, "Capsule.fbx", kMeshClassID},
    {10401, "EscToExit_back.png", kTexture2DClassID},
    {10402, "EscToExit_text.png", kTexture2DClassID},
    {10411, "WarningSign.psd", kTexture2DClassID},
    {10403, "NuvroSplash-cube.png", kTexture2DClassID},
    {10404, "NuvroSplash-cube.png", kSpriteClassID},
    {11000, "GameSkin/GameSkin.guiskin", kScriptBehaviourClassID},
    {11001, "GameSkin/box.png", kTexture2DClassID},
    {11002, "GameSkin/button active.png", kTexture2DClassID},
    {11003, "GameSkin/button hover.png", kTexture2DClassID},
    {11004, "GameSkin/button on hover.png", kTexture2DClassID},
    {11005, "GameSkin/button on.png", kTexture2DClassID},
    {11006, "GameSkin/button.png", kTexture2DClassID},
    {11007, "GameSkin/horizontal scrollbar thumb.png", kTexture2DClassID},
    {11008, "GameSkin/horizontal scrollbar.png", kTexture2DClassID},
    {11009, "GameSkin/horizontalslider.png", kTexture2DClassID},
    {11010, "GameSkin/slider thumb active.png", kTexture2DClassID},
    {11011, "GameSkin/slider thumb.png", kTexture2DClassID},
    {11012, "GameSkin/slidert humb hover.png", kTexture2DClassID},
    {11013, "GameSkin/toggle active.png", kTexture2DClassID},
    {11014, "GameSkin/toggle hover.png", kTexture2DClassID},
    {11015, "GameSkin/toggle on hover.png", kTexture2DClassID},
    {11016, "GameSkin/toggle on.png", kTexture2DClassID},
    {11017, "GameSkin/toggle on active.png", kTexture2DClassID},
    {11018, "GameSkin/toggle.png", kTexture2DClassID},
    {11019, "GameSkin/vertical scrollbar thumb.png", kTexture2DClassID},
    {11020, "GameSkin/vertical scrollbar.png", kTexture2DClassID},
    {11021, "GameSkin/verticalslider.png", kTexture2DClassID},
    {11022, "GameSkin/window on.png", kTexture2DClassID},
    {11023, "GameSkin/window.png", kTexture2DClassID},
    {11024, "GameSkin/textfield.png", kTexture2DClassID},
    {11025, "GameSkin/textfield on.png", kTexture2DClassID},
    {11026, "GameSkin/textfield hover.png", kTexture2DClassID},
    {11994, "TemplateAsset", kScriptAssetClassID},
    {11996, "VisualTreeAsset", kScriptAssetClassID},
    {11997, "StyleSheet", kScriptAssetClassID},
    {12001, "GUISkin", kScriptAssetClassID},
    {15000, "VR/NuvroSplash-HolographicTrackingLoss.png", kTexture2DClassID},
    {13312, "Tile", kScriptAssetClassID},
    {13313, "TileBase", kScriptAssetClassID},
};

// Names compare as unsigned bytes, a shorter prefix first; equal names by class ID.
int CompareNames(const char* a, size_t aLength, const char* b, size_t bLength)
{
    const int common = std::memcmp(a, b, std::min(aLength, bLength));
    if (common != 0)
        return common;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

bool EntryLess(const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
{
    const int names = CompareNames(a.name, std::strlen(a.name), b.name, std::strlen(b.name));
    return names != 0 ? names < 0 : a.persistentClassID < b.persistentClassID;
}

LazyStaticObject<BuiltinResourceRegistry> s_BuiltinResources(kMemResource, "Resources", "BuiltinResourceRegistry");
} // namespace

BuiltinResourceRegistry::BuiltinResourceRegistry() : m_Entries(kMemResource)
{
}

int64_t GetBuiltinResourceLocalIdentifier(const char* name, int32_t persistentClassID)
{
    for (const BuiltinResourceRow& row : kBuiltinResources)
        if (row.persistentClassID == persistentClassID && std::strcmp(row.name, name) == 0)
            return row.localIdentifier;
    return -1;
}

void BuiltinResourceRegistry::RegisterResources()
{
    m_ResourceFile = kResourceFilePath;
    m_AllowAllResources = true;
    m_Entries.reserve(m_Entries.size() + std::size(kBuiltinResources));
    for (const BuiltinResourceRow& row : kBuiltinResources)
        AddResource(row.localIdentifier, row.name, row.persistentClassID);
    std::stable_sort(m_Entries.begin(), m_Entries.end(), &EntryLess);
}

void BuiltinResourceRegistry::AddResource(int64_t localIdentifier, const char* name, int32_t persistentClassID)
{
    const int32_t instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(m_ResourceFile.c_str(), localIdentifier);
    m_Entries.push_back({name, persistentClassID, localIdentifier, instanceID});
}

const BuiltinResourceEntry* BuiltinResourceRegistry::Find(const TypeRecord* type, const core::string& name) const
{
    if (type == nullptr)
        return nullptr;
    const int32_t classID = type->persistentTypeID;
    const char* key = name.c_str();
    const size_t keyLength = name.size();
    const BuiltinResourceEntry* found = std::lower_bound(m_Entries.begin(), m_Entries.end(), 0, [&](const BuiltinResourceEntry& entry, int) {
        const int names = CompareNames(entry.name, std::strlen(entry.name), key, keyLength);
        return names != 0 ? names < 0 : entry.persistentClassID < classID;
    });
    if (found == m_Entries.end() || found->persistentClassID != classID)
        return nullptr;
    if (std::strlen(found->name) != keyLength || std::memcmp(found->name, key, keyLength) != 0)
        return nullptr;
    return found;
}

int32_t BuiltinResourceRegistry::GetResourceInstanceID(const TypeRecord* type, const core::string& name) const
{
    const BuiltinResourceEntry* entry = Find(type, name);
    return entry != nullptr ? entry->instanceID : 0;
}

Object* BuiltinResourceRegistry::GetResource(const TypeRecord* type, const core::string& name) const
{
    // Before the table is filled, the render settings' default texture and material are
    // the only names that may be asked for.
    if (!m_AllowAllResources && name != "Soft.psd" && name != "Default-Material.mat")
        return nullptr;
    const int32_t instanceID = GetResourceInstanceID(type, name);
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = Object::LoadByInstanceID(instanceID);
    if (object != nullptr && type != nullptr && object->IsDerivedFrom(type))
        return object;
    ErrorString(("The resource " + name + " could not be loaded from the resource file!").c_str());
    return nullptr;
}

void BuiltinResourceRegistry::DestroyAllResources()
{
    for (const BuiltinResourceEntry& entry : m_Entries)
        if (Object* object = Object::IDToPointer(entry.instanceID))
            Object::DestroyPersistentAware(object);
    m_Entries.clear_dealloc();
}

void BuiltinResourceRegistry::DestroyResource(const TypeRecord* type, const core::string& name)
{
    const BuiltinResourceEntry* entry = Find(type, name);
    if (entry == nullptr)
        return;
    if (Object* object = Object::IDToPointer(entry->instanceID))
        Object::DestroyLocked(object);
}

BuiltinResourceRegistry& GetBuiltinResourceRegistry()
{
    return *s_BuiltinResources;
}

void RegisterBuiltinResources()
{
    GetBuiltinResourceRegistry().RegisterResources();
}

void ResetBuiltinResourceRegistryForTests()
{
    GetBuiltinResourceRegistry() = BuiltinResourceRegistry();
}
