/*
 * Draws coloured line segments from pooled meshes for the cameras that pass the flag and name
 * check. Awake claims the singleton and makes the shared material, and OnEnable makes the pool.
 * AddLines takes a mesh from the pool, fills it and lists it; OnRenderObject draws the listed
 * meshes until Clear hands them back. A mesh in use is in the list, so Clear and OnDestroy work
 * from that list, while OnDisable empties the pool.
 */
#include "ScriptApi/MeshBuilding/Picking/LineMeshRenderer.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Graphics.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using NuvroEngine::Object;

// Engine equality makes a destroyed object count as missing even while a reference to it is held.
bool Exists(Object* object)
{
    return !Object::op_Equality(object, nullptr);
}
} // namespace

void LineMeshRenderer::ctor()
{
    cameraFlagsMask = kCameraFlagsMask;
    meshes = ScriptRuntime::New<System::Collections::Generic::List<MeshRef>>();
}

void LineMeshRenderer::Awake()
{
    ClaimInstance();
    // Checked after the claim: without a live game object no material is made, and OnRenderObject
    // then returns at once.
    if (!Exists(gameObject().Get()))
        return;
    gameObject()->set_hideFlags(kGameObjectHideFlags);
    ScriptRuntime::Ref<NuvroEngine::Shader> shader = NuvroEngine::Shader::Find(System::String::New(kShaderName));
    material = ScriptRuntime::New<NuvroEngine::Material>(shader.Get());
    material->set_name(System::String::New(kMaterialName));
    material->SetColor(System::String::New(kColorProperty), NuvroEngine::Color::white());
    material->set_hideFlags(EditableMeshMaterials::internalHideFlags);
}

void LineMeshRenderer::OnEnable()
{
    SetInstance();
    pool = MeshPool::New(1, 8, &LineMeshRenderer::CreateLineMesh);
}

void LineMeshRenderer::OnDisable()
{
    if (pool.Get() != nullptr)
        pool->Empty();
}

void LineMeshRenderer::OnDestroy()
{
    // Meshes handed back by Clear are no longer listed here. They belong to the pool, which
    // OnDisable empties; the engine sends that message before OnDestroy to an enabled behaviour.
    for (const MeshRef& mesh : *meshes.Get())
        if (Exists(mesh.Get()))
            Object::DestroyImmediate(mesh.Get());
    Object::DestroyImmediate(material.Get());
}

// Given to the pool as its maker function, so it has to be static and return a complete, hidden
// mesh.
LineMeshRenderer::MeshRef LineMeshRenderer::CreateLineMesh()
{
    MeshRef mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
    mesh->set_hideFlags(EditableMeshMaterials::internalHideFlags);
    mesh->set_name(System::String::New(kMeshName));
    return mesh;
}

