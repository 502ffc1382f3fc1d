#include "Modules/Terrain/Public/Tree.h"

#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/BillboardRenderer.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeManager.h"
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
List<Tree>& VisibleTreeList()
{
    static List<Tree> s_List;
    return s_List;
}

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

int32_t TreeWindPropertyID(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

// The renderer's first material carries a non-zero "_WindQuality" among its saved floats.
bool HasWindQuality(const Renderer& renderer)
{
    if (renderer.GetMaterialCount() == 0)
        return false;
    const Material* material = PPtr<Material>(renderer.GetMaterialID(0)).Get();
    if (material == nullptr)
        return false;
    const NuvroPropertySheet::FloatMap& floats = material->GetSavedProperties().m_Floats;
    const auto found = floats.find(TreeWindPropertyID("_WindQuality"));
    return found != floats.end() && found->second != 0.0f;
}
} // namespace

Tree::Tree(MemLabelId label, int creationMode) : Super(label, creationMode), m_VisibleNode(this)
{
    m_Phases.Clear();
}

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
    if (renderer == m_ListenedRenderer)
        return;
    if (m_ListenedRenderer != nullptr)
        m_ListenedRenderer->RemoveVisibilityListener(*this);
    m_ListenedRenderer = renderer;
    if (renderer != nullptr)
        renderer->AddVisibilityListener(*this);
}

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
    if (MeshRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr)
        if (renderer->GetPropertySheet() != nullptr)
            renderer->GetWritablePropertySheet().Clear(false);
    if (m_LocalWind != nullptr)
        if (SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager())
            manager->ReleaseLocalBlock(m_LocalWind);
    m_LocalWind = nullptr;
}

void Tree::OnBecameVisible()
{
    VisibleTreeList().push_back(m_VisibleNode);
    m_Phases.m_bResync = true;
    UpdateWind();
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
    for (ListNode<Tree>* node = list.first(); node != nullptr && node != list.end(); node = node->GetNext())
    {
        Tree& tree = *node->GetData();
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

bool Tree::UpdateWind()
{
    Renderer* renderer = FindRenderer();
    if (renderer == nullptr)
        return false;
    if (SpeedTreeWindAsset* asset = m_SpeedTreeWindAsset.Get())
        return UpdateSpeedTreeWind(*renderer, *asset);
    // Plain wind: the zones' wind at the renderer's bounds, turned into the tree's space.
    IWind* wind = GetWindManager();
    Vector4f w = wind != nullptr ? wind->ComputeWindForce(renderer->GetWorldAABB()) : Vector4f(0, 0, 0, 0);
    ShaderPropertySheet& sheet = renderer->GetWritablePropertySheet();
    sheet.Clear(true);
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
    const bool billboard = renderer.Is<BillboardRenderer>();
    if (!HasWindQuality(renderer))
    {
        m_LastWindTime = -1.0f;
        if (renderer.GetPropertySheet() != nullptr)
            renderer.GetWritablePropertySheet().Clear(false);
        return false;
    }
    SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager();
    if (manager == nullptr)
        return false;
    const float now = TreeWindTime();
    if (now != m_LastWindTime)
    {
        const SpeedTreeWind* wind = manager->GetLocalWind(m_Phases, m_LocalWind, renderer.GetWorldAABB(), asset.m_Wind);
        ShaderPropertySheet& sheet = renderer.GetWritablePropertySheet();
        manager->InitWindProperties(sheet, billboard);
        manager->SetWindProperties(sheet, billboard, wind, m_Phases);
        if (billboard)
            manager->SetBillboardWindTime(sheet, m_Phases);
        sheet.ComputeHash();
        m_LastWindTime = now;
    }
    const ShaderPropertySheet* sheet = renderer.GetPropertySheet();
    const int enabled = sheet != nullptr ? sheet->FindPropertyIndex(TreeWindPropertyID("_WindEnabled"), kShaderPropFloat) : -1;
    return enabled >= 0 && sheet->GetFloat(enabled) == 1.0f;
}

template<typename Fields>
void Tree::TransferFields(Fields& fields)
{
    fields.Reference("m_SpeedTreeWindAsset", m_SpeedTreeWindAsset, "SpeedTreeWindAsset");
}

NUVRO_DEFINE_FIELD_TRANSFERS(Tree)

void RegisterTreeClass()
{
    RegisterObjectClass({&Tree::s_Type, Nuvro::Component::GetTypeStatic(), "Tree", "", "Terrain", 193, sizeof(Tree), &ProduceObjectOfType<Tree>});
}

void InitializeTreeClass()
{
    GetGlobalCallbacks().cameraWillRender.Unregister(&Tree::UpdateVisibleTrees);
    GetGlobalCallbacks().cameraWillRender.Register(&Tree::UpdateVisibleTrees);
}

void CleanupTreeClass()
{
    GetGlobalCallbacks().cameraWillRender.Unregister(&Tree::UpdateVisibleTrees);
}
