#pragma once
// Tree: the component of a tree prefab's root next to its renderer. It names the wind asset
// that animates the tree and, while the renderer is seen by a camera, writes the tree's
// wind into the renderer's property sheet once per frame; without an asset the renderer
// gets the wind zones' plain wind vector "_Wind". The visible trees are kept in one
// process-wide list, so that invisible trees cost nothing.
//
// Serialized form, after the Component part: "m_SpeedTreeWindAsset" (PPtr<SpeedTreeWindAsset>).

#include <cstdint>

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RendererVisibilityListener.h"
#include "Runtime/Serialization/TransferFwd.h"

class Renderer;
class SpeedTreeWindAsset;
struct SpeedTreeLocalWindBlock;

class Tree : public Nuvro::Component, public RendererVisibilityListener
{
public:
    typedef Nuvro::Component Super;
    Tree(MemLabelId label, int creationMode);
    ~Tree() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    // Listens to the game object's renderer for its visibility.
    void OnLoaded(int loadMode) override;
    uint32_t GetSupportedMessagesMask() const override { return 0; }
    // Leaves the visible list, takes the wind off the mesh renderer and gives the local
    // wind block back.
    void WillDestroyComponent() override;

    void SetSpeedTreeWindAsset(int32_t instanceID) { m_SpeedTreeWindAsset = PPtr<SpeedTreeWindAsset>(instanceID); }
    int32_t GetSpeedTreeWindAssetID() const { return m_SpeedTreeWindAsset.GetInstanceID(); }

    // The renderer became visible: the tree joins the end of the visible list, takes over
    // the wind's phases at its next advance and is updated at once for this frame.
    void OnBecameVisible();
    void OnBecameInvisible();
    bool IsVisible() const { return m_VisibleNode.IsInList(); }
    // Computes the wind of the tree's renderer; true when the wind is active.
    bool UpdateWind();

    float GetLastWindTime() const { return m_LastWindTime; }
    int32_t GetLastUpdateFrame() const { return m_LastUpdateFrame; }
    const SpeedTreeLocalWindBlock* GetLocalWind() const { return m_LocalWind; }

    // Every visible tree not yet updated in this frame: the first camera of a frame updates them.
    static void UpdateVisibleTrees(void* camera);
    static size_t GetVisibleTreeCount();

    void RendererBecameVisible(Renderer&) override { OnBecameVisible(); }
    void RendererBecameInvisible(Renderer&) override { OnBecameInvisible(); }
    void RendererGone(Renderer& renderer) override;

private:
    bool UpdateRendererWind(Renderer& renderer);
    bool UpdateSpeedTreeWind(Renderer& renderer, SpeedTreeWindAsset& asset);
    Renderer* FindRenderer() const;

    ListNode<Tree> m_VisibleNode;
    PPtr<SpeedTreeWindAsset> m_SpeedTreeWindAsset;
    float m_LastWindTime = -1.0f;
    SpeedTreeLocalWindBlock* m_LocalWind = nullptr;
    SpeedTreeWindPhases m_Phases;
    int32_t m_LastUpdateFrame = -1;
    Renderer* m_ListenedRenderer = nullptr;
};

// The class, and the per-camera update of the visible trees on the camera's pre-render event.
void RegisterTreeClass();
void InitializeTreeClass();
void CleanupTreeClass();
