#pragma once
// The rig baker: removes the parent links from a clip. It builds a transform-only rig of
// bones (one per image layer, child layers hung under their parents' follow nodes),
// poses the whole rig at every frame and rewrites each layer's keys relative to the
// rig's root, clearing the parent link, so that the playback shows the same motion
// without parents. The rig works in source pixels; a bone's pivot child takes the layer
// index as its depth. It serves content preparation and rewrites the asset's clip in
// place.

#include <cstdint>
#include <vector>

#include "Game/Core/SpriteAnimation/SpriteAnimationAsset.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
class SpriteRigBone : public NuvroEngine::NovaBehaviour
{
public:
    int32_t Index() const { return m_Layer != nullptr ? m_Layer->Index : -1; }
    SpriteLayerData* Layer() const { return m_Layer; }
    void SetLayer(SpriteLayerData* layer) { m_Layer = layer; }
    // Poses the bone at the frame of its layer; nothing outside the layer's frames or
    // without a key. Scale, opacity and visibility are not applied.
    void ApplyFrame(int32_t frame);
    // Hangs the child bone under this bone's follow node (made on first use), keeping the
    // child's world position.
    void AttachChild(SpriteRigBone* child);

    ScriptRuntime::Ref<NuvroEngine::Transform> PivotTransform;
    ScriptRuntime::Ref<NuvroEngine::Transform> FollowNode;
    SpriteLayerData* m_Layer = nullptr;
};

class SpriteRig : public NuvroEngine::NovaBehaviour
{
public:
    // Rewrites the keys of the asset's layers relative to a new root and clears their
    // parent links. An earlier root stays where it is.
    void Bake(ScriptRuntime::Ref<SpriteAnimationAsset> asset);
    // The first bone of the layer index, or null.
    ScriptRuntime::Ref<SpriteRigBone> FindBone(int32_t index) const;
    // Poses every bone at the frame (clamped to the asset's frames), with the rig's own
    // scale held at one meanwhile.
    void SetFrame(int32_t frame);
    // A bone from the bone prefab of the resources, or null when it does not load as one.
    virtual ScriptRuntime::Ref<SpriteRigBone> CreateBone();

    static constexpr const char* kBonePrefabPath = "SpriteAnimation/SpriteRigBone";

    std::vector<ScriptRuntime::Ref<SpriteRigBone>> m_Bones;
    ScriptRuntime::Ref<NuvroEngine::Transform> Root;
    ScriptRuntime::Ref<SpriteAnimationAsset> Asset;
    int32_t CurrentFrame;
};
} // namespace Game::Core
