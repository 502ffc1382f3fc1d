/*
 * Binds the parts of one terrain asset (heightmap, splats, trees, details) into a single stored
 * object and spreads word of its changes to those that use it. NotifyUsers tells the bound
 * terrains, then the components beside them, then the listed colliders; loading ends with such a
 * notice and destruction begins with one. The message object behind it is shared by the whole
 * file: RegisterTerrainDataClass makes it and UnregisterTerrainMessages drops it, so components
 * are messaged only between those two calls. Bound terrains are kept sorted by address, colliders
 * as instance IDs in order of arrival.
 */
#include "Modules/Terrain/Public/TerrainData.h"

#include <algorithm>
#include <cstring>

#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"

TypeRecord TerrainData::s_Type;

namespace
{
struct TerrainMessages
{
    EngineMessage terrainChanged{"OnTerrainChanged", EngineMessage::kSendToScripts, nullptr, "TerrainChangedFlags"};
};
TerrainMessages* s_TerrainMessages = nullptr;

// Engine shut-down: terrain data that outlived the scenes goes with them.
void DestroyAllTerrainDataOnShutdown()
{
    // IDs are gathered first and resolved one at a time, so an object that went away while an
    // earlier one was being destroyed resolves to null and is skipped.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(TerrainData::GetTypeStatic(), ids, false);
    for (int32_t id : ids)
        if (Object* object = Object::IDToPointer(id))
            Object::DestroyNoLock(object);
}

void InitializeTerrainDataClass()
{
    GetGlobalCallbacks().cleanupObjects.Register(&DestroyAllTerrainDataOnShutdown);
}

void CleanupTerrainDataClass()
{
    GetGlobalCallbacks().cleanupObjects.Unregister(&DestroyAllTerrainDataOnShutdown);
}
} // namespace

// The detail database receives the addresses of its sibling parts, so those pointers hold only as
// long as this object stays where it was built.
TerrainData::TerrainData(MemLabelId label, int creationMode)
    : NamedObject(label, creationMode), m_DetailDatabase(0, &m_TreeDatabase, &m_Heightmap), m_Heightmap(this), m_PreloadShaders(kMemDynamicArray), m_Users(kMemTerrain),
      m_ColliderUsers(kMemTerrain)
{
}

TerrainData::~TerrainData() = default;

void TerrainData::TellPartsTheOwner()
{
    // The parts tag their messages with the asset, whose ID is known only after construction.
    const int32_t id = GetInstanceID();
    m_SplatDatabase.SetOwnerInstanceID(id);
    m_TreeDatabase.SetOwnerInstanceID(id);
    m_DetailDatabase.SetOwnerInstanceID(id);
}

void TerrainData::CleanupBeforeDestroy()
{
    // Must come before the releases below: a listener may read the parts from its handler, for
    // example the heightmap's width.
    NotifyUsers(kTerrainChangedWillBeDestroyed);
    m_Heightmap.ReleaseHeightmapTexture();
    m_SplatDatabase.Release();
    m_TreeDatabase.Cleanup();
    m_DetailDatabase.DestroyAtlas();
    NamedObject::CleanupBeforeDestroy();
}

void TerrainData::OnLoaded(int loadMode)
{
    NamedObject::OnLoaded(loadMode);
    // The owner ID goes out before the parts refresh, so that they already carry it while they do
    // so.
    TellPartsTheOwner();
    m_Heightmap.HeightsChanged();
    m_SplatDatabase.AfterLoad();
    m_DetailDatabase.PackPreloadedAtlas();
    m_DetailDatabase.RefreshPrototypes();
    m_TreeDatabase.RefreshPrototypes();
    // Terrains that name this data bind it again: a reloaded asset has lost its users.
    if (TerrainManager* manager = GetTerrainManager())
        for (Terrain* terrain : manager->GetActiveTerrains())
            if (terrain->GetTerrainDataID() == GetInstanceID())
                AddUser(terrain);
    // The tree prototypes' refresh and the end of the load would each flush the users;
    // one flush covers both.
    NotifyUsers(kTerrainChangedFlushEverything);
}

