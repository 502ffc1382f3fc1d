/*
 * Keeps the MeshRenderer on a filter's game object in step with the filter's mesh, by instance ID,
 * through loading, component additions, mesh changes and destruction. Loading and added components
 * go through AssignMeshToRenderer, which skips a renderer that already matches, while
 * SetSharedMesh stores first and then pushes unconditionally. GetInstantiatedMesh combines
 * InstantiateMesh and SetSharedMesh to swap in a mesh owned by the filter. The streaming query at
 * the end looks the mesh up from the renderer's side.
 */
#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include <string>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord MeshFilter::s_Type;


namespace
{
EngineMessage s_MeshFilterChanged("OnMeshFilterChanged", 0);

// Null when the filter has no game object or that object has no MeshRenderer, so callers test the
// result.
MeshRenderer* RendererOf(const MeshFilter& filter)
{
    GameObject* gameObject = filter.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr;
}

// Runs on component additions, so a MeshRenderer added after the filter still receives its mesh.
void HandleDidAddComponent(Object* receiver, int32_t, const void*)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

void InitializeMeshFilterClass()
{
    RegisterRenamedSerializedField("MeshFilter", "m_LodMesh", "m_Mesh");
    GetMessageDispatchTable().RegisterHandler(MeshFilter::GetTypeStatic(), GetDidAddComponentMessage(), &HandleDidAddComponent,
                                              Nuvro::Component::GetTypeStatic());
}
} // namespace

const EngineMessage& GetMeshFilterChangedMessage() { return s_MeshFilterChanged; }

template<typename Fields>
void MeshFilter::TransferFields(Fields& fields)
{
    fields.Reference("m_Mesh", m_Mesh);
}

NUVRO_DEFINE_FIELD_TRANSFERS(MeshFilter)

void MeshFilter::OnLoaded(int loadMode)
{
    Nuvro::Component::OnLoaded(loadMode);
    AssignMeshToRenderer();
}

void MeshFilter::AssignMeshToRenderer()
{
    if (!IsAttached())
        return;
    MeshRenderer* renderer = RendererOf(*this);
    // The ID comparison spares a renderer that already shows this mesh a second SetMesh; the
    // message below goes out either way.
    if (renderer != nullptr && renderer->GetMeshID() != m_Mesh.GetInstanceID())
        renderer->SetMesh(m_Mesh.GetInstanceID());
    SendMessageToGameObject(s_MeshFilterChanged, nullptr);
}

void MeshFilter::WillDestroyComponent()
{
    if (!IsAttached())
        return;
    MeshRenderer* renderer = RendererOf(*this);
    // ID 0 stands for no mesh. The filter's own m_Mesh stays set; just the renderer lets go.
    if (renderer != nullptr && renderer->GetMeshID() != 0)
        renderer->SetMesh(0);
    SendMessageToGameObject(s_MeshFilterChanged, nullptr);
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored before the push and the message, so whoever asks the filter from there on gets the
    // new mesh.
    m_Mesh = mesh;
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetMesh(m_Mesh.GetInstanceID());
    SendMessageToGameObject(s_MeshFilterChanged, nullptr);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* result = InstantiateMesh(m_Mesh.Get(), *this);
    // Equal IDs mean the filter already owned the mesh, or InstantiateMesh took over the
    // vertex-less one in place. The reference still holds, so nothing is pushed or announced.
    if (result->GetInstanceID() == m_Mesh.GetInstanceID())
        return result;
    MeshRenderer* renderer = RendererOf(*this);
    if (renderer == nullptr)
    {
        SetSharedMesh(PPtr<Mesh>(result));
        return result;
    }
    // Read before SetSharedMesh and written back after it, so a range of first 2, count 1 is the
    // same after the swap.
    const uint16_t firstSubMesh = renderer->GetRendererData().staticBatchFirstSubMesh;
    const uint16_t subMeshCount = renderer->GetRendererData().staticBatchSubMeshCount;
    SetSharedMesh(PPtr<Mesh>(result));
    renderer->SetStaticBatchInfo(firstSubMesh, subMeshCount);
    renderer->UpdateLocalBounds();
    return result;
}

Mesh* InstantiateMesh(Mesh* mesh, Object& owner)
{
    // Ownership is the owner's instance ID stored in the mesh, so repeated calls return the same
    // instance instead of copying a copy.
    if (mesh != nullptr && mesh->GetOwnerInstanceID() == owner.GetInstanceID())
        return mesh;
    if (!IsPlayModeActive())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use MeshFilter.sharedMesh instead.",
                          owner.GetInstanceID());
    if (mesh != nullptr && mesh->HasVertexData())
    {
        Mesh* copy = NewObject<Mesh>(kMemBaseObject);
        copy->CopyContentsFrom(*mesh);
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->SetOwnerInstanceID(owner.GetInstanceID());
        return copy;
    }
    // A mesh without vertex data (a non-readable asset after upload) becomes the instance.
    Mesh* instance = mesh != nullptr ? mesh : NewObject<Mesh>(kMemBaseObject);
    // The reset comes first because name and owner are set on top of the defaults; OnLoaded runs
    // last, on the finished state.
    instance->ResetToDefaults();
    instance->SetName(owner.GetName());
    instance->SetOwnerInstanceID(owner.GetInstanceID());
    instance->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return instance;
}

void RegisterMeshFilterClass()
{
    RegisterObjectClass({&MeshFilter::s_Type, Nuvro::Component::GetTypeStatic(), "MeshFilter", "", "Core", 33, sizeof(MeshFilter),
                         &ProduceObjectOfType<MeshFilter>, &InitializeMeshFilterClass});
}

bool QueryStreamingRendererMesh(Renderer& renderer, StreamingRendererMesh& out)
{
    GameObject* gameObject = renderer.GetGameObject();
    // The filter's mesh wins; a skinned renderer is asked when there is no filter or its mesh is
    // null. On false, out is left unwritten.
    const MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponent<MeshFilter>() : nullptr;
    Mesh* mesh = filter != nullptr ? filter->GetSharedMesh().Get() : nullptr;
    if (mesh == nullptr && gameObject != nullptr)
        if (const SkinnedMeshRenderer* skinned = gameObject->QueryComponent<SkinnedMeshRenderer>())
            mesh = skinned->GetMesh();
    if (mesh == nullptr)
        return false;
    const uint32_t channels = mesh->GetAvailableChannels();
    out.hasUV0 = (channels & (1u << kShaderChannelTexCoord0)) != 0;
    out.hasUV1 = (channels & (1u << kShaderChannelTexCoord1)) != 0;
    out.metric[0] = mesh->GetMeshMetric(0);
    out.metric[1] = mesh->GetMeshMetric(1);
    return true;
}
