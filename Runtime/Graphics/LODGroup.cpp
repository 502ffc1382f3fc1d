/*
 * Keeps each registered group's record in the main manager in step with its transform, its LODs
 * and the scene nodes of its renderers. Registering fills a record, takes an index from the
 * manager and writes that index with a LOD mask into each node the group links; unregistering
 * undoes this and repairs the group that inherits the freed index. A file-wide map from renderer
 * to group settles who owns a renderer, and each group keeps its own list of the ones it took.
 * Once per frame the transform dispatch reports moved and rescaled groups, whose records are then
 * refreshed. Class initialisation must come first, since without the manager registration does
 * nothing.
 */
#include "Runtime/Graphics/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/LODGroupQuery.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

TypeRecord LODGroup::s_Type;

namespace
{
constexpr int kLODGroupVersion = 2;
// The low 28 bits of a node's flags hold the group index; the upper four belong to other uses and
// must survive every write.
constexpr uint32_t kLODGroupIndexBits = 0x0FFFFFFFu;

// Null before the class initialises and after its clean-up; the functions that use it return early
// then.
LODGroupManager* s_LODGroupManager = nullptr;
// Moves rewrite a group's reference point; scale changes rebuild its record.
TransformChangeSystemHandle s_LODPositionRotationSystem = -1;
// Like the handle above, -1 means not registered with the dispatch, and each use checks for it.
TransformChangeSystemHandle s_LODScaleSystem = -1;
constexpr uint32_t kLODPositionRotationInterest = 3;
constexpr uint32_t kLODScaleInterest = 4;
// Which group linked each renderer, by instance IDs.
std::unordered_map<int32_t, int32_t>& LODRendererLinks()
{
    // Built on first call. An entry here matches an entry in the owning group's
    // m_RegisteredRenderers, so both must be changed together.
    static std::unordered_map<int32_t, int32_t> s_Links;
    return s_Links;
}

Transform* GroupTransform(const LODGroup& group)
{
    GameObject* gameObject = group.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

const char* NameOf(const Nuvro::Component& component)
{
    const GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

// The ID may outlive its object, so the lookup can give null, and the type is checked before the
// static cast.
Renderer* LiveRenderer(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(Renderer::GetTypeStatic()) ? static_cast<Renderer*>(object) : nullptr;
}

// Null while the renderer is out of the scene; a link can therefore exist without a node to write
// to.
SceneNode* RendererNode(Renderer& renderer)
{
    RendererScene* scene = GetRendererScene();
    return scene != nullptr && renderer.IsInScene() ? &scene->GetNode(renderer.GetSceneHandle()) : nullptr;
}

// Replaces the mask and the index but keeps the upper flag bits: flags 0xA0000005 with index 7
// become 0xA0000007. Mask 0 with index 0 detaches the node from its group.
void SetNodeLOD(SceneNode& node, uint8_t mask, uint32_t groupIndex)
{
    node.lodClear = 0; // the main manager
    node.lodMask = mask;
    node.flags = (node.flags & ~kLODGroupIndexBits) | (groupIndex & kLODGroupIndexBits);
}

// Describes a group without needing it registered. The renderers of all LODs go into one flat
// list, split by the counts: LODs with 2 and 1 slots give counts {2, 1} and three IDs, the first
// two being LOD 0's.
bool QueryGameObjectLODGroup(const GameObject& gameObject, LODGroupInfo& info)
{
    const LODGroup* group = gameObject.QueryComponent<LODGroup>();
    if (group == nullptr)
        return false;
    info.instanceID = group->GetInstanceID();
    info.slotRenderers.clear();
    info.lodSlotCounts.clear();
    info.hasBounds = false;
    Transform* transform = GroupTransform(*group);
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    for (const LOD& lod : group->GetLODs())
    {
        info.lodSlotCounts.push_back(uint32_t(lod.renderers.size()));
        for (const LODRenderer& slot : lod.renderers)
        {
            // The ID is added before the renderer is resolved, so an empty or dead slot still
            // takes its place and the counts keep matching the list.
            info.slotRenderers.push_back(slot.renderer.GetInstanceID());
            Renderer* renderer = slot.renderer.Get();
            if (renderer == nullptr)
                continue;
            AABB box;
            Matrix4x4f toGroup;
            // Takes the renderer's local box through world space into the group's local space, so
            // the joined bounds don't depend on where the group stands.
            MultiplyMatrices4x4(worldToLocal, renderer->GetWorldMatrix(), toGroup);
            TransformAABB(renderer->GetLocalAABB(), toGroup, box);
            const Vector3f low = box.m_Center - box.m_Extent;
            const Vector3f high = box.m_Center + box.m_Extent;
            // One infinite or NaN component makes the whole sum non-finite, because opposite
            // infinities add up to NaN. Such a box is left out, as it would spoil the joined
            // bounds.
            if (!std::isfinite(low.x + low.y + low.z + high.x + high.y + high.z))
                continue;
            info.boundsMin = info.hasBounds ? Vector3f(std::min(info.boundsMin.x, low.x), std::min(info.boundsMin.y, low.y), std::min(info.boundsMin.z, low.z)) : low;
            info.boundsMax =
                info.hasBounds ? Vector3f(std::max(info.boundsMax.x, high.x), std::max(info.boundsMax.y, high.y), std::max(info.boundsMax.z, high.z)) : high;
            // Set only after both corners are written, since each of them reads the flag to tell
            // the first box, which is taken as it is, from later ones, which are merged.
            info.hasBounds = true;
        }
    }
    return true;
}

// The quality level's LOD bias and maximum level reach the main manager.
void ApplyLODQuality(float lodBias, int maximumLODLevel)
{
    if (s_LODGroupManager == nullptr)
        return;
    s_LODGroupManager->SetLODBias(lodBias);
    // A negative level is raised to 0 before the cast; -1 would otherwise turn into 4294967295.
    s_LODGroupManager->SetMaximumLODLevel(uint32_t(std::max(maximumLODLevel, 0)));
}

void InitializeLODGroupClass()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = NuvroNew<LODGroupManager>(kMemRenderer);
    SetLODGroupQuery(&QueryGameObjectLODGroup);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        s_LODPositionRotationSystem = changes->RegisterSystem("kSystemLODGroupPositionRotation", kLODPositionRotationInterest);
        s_LODScaleSystem = changes->RegisterSystem("kSystemLODGroupScale", kLODScaleInterest);
    }
    // The whole set is read, one entry changed and the set written back, so the functions
    // installed by others stay in place.
    QualityApplyFunctions functions = GetQualityApplyFunctions();
    functions.setLODSettings = &ApplyLODQuality;
    SetQualityApplyFunctions(functions);
}

void CleanupLODGroupClass()
{
    // Taken out only while the entry is still this one; a function installed later by someone else
    // is left alone.
    if (GetQualityApplyFunctions().setLODSettings == &ApplyLODQuality)
    {
        QualityApplyFunctions functions = GetQualityApplyFunctions();
        functions.setLODSettings = nullptr;
        SetQualityApplyFunctions(functions);
    }
    SetLODGroupQuery(nullptr);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        if (s_LODPositionRotationSystem != -1)
            changes->UnregisterSystem(s_LODPositionRotationSystem);
        if (s_LODScaleSystem != -1)
            changes->UnregisterSystem(s_LODScaleSystem);
    }
    s_LODPositionRotationSystem = s_LODScaleSystem = -1;
    NuvroDelete(s_LODGroupManager, kMemRenderer);
    // With the pointer null, a group destroyed after this point returns from Unregister at once
    // and doesn't touch the freed manager.
    s_LODGroupManager = nullptr;
    LODRendererLinks().clear();
}

