/*
 * Loads baked occlusion data into the kit and resolves the numbers in it to the renderers and
 * portals of the loaded scenes. One OcclusionCullingData holds the kit block and an entry per
 * scene; a scene's OcclusionCullingSettings holds its renderer and portal references and finds its
 * entry by scene GUID. The source object joins the references into one table of instance IDs, and
 * portals are numbered after the static renderers. Loading or destroying settings, or unloading
 * data the renderer scene still uses, invalidates the static scene.
 */
#include "Runtime/Camera/OcclusionCullingSettings.h"

#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/RenderScene/OcclusionPortal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord OcclusionCullingData::s_Type;
TypeRecord OcclusionCullingSettings::s_Type;

namespace
{
// A checked read leaves an absent array as it was; one byte more than any stored array
// can hold tells the two apart.
constexpr size_t kAbsentArrayMarkerSize = 1;

// An entry gives a scene its ranges in the shared tables: indexRenderers 3 with sizeRenderers 2
// means places 3 and 4 of the renderer table.
template<typename Fields>
void TransferOcclusionScenes(Fields& fields, dynamic_array<OcclusionScene>& scenes)
{
    fields.Array("m_Scenes", scenes, [&](OcclusionScene& scene) {
        fields.Record("data", "OcclusionScene", &scene, [&] {
            fields.Basic("indexRenderers", scene.indexRenderers);
            fields.Basic("sizeRenderers", scene.sizeRenderers);
            fields.Basic("indexPortals", scene.indexPortals);
            fields.Basic("sizePortals", scene.sizePortals);
            fields.Value("scene", scene.scene);
        });
    });
    fields.Align();
}

// Every loaded scene whose settings are live and use the data, with its entry.
template<typename Visit>
void ForEachSceneUsing(const OcclusionCullingData& data, Visit&& visit)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    if (manager == nullptr)
        return;
    for (size_t i = 0; i < manager->GetSceneCount(); ++i)
    {
        RuntimeScene* scene = manager->GetSceneAt(i);
        Object* object = scene != nullptr ? scene->GetLevelManager(kOcclusionCullingSettings) : nullptr;
        if (object == nullptr || !object->IsDerivedFrom(OcclusionCullingSettings::GetTypeStatic()))
            continue;
        OcclusionCullingSettings& settings = *static_cast<OcclusionCullingSettings*>(object);
        // Several loaded scenes can share one data object. Settings that point to another one are
        // passed over, as their references belong to a different numbering.
        if (settings.GetOcclusionCullingData() != &data)
            continue;
        if (const OcclusionScene* entry = data.FindScene(settings.GetSceneGUID()))
            visit(settings, *entry);
    }
}

// Copies references into a table of instance IDs at first + j, growing it as needed;
// entries that would lie outside [0, limit) are left out.
template<typename T>
void CopyIntoTable(dynamic_array<int32_t>& table, int32_t first, const dynamic_array<PPtr<T>>& references, int32_t count, size_t limit)
{
    if (first < 0 || count <= 0)
        return;
    // The shorter of the stored count and the reference list wins, so a list that doesn't match
    // its entry is neither read past its end nor spills into the next scene's range. With first 3,
    // count 2 and five references, only places 3 and 4 are written.
    const size_t available = references.size() < size_t(count) ? references.size() : size_t(count);
    for (size_t j = 0; j < available; ++j)
    {
        const size_t position = size_t(first) + j;
        if (position >= limit)
            break;
        // Gaps left by growth hold 0, which the lookups below take as no object. The renderer
        // table has its full size beforehand, so only the portal table grows here.
        if (position >= table.size())
            table.resize_initialized(position + 1, 0);
        table[position] = references[j].GetInstanceID();
    }
}