void LineMeshRenderer::AddLines(const ArrayRef<NuvroEngine::Vector3>& points, const ArrayRef<NuvroEngine::Color>& colors)
{
    // Lines can be added before OnEnable has made a pool, so one is made here on demand.
    if (pool.Get() == nullptr)
        pool = MeshPool::New(1, 4, &LineMeshRenderer::CreateLineMesh);
    MeshRef mesh = pool->Get();
    // A reused mesh still holds its former lines. Clearing it first keeps old indices from
    // pointing past a shorter new vertex array.
    mesh->Clear();
    mesh->set_name(System::String::New(kMeshNamePrefix + std::to_string(mesh->GetInstanceID())));
    mesh->MarkDynamic();
    if (points.Get() == nullptr || colors.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const int32_t count = points->Length();
    const int32_t colorCount = colors->Length();
    mesh->set_vertices(points);
    ArrayRef<int32_t> indexes = ScriptRuntime::NewArray<int32_t>(count);
    ArrayRef<NuvroEngine::Color> vertexColors = ScriptRuntime::NewArray<NuvroEngine::Color>(count);
    // Points 2k and 2k + 1 form segment k, so i / 2 is the segment number and both ends get the
    // same color. Six points with two colors give the segments colors 0, 1, 0.
    for (int32_t i = 0; i < count; ++i)
    {
        // Guards the modulo below against zero. With no points the loop does not run, so an empty
        // color array is then accepted.
        if (colorCount == 0)
            ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
        (*indexes.Get())[i] = i;
        (*vertexColors.Get())[i] = (*colors.Get())[(i / 2) % colorCount];
    }
    mesh->set_subMeshCount(1);
    // Line topology reads the indices in pairs, two for each segment. The vertices are set earlier
    // because indices are checked against them.
    mesh->SetIndices(indexes, NuvroEngine::MeshTopology::Lines, 0);
    // Every vertex gets a zero uv; the array must be as long as the vertex count to be accepted.
    mesh->set_uv(ScriptRuntime::NewArray<NuvroEngine::Vector2>(mesh->vertexCount()));
    mesh->set_colors(vertexColors);
    mesh->set_hideFlags(EditableMeshMaterials::internalHideFlags);
    meshes->Add(mesh);
}

void LineMeshRenderer::Clear()
{
    // The meshes go back for reuse and are not destroyed. The list has to be emptied afterwards,
    // or a mesh could be drawn and handed out again at the same time. A non-empty list means
    // AddLines has run, so a pool was made.
    for (const MeshRef& mesh : *meshes.Get())
        pool->Put(mesh);
    meshes->Clear();
}

bool LineMeshRenderer::ShowsTo(int32_t cameraHideFlags, const std::string& cameraName) const
{
    return (cameraFlagsMask & ~cameraHideFlags) == 0 && cameraName != kSkippedCameraName;
}

void LineMeshRenderer::OnRenderObject()
{
    // Comes before the camera check, so a renderer without its material returns quietly even when
    // there is no current camera.
    if (!Exists(material.Get()))
        return;
    ScriptRuntime::Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::current();
    if (!Exists(camera.Get()))
        ScriptRuntime::ThrowNullReferenceException();
    if (!ShowsTo(camera->gameObject()->hideFlags(), System::String::Utf8Of(camera->name())))
        return;
    DrawMeshes();
}

void LineMeshRenderer::DrawMeshes()
{
    // All line meshes share this material, so the pass is set once ahead of the loop.
    material->SetPass(0);
    for (int32_t i = 0; i < meshes->Count(); ++i)
    {
        const MeshRef& mesh = (*meshes.Get())[i];
        if (!Exists(mesh.Get()))
            break;
        // Zero position and identity rotation leave the vertices unmoved, so the points given to
        // AddLines are world positions.
        NuvroEngine::Graphics::DrawMeshNow(mesh.Get(), NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion::identity(), 0);
    }
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::LineMeshRenderer, NuvroEngine::NovaBehaviour, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "LineMeshRenderer")
{
    using Nuvro::MeshBuilding::LineMeshRenderer;
    c.Method(".ctor", &LineMeshRenderer::ctor);
    c.Field("cameraFlagsMask", &LineMeshRenderer::cameraFlagsMask);
    c.Field("pool", &LineMeshRenderer::pool, ScriptRuntime::kFieldPrivate);
    c.Field("meshes", &LineMeshRenderer::meshes, ScriptRuntime::kFieldPrivate);
    c.Field("material", &LineMeshRenderer::material, ScriptRuntime::kFieldPrivate);
    // The engine calls these messages by their registered names. AddLines and Clear are not
    // registered and are reached from native code.
    c.Method("Awake", &LineMeshRenderer::Awake);
    c.Method("OnEnable", &LineMeshRenderer::OnEnable);
    c.Method("OnDisable", &LineMeshRenderer::OnDisable);
    c.Method("OnDestroy", &LineMeshRenderer::OnDestroy);
    c.Method("OnRenderObject", &LineMeshRenderer::OnRenderObject);
}
