#pragma once
// LODGroup: switches between versions of an object by its size on screen. Each LOD lists
// renderers; while the group is registered (enabled, loaded and on an active game object)
// its record lives in the main LOD group manager and its renderers' scene nodes carry
// the group's index and the mask of the LODs that list them, so that culling draws a
// renderer only while one of its LODs is active for the camera. A renderer belongs to at
// most one group: the first one that links it.
//
// Stored form (class version 2): "m_LocalReferencePoint" (Vector3f), "m_Size" (float),
// "m_FadeMode" (int), "m_AnimateCrossFading" and "m_LastLODIsBillboard" (bool), then
// "m_LODs" (a vector of "LOD": "screenRelativeHeight", "fadeTransitionWidth" and
// "renderers", a vector of "LODRenderer" holding "renderer"), then "m_Enabled". Version 1
// stored "LODStruct50" LODs with a fade mode of their own.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Utilities/dynamic_array.h"

struct LODRenderer
{
    PPtr<Renderer> renderer;
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    float fadeTransitionWidth = 0.0f;
    dynamic_array<LODRenderer> renderers{kMemRenderer};
};

class LODGroup : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;

    LODGroup(MemLabelId label, int creationMode);
    ~LODGroup() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    // Registers again (when on an active game object) and recomputes the record.
    void OnLoaded(int loadMode) override;
    // More than eight LODs are cut.
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Three LODs at heights 0.6, 0.3 and 0.1 without renderers.
    void Reset() override;
    void OnDeactivate(int deactivateOperation) override;
    bool HasEnabledProperty() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    dynamic_array<LOD>& GetLODs() { return m_LODs; }
    const dynamic_array<LOD>& GetLODs() const { return m_LODs; }
    void SetSize(float size) { m_Size = size; }
    float GetSize() const { return m_Size; }
    void SetFadeMode(LODFadeMode mode) { m_FadeMode = mode; }
    LODFadeMode GetFadeMode() const { return m_FadeMode; }
    void SetAnimateCrossFading(bool animate) { m_AnimateCrossFading = animate; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    void SetLastLODIsBillboard(bool billboard) { m_LastLODIsBillboard = billboard; }
    bool GetLastLODIsBillboard() const { return m_LastLODIsBillboard; }
    // The group's record for a copy of its LODs standing elsewhere (the trees a terrain
    // places from a prefab): reference point and size in the world given.
    void FillRecordAt(LODGroupRecord& record, const Vector3f& worldReferencePoint, float worldSize) const;

    // The group's record index in the main manager; 0 while not registered.
    uint32_t GetGroupIndex() const { return m_GroupIndex; }
    void Register();
    void Unregister();
    // Recomputes the record from the transform and the LODs and links the renderers anew.
    void UpdateGroupData();
    // Only the record's world reference point, after a move.
    void UpdateReferencePoint();
    // The renderer is going away.
    void RemoveRenderer(Renderer& renderer);

    // Bit i set when LOD i lists the renderer.
    uint8_t GetLODMask(int32_t rendererInstanceID) const;
    // The group whose LODs took the renderer, or 0.
    static int32_t GetLinkedGroup(int32_t rendererInstanceID);

private:
    void LinkRenderers();
    void UnlinkRenderers();
    void FillRecord(LODGroupRecord& record);

    Vector3f m_LocalReferencePoint = Vector3f(0, 0, 0);
    float m_Size = 1.0f;
    LODFadeMode m_FadeMode = kLODFadeNone;
    bool m_AnimateCrossFading = false;
    bool m_LastLODIsBillboard = false;
    dynamic_array<LOD> m_LODs{kMemRenderer};
    uint32_t m_GroupIndex = 0;
    bool m_Enabled = true;
    // By instance ID: a linked renderer may be destroyed before the group lets it go.
    dynamic_array<int32_t> m_RegisteredRenderers{kMemRenderer};
};

// Once per frame before the cameras compute their LODs: moved groups get their new
// reference point, rescaled ones their whole record.
void UpdateLODGroups();
// The main manager, made when the class initialises and freed at its clean-up.
LODGroupManager* GetLODGroupManager();
void RegisterLODGroupClass();