void SetGroupTransformInterest(LODGroup& group, bool interested)
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    Transform* transform = GroupTransform(group);
    if (changes == nullptr || transform == nullptr)
        return;
    for (TransformChangeSystemHandle system : {s_LODPositionRotationSystem, s_LODScaleSystem})
        if (system != -1)
            changes->SetSystemInterested(*transform, system, interested);
}

// Maps a changed transform back to its group. Transforms without a group, and groups holding index
// 0, give null and are skipped by the frame update.
LODGroup* RegisteredGroupAt(const TransformAccess& access)
{
    const Transform* moved = access.hierarchy->transforms[access.index];
    const GameObject* gameObject = moved != nullptr ? moved->GetGameObject() : nullptr;
    LODGroup* group = gameObject != nullptr ? gameObject->QueryComponent<LODGroup>() : nullptr;
    return group != nullptr && group->GetGroupIndex() != 0 ? group : nullptr;
}

// Old data kept a fade mode in every LOD; the first one's becomes the group's.
template<typename Fields>
void ReadOldLODs(Fields& fields, dynamic_array<LOD>& lods, LODFadeMode& fadeMode)
{
    // -1 marks that no LOD has been read yet. Only the first LOD's mode counts: stored modes 2, 1,
    // 1 give cross-fade. A first mode of 0, or an empty list, leaves the group's fade mode as it
    // was.
    int32_t firstFadeMode = -1;
    fields.Array("m_LODs", lods, [&](LOD& lod) {
        fields.Record("data", "LODStruct50", &lod, [&] {
            fields.Basic("screenRelativeHeight", lod.screenRelativeHeight);
            int32_t mode = 0;
            fields.Basic("fadeMode", mode);
            if (firstFadeMode == -1)
                firstFadeMode = mode;
            fields.Basic("fadeTransitionWidth", lod.fadeTransitionWidth);
            fields.Array("renderers", lod.renderers, [&](LODRenderer& slot) {
                fields.Record("data", "LODRenderer", &slot, [&] { fields.Reference("renderer", slot.renderer); });
            });
            fields.Align();
        });
    });
    if (firstFadeMode == 1)
        fadeMode = kLODFadeRangeFade;
    else if (firstFadeMode == 2)
        fadeMode = kLODFadeCrossFade;
}
} // namespace