void TerrainData::ApplyQualitySettings()
{
    m_DetailDatabase.SetPrototypesDirty();
    m_DetailDatabase.RefreshPrototypes();
}

void TerrainData::CheckConsistency()
{
    // Repeated here so that an object checked without going through OnLoaded has its parts tagged
    // as well.
    TellPartsTheOwner();
    m_Heightmap.CheckConsistency();
    m_TreeDatabase.ValidateTrees();
    m_DetailDatabase.CheckConsistency();
}

// Each terrain gets a direct call before its game object's components get the message. Receivers
// are handed a pointer to the local flags, valid only during the call. While the message object
// does not exist, terrains are still told but components and colliders are not.
void TerrainData::NotifyUsers(uint32_t flags)
{
    // A user may unbind while it hears of the change: walk a copy.
    dynamic_array<Terrain*> users(m_Users, kMemTempAlloc);
    for (Terrain* terrain : users)
    {
        terrain->OnTerrainChanged(flags);
        if (GameObject* gameObject = terrain->GetGameObject(); gameObject != nullptr && s_TerrainMessages != nullptr)
            gameObject->SendMessageToComponents(s_TerrainMessages->terrainChanged, &flags);
    }
    if (s_TerrainMessages == nullptr)
        return;
    // Copied after the terrains have run, so colliders added or removed by their handlers are
    // already accounted for. Changes made by a collider's own handler take effect from the next
    // notice.
    const dynamic_array<int32_t> colliders(m_ColliderUsers, kMemTempAlloc);
    for (int32_t colliderID : colliders)
    {
        Nuvro::Component* collider = PPtr<Nuvro::Component>(colliderID).Get();
        if (collider == nullptr)
            continue;
        // A collider beside one of the user terrains has heard of it already.
        GameObject* gameObject = collider->GetGameObject();
        // Compares against the copied list, so a terrain that unbound itself during the loop above
        // still counts as having passed the message on.
        const bool besideUser = gameObject != nullptr && std::any_of(users.begin(), users.end(), [&](Terrain* terrain) {
                                    return terrain->GetGameObject() == gameObject;
                                });
        if (!besideUser)
            SendMessageToSingleComponent(collider, s_TerrainMessages->terrainChanged, &flags);
    }
}

void TerrainData::AddColliderUser(int32_t colliderInstanceID)
{
    // An ID is listed once however often it is added, so a single removal is enough to drop it.
    if (std::find(m_ColliderUsers.begin(), m_ColliderUsers.end(), colliderInstanceID) == m_ColliderUsers.end())
        m_ColliderUsers.push_back(colliderInstanceID);
}

void TerrainData::RemoveColliderUser(int32_t colliderInstanceID)
{
    const auto at = std::find(m_ColliderUsers.begin(), m_ColliderUsers.end(), colliderInstanceID);
    if (at == m_ColliderUsers.end())
        return;
    // Closes the gap and keeps the order: removing 7 from {5, 7, 9} gives {5, 9, 9}, and dropping
    // the last entry leaves {5, 9}.
    std::copy(at + 1, m_ColliderUsers.end(), at);
    m_ColliderUsers.pop_back();
}

// Searches the asset's own list first, then the registered shaders, and returns 0 if neither has
// the name. The comparison in the list is case-sensitive, and references that resolve to null are
// skipped.
int32_t TerrainData::FindPreloadedShader(const char* name) const
{
    for (const PPtr<Shader>& reference : m_PreloadShaders)
        if (Shader* shader = reference.Get(); shader != nullptr && std::strcmp(shader->GetName(), name) == 0)
            return shader->GetInstanceID();
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        if (Shader* shader = mapper->FindShader(name))
            return shader->GetInstanceID();
    return 0;
}

