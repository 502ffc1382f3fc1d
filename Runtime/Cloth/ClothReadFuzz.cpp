// Feeds arbitrary bytes to the stream reader of the cloth component and to its checked read
// against its own type tree, then loads it on an active game object whose skinned mesh
// renderer holds a strip of six vertices: the settings are applied to the kit cloth (stored
// self-collision indices among them), the skinned vertices handed over, one frame stepped
// and the results written back. Any input must give a partial read and a cloth the kit
// accepts or refuses with a message, never a crash or an unbounded allocation. The first
// byte's bit 7 picks the byte order.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Cloth/Cloth.h"
#include "Runtime/Cloth/ClothModule.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
void IgnoreClothExit(int) {}

// A strip two wide and three high, made once.
Mesh& FixtureStrip()
{
    static Mesh* strip = [] {
        Mesh* mesh = NewObject<Mesh>();
        mesh->ResizeVertices(6, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        for (uint32_t i = 0; i < 6; ++i)
            *it.As<Vector3f>(i) = Vector3f(i & 1 ? 0.5f : -0.5f, float(i / 2), 0);
        const uint16_t indices[] = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
        SubMesh subMesh;
        subMesh.indexCount = 12;
        mesh->SetIndexData(kMeshIndexFormat16, indices, 12, &subMesh, 1);
        return mesh;
    }();
    return *strip;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing([] {
        RegisterGameObjectClasses();
        RegisterMeshClass();
        RegisterRendererClass();
        RegisterSkinnedMeshRendererClass();
        RegisterPhysicsClasses();
        RegisterClothClasses();
    });
    static bool started = [] {
        SetProcessExitHook(&IgnoreClothExit);
        GetTypeRegistry()->CallInitializeCallbacks();
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    const bool swapBytes = (data[0] & 0x80) != 0;
    ++data;
    --size;

    Nuvro::Cloth* cloth = NewObject<Nuvro::Cloth>();
    ReadFuzzInputBothWays(*cloth, swapBytes, data, size);
    cloth->CheckConsistency();

    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    gameObject->InsertComponentFirst(transform);
    SkinnedMeshRenderer* renderer = NewObject<SkinnedMeshRenderer>();
    renderer->ResetToDefaults();
    gameObject->AttachComponentNoNotify(renderer);
    renderer->SetMesh(&FixtureStrip());
    gameObject->Activate();
    gameObject->AttachComponentNoNotify(cloth);
    cloth->OnLoaded(kDidLoadFromActivation);
    if (cloth->GetKitCloth() != nullptr)
    {
        Vector3f skinned[6];
        for (uint32_t i = 0; i < 6; ++i)
            skinned[i] = Vector3f(i & 1 ? 0.5f : -0.5f, float(i / 2), 0);
        cloth->LateUpdate();
        cloth->SetSkinnedInput(skinned, nullptr, sizeof(Vector3f));
        if (PhysicsKit::ClothScene* scene = PeekClothScene())
        {
            scene->simulate(0.02f);
            scene->fetchResults(true);
        }
        cloth->CopyResults();
    }
    gameObject->WillDestroyGameObject();
    gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
    transform->DetachForDestroy();
    for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
        Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
    Object::DestroyPersistentAware(gameObject);
    return 0;
}