// Keeps no state: each call looks up the settings or the kit module again, and without a module
// the answers are 0, -1 or null.
class OcclusionCullingSource final : public StaticOcclusionSource
{
public:
    void* GetOcclusionData(dynamic_array<int32_t>& staticRendererIDs) override
    {
        OcclusionCullingSettings* settings = GetOcclusionCullingSettings();
        OcclusionCullingData* data = settings != nullptr ? settings->GetOcclusionCullingData() : nullptr;
        if (data == nullptr || data->GetKitData() == nullptr)
            return nullptr;
        const int32_t count = data->GetStaticRendererCount();
        // The table gets its full size before the scenes fill it, so a scene that isn't loaded
        // leaves its range in place and the numbers of the others don't shift. The same count is
        // the limit for each copy.
        staticRendererIDs.resize_initialized(size_t(count), 0);
        ForEachSceneUsing(*data, [&](OcclusionCullingSettings& scene, const OcclusionScene& entry) {
            CopyIntoTable(staticRendererIDs, entry.indexRenderers, scene.GetStaticRenderers(), entry.sizeRenderers, size_t(count));
        });
        return data->GetKitData();
    }

    int32_t GetObjectCount(void* occlusionData) override
    {
        IUmbra* umbra = GetUmbraModule();
        return umbra != nullptr ? umbra->GetObjectCount(static_cast<OcclusionKitData*>(occlusionData)) : 0;
    }

    int32_t GetUserIndex(void* occlusionData, int32_t object) override
    {
        IUmbra* umbra = GetUmbraModule();
        return umbra != nullptr ? umbra->GetObjectUserNumber(static_cast<OcclusionKitData*>(occlusionData), object) : -1;
    }

    SceneRenderer* FindRenderer(int32_t instanceID) override
    {
        // ID 0 marks an empty place in the table and is not looked up. An instance ID can name any
        // kind of object, so the type check has to come before the cast.
        Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
        if (object == nullptr || !object->IsDerivedFrom(Renderer::GetTypeStatic()))
            return nullptr;
        return static_cast<Renderer*>(object);
    }

    void* CreateQueryData(void* occlusionData) override
    {
        IUmbra* umbra = GetUmbraModule();
        return umbra != nullptr ? umbra->BuildPortalStates(static_cast<OcclusionKitData*>(occlusionData)) : nullptr;
    }

    void DestroyQueryData(void* queryData) override
    {
        // The label must match the one BuildOcclusionPortalStates allocates with.
        if (queryData != nullptr)
            NUVRO_FREE(kMemCulling, queryData);
    }

    void SetPortalState(void* occlusionData, void* queryData, int32_t portalIndex, bool open) override
    {
        if (IUmbra* umbra = GetUmbraModule())
            umbra->SetPortalOpen(static_cast<OcclusionKitData*>(occlusionData), static_cast<uint8_t*>(queryData), portalIndex, open);
    }
};
} // namespace

// After CleanupBeforeDestroy m_KitData is null and nothing is left to do; an object destroyed
// without that call releases its block here.
OcclusionCullingData::~OcclusionCullingData()
{
    if (m_KitData != nullptr)
        UnloadKitData();
}

template<typename Fields>
void OcclusionCullingData::TransferFields(Fields& fields)
{
    IUmbra* umbra = GetUmbraModule();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if constexpr (!Fields::kReading)
    {
        // The kit data is one block: written as the bytes the kit was given.
        if (m_KitData != nullptr && umbra != nullptr)
        {
            const uint8_t* start = static_cast<const uint8_t*>(umbra->GetDataBytes(m_KitData));
            bytes.assign(start, start + umbra->GetDataSize(m_KitData));
        }
    }
    if constexpr (Fields::kChecked)
        bytes.resize_initialized(kAbsentArrayMarkerSize, 0);
    bool elementRead = false;
    fields.Array("m_PVSData", bytes, [&](uint8_t& value) {
        elementRead = true;
        fields.Basic("data", value);
    });
    fields.Align();
    if constexpr (Fields::kReading)
    {
        // For a checked read, an absent array leaves the one marker byte and elementRead false, so
        // the loaded kit data stays. A stored empty array leaves bytes empty, counts as present
        // and unloads the old data through a load of size 0. Other reads always load.
        bool present = true;
        if constexpr (Fields::kChecked)
            present = elementRead || bytes.empty();
        if (present)
            LoadKitData(bytes.data(), bytes.size());
    }
    TransferOcclusionScenes(fields, m_Scenes);
}

