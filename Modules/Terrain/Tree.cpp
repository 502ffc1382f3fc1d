/*
 * Keeps the wind shader values of tree renderers current while the trees are visible. Loading a
 * tree hooks it to the renderer on its game object; visibility events then put it in or take it
 * out of a shared list, which a callback walks before a camera renders, updating a tree at most
 * once per frame. Wind is either a plain "_Wind" vector or, with a wind asset, a full evaluation
 * that trees of one LOD group can take over from another tree's renderer. Results live in renderer
 * property sheets, whose hash must be recomputed after writing. Destruction has to undo the
 * listener, the list entry, the sheet and the local wind block.
 */
#include "Modules/Terrain/Public/Tree.h"

#include <algorithm>

#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/TreeInstanceRenderers.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/BillboardRenderer.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Tree::s_Type;

namespace
{
// Built on first use, so it does not depend on the order in which statics are set up. Its nodes
// are members of the trees: the list owns nothing, and a tree must leave it before it dies.
List<Tree>& VisibleTreeList()
{
    static List<Tree> s_List;
    return s_List;
}

// Without a time manager the frame stays 0, so a tree updated on becoming visible is not updated
// again by the callback.
int32_t TreeFrameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

float TreeWindTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}

// Looked up on each call and not kept, so no ID outlives the registry that issued it.
int32_t TreeWindPropertyID(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

// The renderer's first material carries a non-zero "_WindQuality" among its saved floats.
bool HasWindQuality(const Renderer& renderer)
{
    return renderer.GetMaterialCount() != 0 && MaterialHasWindQuality(renderer.GetMaterialID(0));
}

// A linked ID of 0 means no group; the wind code then treats the renderer as standing alone.
const LODGroup* LinkedLODGroup(const Renderer& renderer)
{
    const int32_t group = LODGroup::GetLinkedGroup(renderer.GetInstanceID());
    return group != 0 ? PPtr<LODGroup>(group).Get() : nullptr;
}

// The Tree beside a group renderer, when it names the wind asset.
Tree* TreeOfAsset(const Renderer& renderer, int32_t assetID)
{
    const GameObject* gameObject = renderer.GetGameObject();
    Tree* tree = gameObject != nullptr ? gameObject->QueryComponent<Tree>() : nullptr;
    return tree != nullptr && tree->GetSpeedTreeWindAssetID() == assetID ? tree : nullptr;
}
} // namespace

// The node carries a pointer back to its tree, which is what the walk over visible trees reads.
Tree::Tree(MemLabelId label, int creationMode) : Super(label, creationMode), m_VisibleNode(this)
{
    m_Phases.Clear();
}

// Repeats the unlinking of WillDestroyComponent for a tree that dies without that call; otherwise
// the list and the renderer would keep pointers to freed memory. After that call the listener
// pointer is already null and is skipped.
Tree::~Tree()
{
    m_VisibleNode.RemoveFromList();
    if (m_ListenedRenderer != nullptr)
        m_ListenedRenderer->RemoveVisibilityListener(*this);
    m_ListenedRenderer = nullptr;
}

Renderer* Tree::FindRenderer() const
{
    const GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Renderer>() : nullptr;
}

void Tree::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Renderer* renderer = FindRenderer();
    // Loading can happen again on a live tree; the same renderer must not get this listener a
    // second time.
    if (renderer == m_ListenedRenderer)
        return;
    if (m_ListenedRenderer != nullptr)
        m_ListenedRenderer->RemoveVisibilityListener(*this);
    m_ListenedRenderer = renderer;
    if (renderer != nullptr)
        renderer->AddVisibilityListener(*this);
}

// The renderer is going away, so the pointer is merely forgotten and no call is made on it. The
// tree also leaves the list here, without waiting for an invisible event.
void Tree::RendererGone(Renderer& renderer)
{
    if (&renderer == m_ListenedRenderer)
        m_ListenedRenderer = nullptr;
    m_VisibleNode.RemoveFromList();
}

void Tree::WillDestroyComponent()
{
    m_VisibleNode.RemoveFromList();
    if (m_ListenedRenderer != nullptr)
        m_ListenedRenderer->RemoveVisibilityListener(*this);
    m_ListenedRenderer = nullptr;
    const GameObject* gameObject = GetGameObject();
    // The renderer can outlive this component, so the wind values and the active flag are taken
    // off it; it would otherwise go on drawing with the last wind it was given.
    if (MeshRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr)
    {
        renderer->ClearPropertySheet();
        renderer->SetTreeWindActive(false);
    }
    // The block goes back through the manager that handed it out; with the manager already gone,
    // there is nobody to return it to.
    if (m_LocalWind != nullptr)
        if (SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager())
            manager->ReleaseLocalBlock(m_LocalWind);
    m_LocalWind = nullptr;
}

