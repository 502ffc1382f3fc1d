/*
 * Flattens a layered sprite animation so that its image layers no longer hang under one another.
 * Bake builds bones for the image layers under a new root, links children to parents through
 * follow nodes, poses the rig frame by frame with SetFrame and records where each bone lands
 * relative to the root. Only when all bones are sampled are the new keys written into the clip,
 * the parent links cleared and the follow nodes destroyed. Bones are posed in source pixels,
 * without dividing by the pixels per unit.
 */
#include "Game/Core/SpriteAnimation/SpriteRig.h"

#include <algorithm>
#include <map>
#include <string>

#include "Game/Core/SpriteAnimation/SpriteAnimationState.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Core
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
constexpr const char* kRigUnknownLayerKindError = "Sprite rig cannot bake a layer of kind ";
}

// Outside FirstFrame up to but not including EndFrame, or without a key, the bone keeps its last
// pose.
void SpriteRigBone::ApplyFrame(int32_t frame)
{
    if (m_Layer == nullptr || frame < m_Layer->FirstFrame || frame >= m_Layer->EndFrame)
        return;
    const SpriteKeyFrame* key = m_Layer->GetKey(frame);
    if (key == nullptr)
        return;
    Ref<NuvroEngine::Transform> own = transform();
    own->set_localPosition(key->FlippedPosition);
    // Anchor 10, 30 on layer 2 gives -10, 30, 2: the whole index is the depth. The follow node
    // gets z 0, so a parent's depth does not add to its child's.
    const Vector3 pivot{-key->Anchor.x, key->Anchor.y, static_cast<float>(m_Layer->Index)};
    PivotTransform->set_localPosition(pivot);
    if (FollowNode.Get() != nullptr)
        FollowNode->set_localPosition(Vector3{pivot.x, pivot.y, 0});
    own->set_localRotation(NuvroEngine::Quaternion::Euler(0, 0, -key->Rotation));
}

// The node is made for the first child and shared by later ones; ApplyFrame then moves it with the
// pivot.
void SpriteRigBone::AttachChild(SpriteRigBone* child)
{
    if (FollowNode.Get() == nullptr)
    {
        Ref<NuvroEngine::GameObject> node = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(SpritePart::kFollowNodeName));
        Ref<NuvroEngine::Transform> nodeTransform = node->transform();
        nodeTransform->SetParent(transform());
        nodeTransform->set_localPosition(PivotTransform->localPosition());
        node->set_layer(gameObject()->layer());
        FollowNode = nodeTransform;
    }
    child->transform()->set_parent(FollowNode);
}

// Null when the prefab does not load as a game object or carries no bone component; Bake then
// skips the layer.
Ref<SpriteRigBone> SpriteRig::CreateBone()
{
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::AsCast<NuvroEngine::GameObject>(NuvroEngine::Resources::Load(System::String::New(kBonePrefabPath)).Get());
    if (prefab.Get() == nullptr)
        return nullptr;
    Ref<NuvroEngine::GameObject> bone = NuvroEngine::Object::Instantiate(prefab);
    return bone.Get() != nullptr ? bone->GetComponent<SpriteRigBone>() : nullptr;
}

Ref<SpriteRigBone> SpriteRig::FindBone(int32_t index) const
{
    for (const Ref<SpriteRigBone>& bone : m_Bones)
    {
        if (bone->Index() == index)
            return bone;
    }
    return nullptr;
}

void SpriteRig::SetFrame(int32_t frame)
{
    // With 3 frames, frame 7 becomes 2. With none, the inner max keeps the upper bound at 0, since
    // clamp needs bounds in order.
    CurrentFrame = std::clamp(frame, 0, std::max(0, Asset->FrameCount - 1));
    Ref<NuvroEngine::Transform> own = transform();
    const Vector3 scale = own->localScale();
    own->set_localScale(Vector3{1, 1, 1});
    for (Ref<SpriteRigBone>& bone : m_Bones)
        bone->ApplyFrame(CurrentFrame);
    own->set_localScale(scale);
}