NUVRO_DEFINE_FIELD_TRANSFERS(OcclusionCullingData)

bool OcclusionCullingData::LoadKitData(const void* bytes, size_t size)
{
    // The old block goes first, whatever follows, so an empty or failed load leaves the object
    // without data and not with the previous data.
    UnloadKitData();
    IUmbra* umbra = GetUmbraModule();
    if (size == 0 || umbra == nullptr)
        return false;
    m_KitData = umbra->LoadData(bytes, size);
    return m_KitData != nullptr;
}

void OcclusionCullingData::UnloadKitData()
{
    if (m_KitData == nullptr)
        return;
    // The member is cleared before the scene is told, so nothing can fetch the block from this
    // object meanwhile; the local copy serves the comparison and the release.
    OcclusionKitData* released = m_KitData;
    m_KitData = nullptr;
    // The scene must not keep culling against data that is gone.
    EngineRendererScene* scene = FindEngineRendererScene();
    if (scene != nullptr && scene->GetOcclusionData() == released)
        scene->InvalidateStaticScene();
    // The block is released even when the module is gone, through the free function.
    if (IUmbra* umbra = GetUmbraModule())
        umbra->UnloadData(released);
    else
        FreeOcclusionKitData(released);
}

void OcclusionCullingData::CleanupBeforeDestroy()
{
    UnloadKitData();
    Super::CleanupBeforeDestroy();
}

// Also the first user number of the portals, so a change here shifts every portal lookup. Negative
// sizes count as 0 (5, -1 and 7 give 12), and the 64-bit sum is capped at INT32_MAX so that it
// can't wrap.
int32_t OcclusionCullingData::GetStaticRendererCount() const
{
    int64_t count = 0;
    for (const OcclusionScene& scene : m_Scenes)
        count += scene.sizeRenderers > 0 ? scene.sizeRenderers : 0;
    return count > INT32_MAX ? INT32_MAX : int32_t(count);
}

// The first entry wins if a GUID occurs twice. The result points into m_Scenes and is valid only
// until that array changes.
const OcclusionScene* OcclusionCullingData::FindScene(const GUID& guid) const
{
    for (const OcclusionScene& scene : m_Scenes)
        if (scene.scene == guid)
            return &scene;
    return nullptr;
}

template<typename Fields>
void OcclusionCullingSettings::TransferFields(Fields& fields)
{
    fields.Version(2);
    if constexpr (Fields::kChecked)
    {
        // Scenes of the first version carried their own bytes, which no kit reads now.
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
        {
            // The old bytes are read only to learn whether there were any, then dropped; a scene
            // without them loads with no message.
            dynamic_array<uint8_t> oldData(kMemTempAlloc);
            TransferBasicArray(fields, "m_PVSData", oldData);
            if (!oldData.empty())
                ErrorStringObject("Occlusion culling data is out of date. Please rebake", GetInstanceID());
        }
    }
    fields.Value("m_SceneGUID", m_SceneGUID);
    fields.Reference("m_OcclusionCullingData", m_OcclusionCullingData, "OcclusionCullingData");
    // Order matters: reference j lands at the entry's first index plus j. An empty reference
    // therefore has to keep its place, or all later ones would get the wrong number.
    fields.Array("m_StaticRenderers", m_StaticRenderers, [&](PPtr<Renderer>& renderer) { fields.Reference("data", renderer, "Renderer"); });
    fields.Align();
    fields.Array("m_Portals", m_Portals, [&](PPtr<OcclusionPortal>& portal) { fields.Reference("data", portal, "OcclusionPortal"); });
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(OcclusionCullingSettings)

void OcclusionCullingSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (EngineRendererScene* scene = FindEngineRendererScene())
        scene->InvalidateStaticScene();
}