void Tree::OnBecameVisible()
{
    VisibleTreeList().push_back(m_VisibleNode);
    // Set before UpdateWind, which passes the flag on to the wind evaluation.
    m_Phases.m_bResync = true;
    UpdateWind();
    // Keeps the camera callback from repeating this update in the same frame.
    m_LastUpdateFrame = TreeFrameCount();
}

void Tree::OnBecameInvisible()
{
    m_VisibleNode.RemoveFromList();
}

void Tree::UpdateVisibleTrees(void*)
{
    const int32_t frame = TreeFrameCount();
    List<Tree>& list = VisibleTreeList();
    // The next node is read after the update, so UpdateWind must not take the tree out of the
    // list.
    for (ListNode<Tree>* node = list.first(); node != nullptr && node != list.end(); node = node->GetNext())
    {
        Tree& tree = *node->GetData();
        // Several cameras can render in one frame: at frame 10 the first stores 10 in the tree and
        // the second finds it and moves on.
        if (tree.m_LastUpdateFrame == frame)
            continue;
        tree.UpdateWind();
        tree.m_LastUpdateFrame = frame;
    }
}

size_t Tree::GetVisibleTreeCount()
{
    return VisibleTreeList().size();
}

// The result says whether wind from a wind asset is active. Plain wind returns false even though
// it has written its vector.
bool Tree::UpdateWind()
{
    Renderer* renderer = FindRenderer();
    if (renderer == nullptr)
        return false;
    const bool active = UpdateRendererWind(*renderer);
    if (MeshRenderer* mesh = renderer->Is<MeshRenderer>() ? static_cast<MeshRenderer*>(renderer) : nullptr)
        mesh->SetTreeWindActive(active);
    return active;
}

bool Tree::UpdateRendererWind(Renderer& renderer)
{
    if (SpeedTreeWindAsset* asset = m_SpeedTreeWindAsset.Get())
        return UpdateSpeedTreeWind(renderer, *asset);
    // Plain wind: the zones' wind at the renderer's bounds, turned into the tree's space.
    IWind* wind = GetWindManager();
    Vector4f w = wind != nullptr ? wind->ComputeWindForce(renderer.GetWorldAABB()) : Vector4f(0, 0, 0, 0);
    ShaderPropertySheet& sheet = renderer.GetWritablePropertySheet();
    // Emptied first, so values left from an earlier wind asset do not stay beside the plain
    // vector.
    sheet.Clear(true);
    // A zero wind needs no turning but is still written below, so that a tree comes to rest when
    // the wind stops. The w part is no direction and passes through unchanged.
    if (w.x != 0.0f || w.y != 0.0f || w.z != 0.0f || w.w != 0.0f)
        if (Transform* transform = GetGameObject()->QueryComponent<Transform>())
        {
            const Vector3f local = transform->InverseTransformDirection(Vector3f(w.x, w.y, w.z));
            w = Vector4f(local.x, local.y, local.z, w.w);
        }
    sheet.SetVector(TreeWindPropertyID("_Wind"), w);
    sheet.ComputeHash();
    return false;
}