LODGroupManager* GetLODGroupManager()
{
    return s_LODGroupManager;
}

LODGroup::LODGroup(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}

LODGroup::~LODGroup()
{
    Unregister();
}

// The order of the calls is the stored order, so moving one changes the data layout.
template<typename Fields>
void LODGroup::TransferFields(Fields& fields)
{
    fields.Version(kLODGroupVersion);
    fields.Value("m_LocalReferencePoint", m_LocalReferencePoint);
    fields.Basic("m_Size", m_Size);
    // The enum travels through a 32-bit integer and is assigned back afterwards, which serves
    // reading and writing alike.
    int32_t fadeMode = m_FadeMode;
    fields.Basic("m_FadeMode", fadeMode);
    m_FadeMode = static_cast<LODFadeMode>(fadeMode);
    fields.Basic("m_AnimateCrossFading", m_AnimateCrossFading);
    fields.Basic("m_LastLODIsBillboard", m_LastLODIsBillboard);
    fields.Align();
    bool oldForm = false;
    // Only checked transfers can ask for the stored version; the others take the current form. The
    // old reader runs after m_FadeMode has been transferred because it may replace it.
    if constexpr (Fields::kChecked)
        oldForm = fields.GetTransfer().IsStoredVersionAtMost(1);
    if (oldForm)
        ReadOldLODs(fields, m_LODs, m_FadeMode);
    else
        fields.Array("m_LODs", m_LODs, [&](LOD& lod) {
            fields.Record("data", "LOD", &lod, [&] {
                fields.Basic("screenRelativeHeight", lod.screenRelativeHeight);
                fields.Basic("fadeTransitionWidth", lod.fadeTransitionWidth);
                fields.Array("renderers", lod.renderers, [&](LODRenderer& slot) {
                    fields.Record("data", "LODRenderer", &slot, [&] { fields.Reference("renderer", slot.renderer); });
                });
                fields.Align();
            });
        });
    fields.Align();
    fields.Basic("m_Enabled", m_Enabled, 1);
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(LODGroup)

void LODGroup::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    GameObject* gameObject = GetGameObject();
    // Loading may hit a group that is already registered, and Register returns early while an
    // index is held, so the old registration goes first. This also clears the nodes of renderers
    // that the loaded LODs may no longer list.
    Unregister();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Register();
    UpdateGroupData();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_LODs.size() > size_t(kMaxLODs))
        m_LODs.resize_initialized(size_t(kMaxLODs));
}

void LODGroup::ResetToDefaults()
{
    m_LocalReferencePoint = Vector3f(0, 0, 0);
    m_Size = 1.0f;
    m_LODs.clear();
}