// Rewrites the asset's own clip in place, so the asset must have one, and its layer hierarchy is
// gone afterwards.
void SpriteRig::Bake(Ref<SpriteAnimationAsset> asset)
{
    Asset = std::move(asset);
    m_Bones.clear();
    Ref<NuvroEngine::GameObject> rootObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(SpriteAnimationState::kRootName));
    Root = rootObject->transform();
    Root->SetParent(transform());
    Root->set_localScale(Vector3{1, 1, 1});
    Root->set_localPosition(Vector3{0, 0, 0});
    Root->set_localRotation(NuvroEngine::Quaternion::identity());

    SpriteAnimationClip& clip = *Asset->Clip();
    for (const std::unique_ptr<SpriteLayerData>& entry : clip.Layers)
    {
        SpriteLayerData* layer = entry.get();
        if (layer == nullptr || layer->Index == -1)
            continue;
        // A composition layer has nothing to pose and gets no bone.
        if (layer->Kind == SpriteLayerKind::Composition)
            continue;
        if (layer->Kind != SpriteLayerKind::Image)
        {
            NuvroEngine::Debug::LogError(System::String::New(kRigUnknownLayerKindError + std::to_string(static_cast<int32_t>(layer->Kind))));
            continue;
        }
        Ref<SpriteRigBone> bone = CreateBone();
        if (bone.Get() == nullptr)
            continue;
        bone->transform()->set_parent(Root);
        bone->SetLayer(layer);
        m_Bones.push_back(bone);
    }
    // A link whose parent or child has no bone is skipped.
    for (const std::unique_ptr<SpriteLayerData>& entry : clip.Layers)
    {
        // Links need a second pass because a child may come before its parent in the list.
        const SpriteLayerData* layer = entry.get();
        if (layer == nullptr || layer->Index == -1 || layer->ParentIndex == 0)
            continue;
        Ref<SpriteRigBone> parent = FindBone(layer->ParentIndex);
        Ref<SpriteRigBone> child = FindBone(layer->Index);
        if (parent.Get() != nullptr && child.Get() != nullptr)
            parent->AttachChild(child.Get());
    }

    // The keys wait here because SetFrame still reads the old ones: a root-relative key applied to
    // a bone still under its parent would count the parent's motion twice.
    std::vector<std::vector<SpriteKeyFrame>> baked(m_Bones.size());
    for (size_t b = 0; b < m_Bones.size(); ++b)
    {
        SpriteRigBone& bone = *m_Bones[b];
        Ref<NuvroEngine::Transform> boneTransform = bone.transform();
        const Ref<NuvroEngine::Transform> parent = boneTransform->parent();
        const SpriteLayerData& layer = *bone.Layer();
        std::vector<SpriteKeyFrame>& keys = baked[b];
        for (int32_t frame = 0; frame < layer.KeyCount(); ++frame)
        {
            const SpriteKeyFrame& old = layer.Keys[static_cast<size_t>(frame)];
            SetFrame(frame);
            // Under the root, the local pose is the flattened one; this relies on set_parent
            // keeping the world pose. The parent is put back below so the next frame is posed in
            // the hierarchy.
            boneTransform->set_parent(Root);
            SpriteKeyFrame key;
            key.FlippedPosition = boneTransform->localPosition();
            // A parent at 30 and a child at 20 read back as 310, stored as -310, which is the same
            // turn as 50.
            key.Rotation = -boneTransform->localEulerAngles().z;
            key.Opacity = old.Opacity;
            key.Anchor = old.Anchor;
            key.Scale = old.Scale;
            key.Visible = old.Visible;
            key.Frame = old.Frame;
            // Compared with the previous baked key, not the old one: a child whose own key stands
            // still can move with its parent.
            key.CompareWith(keys.empty() ? nullptr : &keys.back());
            keys.push_back(key);
            boneTransform->set_parent(parent);
        }
    }
    for (size_t b = 0; b < m_Bones.size(); ++b)
    {
        SpriteRigBone& bone = *m_Bones[b];
        Ref<NuvroEngine::Transform> boneTransform = bone.transform();
        const Ref<NuvroEngine::Transform> parent = boneTransform->parent();
        if (parent.Get() == nullptr || parent.Get() != Root.Get())
            boneTransform->set_parent(Root);
        SpriteLayerData* layer = clip.GetLayer(bone.Index());
        layer->SetKeys(baked[b]);
        layer->ParentIndex = 0;
    }
    for (Ref<SpriteRigBone>& bone : m_Bones)
    {
        // The loop above has already moved the bones to the root; destroying a node earlier would
        // take the bones under it along.
        if (bone->FollowNode.Get() != nullptr)
            NuvroEngine::Object::DestroyImmediate(bone->FollowNode->gameObject().Get());
        bone->FollowNode = nullptr;
        bone->transform()->set_localScale(Vector3{1, 1, 1});
    }
}
} // namespace Game::Core

namespace
{
// Reports the bones by hand, as m_Bones is not registered as a field below. The cast relies on a
// Ref being laid out as one object pointer.
void TraverseSpriteRig(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* rig = static_cast<Game::Core::SpriteRig*>(object);
    for (auto& bone : rig->m_Bones)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&bone));
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::SpriteRigBone, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SpriteRigBone")
{
    c.Field("PivotTransform", &Game::Core::SpriteRigBone::PivotTransform);
    c.Field("FollowNode", &Game::Core::SpriteRigBone::FollowNode);
}

NUVRO_SCRIPT_CLASS(Game::Core::SpriteRig, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SpriteRig")
{
    c.Traverse(&TraverseSpriteRig);
    c.Field("Root", &Game::Core::SpriteRig::Root);
    c.Field("Asset", &Game::Core::SpriteRig::Asset);
    c.Field("CurrentFrame", &Game::Core::SpriteRig::CurrentFrame);
}