void OcclusionCullingSettings::CleanupBeforeDestroy()
{
    // The static scene is built from this object's references, so it is invalidated before the
    // base class cleans up.
    if (EngineRendererScene* scene = FindEngineRendererScene())
        scene->InvalidateStaticScene();
    Super::CleanupBeforeDestroy();
}

bool OcclusionCullingSettings::HasContent() const { return m_OcclusionCullingData.Get() != nullptr; }

OcclusionCullingSettings* GetOcclusionCullingSettings()
{
    Object* object = GetManagerFromContext(kOcclusionCullingSettings);
    if (object == nullptr || !object->IsDerivedFrom(OcclusionCullingSettings::GetTypeStatic()))
        return nullptr;
    return static_cast<OcclusionCullingSettings*>(object);
}

// Returns a block with one open bit per kit portal, which the caller owns, or null if the current
// settings don't use kitData or no portal is listed. It also gives each portal object it finds its
// index in the kit data.
uint8_t* BuildOcclusionPortalStates(IUmbra& umbra, const OcclusionKitData* kitData, size_t stateSize)
{
    OcclusionCullingSettings* settings = GetOcclusionCullingSettings();
    OcclusionCullingData* data = settings != nullptr ? settings->GetOcclusionCullingData() : nullptr;
    if (data == nullptr || data->GetKitData() != kitData || stateSize == 0)
        return nullptr;
    const OcclusionKit::DataHeader& header = OcclusionKit::GetHeader(umbra.GetDataBytes(kitData));
    const int32_t base = data->GetStaticRendererCount();
    dynamic_array<int32_t> portalIDs(kMemTempAlloc);
    ForEachSceneUsing(*data, [&](OcclusionCullingSettings& scene, const OcclusionScene& entry) {
        // Portal places start at 0 here, without the renderer base, and kMaxPortals bounds the
        // table against a bad index.
        CopyIntoTable(portalIDs, entry.indexPortals, scene.GetPortals(), entry.sizePortals, OcclusionKit::kMaxPortals);
    });
    if (portalIDs.empty())
        return nullptr;
    uint8_t* states = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemCulling, stateSize, 16));
    // Portals whose object isn't found below are skipped and keep their zero bit.
    std::memset(states, 0, stateSize);
    const OcclusionKit::PortalRecord* portals = OcclusionKit::GetPortals(umbra.GetDataBytes(kitData));
    for (uint32_t i = 0; i < header.portalCount; ++i)
    {
        // User numbers count the static renderers first. With a base of 100, user number 102 is
        // slot 2, while 40 gives -60 and is skipped; the signed 64-bit type keeps that negative.
        const int64_t slot = int64_t(portals[i].userNumber) - base;
        if (slot < 0 || slot >= int64_t(portalIDs.size()))
            continue;
        Object* object = portalIDs[size_t(slot)] != 0 ? Object::IDToPointer(portalIDs[size_t(slot)]) : nullptr;
        if (object == nullptr || !object->IsDerivedFrom(OcclusionPortal::GetTypeStatic()))
            continue;
        OcclusionPortal& portal = *static_cast<OcclusionPortal*>(object);
        // The index is the portal's position in the kit data, not its slot, since the state bits
        // are ordered by it.
        portal.SetPortalIndex(int32_t(i));
        OcclusionKit::SetPortalBit(states, i, portal.IsOpen());
    }
    return states;
}

StaticOcclusionSource& GetOcclusionCullingSource()
{
    // Built on the first call and shared by all callers.
    static OcclusionCullingSource s_Source;
    return s_Source;
}

void RegisterOcclusionCullingClasses()
{
    RegisterObjectClass({&OcclusionCullingData::s_Type, NamedObject::GetTypeStatic(), "OcclusionCullingData", "", "Core", 363, sizeof(OcclusionCullingData),
                         &ProduceObjectOfType<OcclusionCullingData>});
    RegisterObjectClass({&OcclusionCullingSettings::s_Type, LevelGameManager::GetTypeStatic(), "OcclusionCullingSettings", "", "Umbra", 29,
                         sizeof(OcclusionCullingSettings), &ProduceObjectOfType<OcclusionCullingSettings>});
}
