#pragma once
// Baked static occlusion: the asset that carries one bake's kit data for one or more
// scenes, and the per-scene manager that points at it and lists the scene's static
// renderers and portals in bake order.
//
// OcclusionCullingData, stored form: the name; "m_PVSData" (int32 byte count, the kit's
// bytes, padding to 4); "m_Scenes" (int32 count, per scene four int32 - first renderer,
// renderer count, first portal, portal count - and the scene's 16 GUID bytes).
// OcclusionCullingSettings (version 2): "m_SceneGUID", "m_OcclusionCullingData",
// "m_StaticRenderers" and "m_Portals" (each an int32 count and references, padded).
//
// The bake numbers renderers scene after scene and its portals after all renderers:
// scene entry k's renderers are numbers indexRenderers .. + sizeRenderers - 1.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

class IUmbra;
class OcclusionPortal;
class Renderer;
class StaticOcclusionSource;
struct OcclusionKitData;

struct OcclusionScene
{
    int32_t indexRenderers = 0;
    int32_t sizeRenderers = 0;
    int32_t indexPortals = 0;
    int32_t sizePortals = 0;
    GUID scene;
};

class OcclusionCullingData : public NamedObject
{
public:
    typedef NamedObject Super;

    OcclusionCullingData(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    ~OcclusionCullingData() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;

    // Releases the kit data; the renderer scene using it drops its occlusion state and
    // rebuilds it before the next cull.
    void UnloadKitData();
    // Hands the bytes to the kit (after releasing what was loaded); false when the kit
    // refuses them.
    bool LoadKitData(const void* bytes, size_t size);
    OcclusionKitData* GetKitData() const { return m_KitData; }

    // The sum of the scenes' renderer counts: also the number of the bake's first portal.
    int32_t GetStaticRendererCount() const;
    const OcclusionScene* FindScene(const GUID& scene) const;
    dynamic_array<OcclusionScene>& GetScenes() { return m_Scenes; }
    const dynamic_array<OcclusionScene>& GetScenes() const { return m_Scenes; }

private:
    OcclusionKitData* m_KitData = nullptr;
    dynamic_array<OcclusionScene> m_Scenes{kMemDynamicArray};
};

class OcclusionCullingSettings : public LevelGameManager
{
public:
    typedef LevelGameManager Super;

    OcclusionCullingSettings(MemLabelId label, int creationMode) : LevelGameManager(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    bool HasContent() const override;

    OcclusionCullingData* GetOcclusionCullingData() const { return m_OcclusionCullingData; }
    void SetOcclusionCullingData(OcclusionCullingData* data) { m_OcclusionCullingData = data; }
    dynamic_array<PPtr<Renderer>>& GetStaticRenderers() { return m_StaticRenderers; }
    dynamic_array<PPtr<OcclusionPortal>>& GetPortals() { return m_Portals; }
    const GUID& GetSceneGUID() const { return m_SceneGUID; }
    void SetSceneGUID(const GUID& guid) { m_SceneGUID = guid; }

private:
    PPtr<OcclusionCullingData> m_OcclusionCullingData;
    dynamic_array<PPtr<Renderer>> m_StaticRenderers{kMemDynamicArray};
    dynamic_array<PPtr<OcclusionPortal>> m_Portals{kMemDynamicArray};
    GUID m_SceneGUID;
};

// The active scene's settings (manager slot 20), or null.
OcclusionCullingSettings* GetOcclusionCullingSettings();

// The portal states of the active scene's data when it is this data ("Culling" memory,
// zeroed, one bit per portal); each live portal that the loaded scenes list gets its
// index and its bit. Null without portals or portal references.
uint8_t* BuildOcclusionPortalStates(IUmbra& umbra, const OcclusionKitData* data, size_t stateSize);

// What the renderer scene rebuilds its static part from: the active settings' data,
// shared by every loaded scene whose settings use it, through the kit glue.
StaticOcclusionSource& GetOcclusionCullingSource();

void RegisterOcclusionCullingClasses();