void LODGroup::Reset()
{
    Super::Reset();
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::OnDeactivate(int)
{
    Unregister();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Must be set before Register, which reads it: on disabling, the group is unregistered and the
    // Register call below then does nothing.
    m_Enabled = enabled;
    Unregister();
    GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Register();
}

void LODGroup::FillRecord(LODGroupRecord& record)
{
    Transform* transform = GroupTransform(*this);
    const Vector3f point = transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    // The largest absolute axis scale counts, so mirroring doesn't make the size negative: size 2
    // with scale (1, -3, 0.5) gives 6.
    const float size = m_Size * std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
    FillRecordAt(record, point, size);
}

// Reads only the LODs and settings, not the group's transform or index, so it also works for a
// group that isn't registered.
void LODGroup::FillRecordAt(LODGroupRecord& record, const Vector3f& point, float size) const
{
    LODSettings settings[kMaxLODs];
    // GetLODs hands out a mutable list that can grow past the limit between consistency checks;
    // the clamp keeps the loop within the fixed array.
    const uint32_t count = uint32_t(std::min<size_t>(m_LODs.size(), size_t(kMaxLODs)));
    for (uint32_t i = 0; i < count; ++i)
        settings[i] = LODSettings{m_LODs[i].screenRelativeHeight, m_LODs[i].fadeTransitionWidth, !m_LODs[i].renderers.empty()};
    // A mesh renderer alone in the last LOD is the billboard when the group says so.
    bool billboardTail = false;
    // The count test guards the index count - 1. An empty or unresolved slot leaves the flag
    // false.
    if (m_LastLODIsBillboard && count != 0 && m_LODs[count - 1].renderers.size() == 1)
        if (Renderer* last = m_LODs[count - 1].renderers[0].renderer.Get())
            billboardTail = last->GetRendererType() == kRendererMesh || last->GetRendererType() == kRendererBillboard;
    record.groupInstanceID = GetInstanceID();
    BuildLODGroupRecord(record, point, size, settings, count, m_FadeMode, m_AnimateCrossFading, billboardTail);
}

// Does nothing when disabled, already registered or without a manager, so repeated calls are
// harmless. If the manager answers 0, no renderer is linked and no transform interest is set.
void LODGroup::Register()
{
    if (!m_Enabled || m_GroupIndex != 0 || s_LODGroupManager == nullptr)
        return;
    LODGroupRecord record;
    FillRecord(record);
    m_GroupIndex = s_LODGroupManager->AddLODGroup(record);
    if (m_GroupIndex != 0)
    {
        SetGroupTransformInterest(*this, true);
        LinkRenderers();
    }
}

// Renderers are unlinked while the index is still held. With groups at 1, 2 and 3, removing 1
// moves group 3 to index 1, and its nodes are rewritten from 3 to 1 with their masks kept;
// otherwise they would point at a record that is gone.
void LODGroup::Unregister()
{
    if (m_GroupIndex == 0 || s_LODGroupManager == nullptr)
        return;
    UnlinkRenderers();
    SetGroupTransformInterest(*this, false);
    // The last group takes this one's index: its renderers' nodes follow.
    const int32_t moved = s_LODGroupManager->RemoveLODGroup(m_GroupIndex);
    if (LODGroup* other = moved != 0 ? dynamic_cast<LODGroup*>(Object::IDToPointer(moved)) : nullptr)
    {
        other->m_GroupIndex = m_GroupIndex;
        for (int32_t id : other->m_RegisteredRenderers)
            if (Renderer* renderer = LiveRenderer(id))
                if (SceneNode* node = RendererNode(*renderer))
                    SetNodeLOD(*node, node->lodMask, m_GroupIndex);
    }
    // Cleared last, because the removal and the handover above still need the old index.
    m_GroupIndex = 0;
}

// Overwrites the record in place, so the index stays the same. Call it after editing the LODs of a
// registered group; unregistered groups are skipped.
void LODGroup::UpdateGroupData()
{
    if (m_GroupIndex == 0 || s_LODGroupManager == nullptr)
        return;
    FillRecord(s_LODGroupManager->GetRecord(m_GroupIndex));
    // Unlinking first clears the nodes of renderers dropped from the LODs and starts the masks
    // from zero, as linking only adds bits.
    UnlinkRenderers();
    LinkRenderers();
}

// The first group to link a renderer keeps it; a later one only warns. Once the owner lets go,
// another group that lists the renderer takes it the next time it links.
void LODGroup::LinkRenderers()
{
    std::unordered_map<int32_t, int32_t>& links = LODRendererLinks();
    for (size_t i = 0; i < m_LODs.size() && i < size_t(kMaxLODs); ++i)
        for (const LODRenderer& slot : m_LODs[i].renderers)
        {
            Renderer* renderer = slot.renderer.Get();
            if (renderer == nullptr)
                continue;
            // LOD i owns bit i. A renderer listed in LODs 0 and 1 gets mask 1 when first linked
            // and then 1 | 2 = 3; a second listing in the same LOD changes nothing.
            const uint8_t bit = uint8_t(1u << i);
            const auto found = links.find(renderer->GetInstanceID());
            if (found == links.end())
            {
                // The link is recorded even when the renderer has no scene node yet, so ownership
                // doesn't depend on being in the scene.
                links[renderer->GetInstanceID()] = GetInstanceID();
                m_RegisteredRenderers.push_back(renderer->GetInstanceID());
                if (SceneNode* node = RendererNode(*renderer))
                    SetNodeLOD(*node, bit, m_GroupIndex);
            }
            else if (found->second == GetInstanceID())
            {
                if (SceneNode* node = RendererNode(*renderer))
                    node->lodMask |= bit;
            }
            else
            {
                // The owner is looked up by ID and its type checked; if it can't be found, the
                // message shows an empty name.
                const Object* other = Object::IDToPointer(found->second);
                const char* otherName = other != nullptr && other->Is<LODGroup>() ? NameOf(*static_cast<const LODGroup*>(other)) : "";
                char message[512];
                std::snprintf(message, sizeof(message), "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').", NameOf(*renderer),
                              NameOf(*this), otherName);
                WarningStringObject(message, renderer->GetInstanceID());
            }
        }
}

// Walks the recorded IDs and not m_LODs, which may have been edited since linking. The map entry
// is erased even when the renderer is already destroyed.
void LODGroup::UnlinkRenderers()
{
    std::unordered_map<int32_t, int32_t>& links = LODRendererLinks();
    for (int32_t id : m_RegisteredRenderers)
    {
        links.erase(id);
        if (Renderer* renderer = LiveRenderer(id))
            if (SceneNode* node = RendererNode(*renderer))
                SetNodeLOD(*node, 0, 0);
    }
    m_RegisteredRenderers.clear();
}

// Order in the list doesn't matter, so the last ID fills the gap. The slots in m_LODs and the
// scene node are left untouched; a renderer this group doesn't own is ignored.
void LODGroup::RemoveRenderer(Renderer& renderer)
{
    auto found = std::find(m_RegisteredRenderers.begin(), m_RegisteredRenderers.end(), renderer.GetInstanceID());
    if (found == m_RegisteredRenderers.end())
        return;
    *found = m_RegisteredRenderers.back();
    m_RegisteredRenderers.pop_back();
    LODRendererLinks().erase(renderer.GetInstanceID());
}

// Computed from the LOD lists, not from the links, so it can be non-zero for a renderer that
// another group owns.
uint8_t LODGroup::GetLODMask(int32_t rendererInstanceID) const
{
    uint8_t mask = 0;
    for (size_t i = 0; i < m_LODs.size() && i < size_t(kMaxLODs); ++i)
        for (const LODRenderer& slot : m_LODs[i].renderers)
            if (slot.renderer.GetInstanceID() == rendererInstanceID)
                mask |= uint8_t(1u << i);
    return mask;
}

int32_t LODGroup::GetLinkedGroup(int32_t rendererInstanceID)
{
    const auto found = LODRendererLinks().find(rendererInstanceID);
    return found != LODRendererLinks().end() ? found->second : 0;
}

// Moves are handled before scale changes. A group reported by both gets its reference point
// written twice with the same value, the second time as part of the full record.
void UpdateLODGroups()
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (changes == nullptr || s_LODGroupManager == nullptr)
        return;
    dynamic_array<TransformAccess> moved(kMemTempAlloc);
    if (s_LODPositionRotationSystem != -1)
    {
        changes->GetChangedTransforms(s_LODPositionRotationSystem, moved);
        for (const TransformAccess& access : moved)
            if (LODGroup* group = RegisteredGroupAt(access))
                group->UpdateReferencePoint();
    }
    moved.clear();
    if (s_LODScaleSystem != -1)
    {
        changes->GetChangedTransforms(s_LODScaleSystem, moved);
        for (const TransformAccess& access : moved)
            if (LODGroup* group = RegisteredGroupAt(access))
                group->UpdateGroupData();
    }
}

// Writes a single field and leaves the size and the links alone, which suffices for a move or a
// rotation; a scale change also alters the world size and needs UpdateGroupData.
void LODGroup::UpdateReferencePoint()
{
    Transform* transform = GroupTransform(*this);
    if (m_GroupIndex != 0 && s_LODGroupManager != nullptr && transform != nullptr)
        s_LODGroupManager->GetRecord(m_GroupIndex).worldReferencePoint = transform->TransformPoint(m_LocalReferencePoint);
}

void RegisterLODGroupClass()
{
    RegisterObjectClass({&LODGroup::s_Type, Nuvro::Component::GetTypeStatic(), "LODGroup", "", "Core", 205, sizeof(LODGroup), &ProduceObjectOfType<LODGroup>,
                         &InitializeLODGroupClass, nullptr, &CleanupLODGroupClass});
}