void TerrainData::AddUser(Terrain* terrain)
{
    // The binary search relies on the list being sorted by address. A terrain that is already
    // bound is left alone, so binding again is harmless.
    const auto at = std::lower_bound(m_Users.begin(), m_Users.end(), terrain);
    if (at != m_Users.end() && *at == terrain)
        return;
    // Taken as an index because push_back may move the storage and leave the iterator dangling.
    const size_t index = size_t(at - m_Users.begin());
    m_Users.push_back(terrain);
    // Moves the new last entry into its sorted place: adding B to {A, C} gives index 1, then {A,
    // C, B}, then {A, B, C}.
    std::rotate(m_Users.begin() + index, m_Users.end() - 1, m_Users.end());
}

bool TerrainData::RemoveUser(Terrain* terrain)
{
    // Returns false for a terrain that is not bound. Shifting the later entries down by one keeps
    // the list sorted for the next search.
    const auto at = std::lower_bound(m_Users.begin(), m_Users.end(), terrain);
    if (at == m_Users.end() || *at != terrain)
        return false;
    std::copy(at + 1, m_Users.end(), at);
    m_Users.resize_uninitialized(m_Users.size() - 1);
    return true;
}

template<typename Fields>
void TerrainData::TransferFields(Fields& fields)
{
    // The order of these calls is the stored order. The tree database has no record of its own
    // here: its contents travel with the detail database, which holds a pointer to it.
    fields.Record("m_SplatDatabase", "SplatDatabase", &m_SplatDatabase, [&] { m_SplatDatabase.TransferFields(fields); }, 0x1);
    fields.Record("m_DetailDatabase", "DetailDatabase", &m_DetailDatabase, [&] { m_DetailDatabase.TransferFields(fields); }, 0x1);
    fields.Record("m_Heightmap", "Heightmap", &m_Heightmap, [&] { m_Heightmap.TransferFields(fields); }, 0x1);
    fields.Array("m_PreloadShaders", m_PreloadShaders, [&](PPtr<Shader>& shader) { fields.Reference("data", shader, "Shader"); }, "vector", 0x1);
    fields.Align();
}

// The reference pass visits only the parts that hold references.
template<>
void TerrainData::TransferFields<RemapFields>(RemapFields& fields)
{
    // A new member that holds object references has to be added here as well as in the general
    // version, or this pass will not reach it.
    m_SplatDatabase.RemapReferences(fields);
    m_DetailDatabase.RemapReferences(fields);
    for (PPtr<Shader>& shader : m_PreloadShaders)
        fields.Reference("data", shader, "Shader", 0x1);
}

// Stays below the specialisation for RemapFields, since a template may not be specialised after a
// use that has already instantiated it.
NUVRO_DEFINE_FIELD_TRANSFERS(TerrainData)

const EngineMessage& GetTerrainChangedMessage()
{
    // Dereferences without a check, so RegisterTerrainDataClass must have run and
    // UnregisterTerrainMessages must not have run since.
    return s_TerrainMessages->terrainChanged;
}

void RegisterTerrainDataClass()
{
    // Keeps an existing message object when called again, so references handed out earlier stay
    // valid.
    if (s_TerrainMessages == nullptr)
        s_TerrainMessages = NuvroNew<TerrainMessages>(kMemTerrain);
    RegisterObjectClass({&TerrainData::s_Type, NamedObject::GetTypeStatic(), "TerrainData", "", "Terrain", 156, sizeof(TerrainData),
                         &ProduceObjectOfType<TerrainData>, &InitializeTerrainDataClass, nullptr, &CleanupTerrainDataClass});
}

void UnregisterTerrainMessages()
{
    if (s_TerrainMessages == nullptr)
        return;
    NuvroDelete(s_TerrainMessages, kMemTerrain);
    // The null makes NotifyUsers skip the messages from now on and lets a later registration
    // create the object anew.
    s_TerrainMessages = nullptr;
}