bool Tree::UpdateSpeedTreeWind(Renderer& renderer, SpeedTreeWindAsset& asset)
{
    const LODGroup* group = LinkedLODGroup(renderer);
    // The billboard renderer, or the mesh renderer alone in the billboard-like last LOD.
    bool billboard = renderer.Is<BillboardRenderer>();
    // The mask must be exactly the last level's bit: with three levels that is 4, while a renderer
    // also used in the middle level has 6 and counts as a mesh. The mask has eight bits, so the
    // level count is capped at 8.
    if (!billboard && group != nullptr && renderer.Is<MeshRenderer>() && group->GetLastLODIsBillboard() && !group->GetLODs().empty())
        billboard = group->GetLODMask(renderer.GetInstanceID()) == uint8_t(1u << (std::min<size_t>(group->GetLODs().size(), 8) - 1));
    if (!HasWindQuality(renderer))
    {
        // Marks the wind as never evaluated, so the first update after the material regains its
        // wind quality does not mistake old results for current ones.
        m_LastWindTime = -1.0f;
        renderer.ClearPropertySheet();
        return false;
    }
    SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager();
    if (manager == nullptr)
        return false;
    // All renderers of one tree model in a group share the wind of the first plain mesh
    // renderer's tree: it alone evaluates the wind.
    const int32_t assetID = asset.GetInstanceID();
    Tree* master = this;
    Renderer* masterRenderer = &renderer;
    if (group != nullptr)
        for (const LOD& lod : group->GetLODs())
        {
            for (const LODRenderer& slot : lod.renderers)
            {
                Renderer* member = slot.renderer.Get();
                // The type is compared exactly, so a class derived from MeshRenderer does not
                // qualify.
                Tree* tree = member != nullptr && member->GetTypeInfo() == MeshRenderer::GetTypeStatic() ? TreeOfAsset(*member, assetID) : nullptr;
                if (tree != nullptr)
                {
                    master = tree;
                    masterRenderer = member;
                    break;
                }
            }
            if (master != this)
                break;
        }
    const float now = TreeWindTime();
    // Evaluates once per time value: further renderers with the same master in this frame, or
    // while time stands still, use what its sheet already holds.
    if (now != master->m_LastWindTime)
    {
        // Joins the bounds of the group members that use this asset, so the wind is taken for the
        // whole tree model and not for the level being updated.
        MinMaxAABB united;
        bool any = false;
        if (group != nullptr)
            for (const LOD& lod : group->GetLODs())
                for (const LODRenderer& slot : lod.renderers)
                    if (Renderer* member = slot.renderer.Get(); member != nullptr && TreeOfAsset(*member, assetID) != nullptr)
                    {
                        const AABB& box = member->GetWorldAABB();
                        united.Encapsulate(box.GetMin());
                        united.Encapsulate(box.GetMax());
                        any = true;
                    }
        // From corners to center and half size: 0 to 4 on an axis gives center 2 and extent 2.
        // With no group or no matching member, the renderer's own bounds serve.
        const AABB bounds = any ? AABB((united.m_Min + united.m_Max) * 0.5f, (united.m_Max - united.m_Min) * 0.5f) : renderer.GetWorldAABB();
        master->m_Phases.m_bResync = m_Phases.m_bResync;
        const SpeedTreeWind* wind = manager->GetLocalWind(master->m_Phases, master->m_LocalWind, bounds, asset.m_Wind);
        // The reduced set is enough when a billboard evaluates for itself. A master found in the
        // group is a mesh renderer and needs the full set, whoever asked for the update.
        const bool reduced = master == this && billboard;
        ShaderPropertySheet& sheet = masterRenderer->GetWritablePropertySheet();
        manager->InitWindProperties(sheet, reduced);
        manager->SetWindProperties(sheet, reduced, wind, master->m_Phases);
        sheet.ComputeHash();
        master->m_LastWindTime = now;
    }
    // Read after the evaluation, because writing to the master's renderer may be what first gives
    // it a sheet.
    const ShaderPropertySheet* shared = masterRenderer->GetPropertySheet();
    bool copiedReduced = false;
    if (master != this && shared != nullptr)
    {
        // A billboard takes just the reduced values from the full sheet. A mesh takes the whole
        // sheet, and only if the hashes differ, so unchanged wind costs no copy.
        if (billboard)
        {
            manager->CopyBillboardWindProperties(renderer.GetWritablePropertySheet(), *shared);
            copiedReduced = true;
        }
        else if (renderer.GetPropertySheet() == nullptr || renderer.GetPropertySheet()->GetHash() != shared->GetHash())
            renderer.CopyPropertySheetFrom(*shared);
    }
    if (renderer.Is<BillboardRenderer>())
        static_cast<BillboardRenderer&>(renderer).SetWindPhase(master->m_Phases.m_afPhase[0]);
    else if (billboard)
    {
        // Written after any copy above, so the hash that follows covers the copied values and the
        // time together.
        manager->SetBillboardWindTime(renderer.GetWritablePropertySheet(), master->m_Phases);
        renderer.GetWritablePropertySheet().ComputeHash();
    }
    else if (copiedReduced)
        renderer.GetWritablePropertySheet().ComputeHash();
    // The index stays -1 when there is no sheet or no such property, which also keeps the read
    // below from touching a null sheet.
    const int enabled = shared != nullptr ? shared->FindPropertyIndex(TreeWindPropertyID("_WindEnabled"), kShaderPropFloat) : -1;
    return enabled >= 0 && shared->GetFloat(enabled) == 1.0f;
}

template<typename Fields>
void Tree::TransferFields(Fields& fields)
{
    // The asset reference is the one stored field; phases, update times and the listener link are
    // runtime state.
    fields.Reference("m_SpeedTreeWindAsset", m_SpeedTreeWindAsset, "SpeedTreeWindAsset");
}

NUVRO_DEFINE_FIELD_TRANSFERS(Tree)

void RegisterTreeClass()
{
    RegisterObjectClass({&Tree::s_Type, Nuvro::Component::GetTypeStatic(), "Tree", "", "Terrain", 193, sizeof(Tree), &ProduceObjectOfType<Tree>});
}

void InitializeTreeClass()
{
    // Removing the callback first means that a repeated call leaves it registered once instead of
    // twice.
    GetGlobalCallbacks().cameraWillRender.Unregister(&Tree::UpdateVisibleTrees);
    GetGlobalCallbacks().cameraWillRender.Register(&Tree::UpdateVisibleTrees);
}

void CleanupTreeClass()
{
    GetGlobalCallbacks().cameraWillRender.Unregister(&Tree::UpdateVisibleTrees);
}
