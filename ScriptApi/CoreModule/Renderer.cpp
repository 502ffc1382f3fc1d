#include "ScriptApi/CoreModule/Renderer.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"

// The engine's bounds, which the script Bounds stands for.
struct AABB;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ComponentPointer = ScriptRuntime::Object*;
using ObjectPointer = ScriptRuntime::Object*;

InternalCall<void(ComponentPointer, AABB*)> s_RendererGetBounds("NuvroEngine.Renderer::get_bounds_Injected(NuvroEngine.Bounds&)");
InternalCall<ObjectPointer(ComponentPointer)> s_RendererGetMaterial("NuvroEngine.Renderer::GetMaterial()");
InternalCall<ObjectPointer(ComponentPointer)> s_RendererGetSharedMaterial("NuvroEngine.Renderer::GetSharedMaterial()");
InternalCall<void(ComponentPointer, ObjectPointer)> s_RendererSetMaterial("NuvroEngine.Renderer::SetMaterial(NuvroEngine.Material)");
InternalCall<ObjectPointer(ComponentPointer)> s_RendererGetMaterialArray("NuvroEngine.Renderer::GetMaterialArray()");
InternalCall<ObjectPointer(ComponentPointer)> s_RendererGetSharedMaterialArray("NuvroEngine.Renderer::GetSharedMaterialArray()");
InternalCall<void(ComponentPointer, ObjectPointer)> s_RendererSetMaterialArray("NuvroEngine.Renderer::SetMaterialArray(NuvroEngine.Material[])");
InternalCall<bool(ComponentPointer)> s_RendererGetEnabled("NuvroEngine.Renderer::get_enabled()");
InternalCall<void(ComponentPointer, bool)> s_RendererSetEnabled("NuvroEngine.Renderer::set_enabled(System.Boolean)");
InternalCall<void(ComponentPointer, int32_t)> s_RendererSetShadowCastingMode(
    "NuvroEngine.Renderer::set_shadowCastingMode(NuvroEngine.Rendering.ShadowCastingMode)");
InternalCall<void(ComponentPointer, bool)> s_RendererSetReceiveShadows("NuvroEngine.Renderer::set_receiveShadows(System.Boolean)");
InternalCall<void(ComponentPointer, ObjectPointer)> s_RendererSetSortingLayerName("NuvroEngine.Renderer::set_sortingLayerName(System.String)");
InternalCall<int32_t(ComponentPointer)> s_RendererGetSortingLayerID("NuvroEngine.Renderer::get_sortingLayerID()");
InternalCall<void(ComponentPointer, int32_t)> s_RendererSetSortingLayerID("NuvroEngine.Renderer::set_sortingLayerID(System.Int32)");
InternalCall<int32_t(ComponentPointer)> s_RendererGetSortingOrder("NuvroEngine.Renderer::get_sortingOrder()");
InternalCall<void(ComponentPointer, int32_t)> s_RendererSetSortingOrder("NuvroEngine.Renderer::set_sortingOrder(System.Int32)");
InternalCall<bool(ComponentPointer)> s_RendererGetIsPartOfStaticBatch("NuvroEngine.Renderer::get_isPartOfStaticBatch()");

InternalCall<float(ComponentPointer)> s_TrailGetTime("NuvroEngine.TrailRenderer::get_time()");
InternalCall<void(ComponentPointer, float)> s_TrailSetTime("NuvroEngine.TrailRenderer::set_time(System.Single)");
InternalCall<float(ComponentPointer)> s_TrailGetStartWidth("NuvroEngine.TrailRenderer::get_startWidth()");
InternalCall<void(ComponentPointer, float)> s_TrailSetStartWidth("NuvroEngine.TrailRenderer::set_startWidth(System.Single)");
InternalCall<float(ComponentPointer)> s_TrailGetEndWidth("NuvroEngine.TrailRenderer::get_endWidth()");
InternalCall<void(ComponentPointer, float)> s_TrailSetEndWidth("NuvroEngine.TrailRenderer::set_endWidth(System.Single)");

InternalCall<void(ComponentPointer, const float*)> s_LineSetStartColor("NuvroEngine.LineRenderer::set_startColor_Injected(NuvroEngine.Color&)");
InternalCall<void(ComponentPointer, const float*)> s_LineSetEndColor("NuvroEngine.LineRenderer::set_endColor_Injected(NuvroEngine.Color&)");

InternalCall<ObjectPointer(ComponentPointer)> s_MeshRendererGetStreams("NuvroEngine.MeshRenderer::get_additionalVertexStreams()");

InternalCall<Ref<ScriptRuntime::Object>(ComponentPointer)> s_FilterGetSharedMesh("NuvroEngine.MeshFilter::get_sharedMesh()");
InternalCall<void(ComponentPointer, ObjectPointer)> s_FilterSetSharedMesh("NuvroEngine.MeshFilter::set_sharedMesh(NuvroEngine.Mesh)");
InternalCall<Ref<ScriptRuntime::Object>(ComponentPointer)> s_FilterGetMesh("NuvroEngine.MeshFilter::get_mesh()");
InternalCall<void(ComponentPointer, ObjectPointer)> s_FilterSetMesh("NuvroEngine.MeshFilter::set_mesh(NuvroEngine.Mesh)");

template<typename T>
Ref<T> AsRef(ScriptRuntime::Object* object)
{
    return Ref<T>(static_cast<T*>(object));
}
} // namespace

Bounds Renderer::bounds()
{
    Bounds value{};
    s_RendererGetBounds(this, reinterpret_cast<AABB*>(&value));
    return value;
}

Ref<Material> Renderer::material() { return AsRef<Material>(s_RendererGetMaterial(this)); }
void Renderer::set_material(Material* value) { s_RendererSetMaterial(this, value); }
Ref<Material> Renderer::sharedMaterial() { return AsRef<Material>(s_RendererGetSharedMaterial(this)); }
void Renderer::set_sharedMaterial(Material* value) { s_RendererSetMaterial(this, value); }
Renderer::MaterialArray Renderer::materials() { return AsRef<ScriptRuntime::Array<Ref<Material>>>(s_RendererGetMaterialArray(this)); }
void Renderer::set_materials(MaterialArray value) { s_RendererSetMaterialArray(this, value.Get()); }
Renderer::MaterialArray Renderer::sharedMaterials() { return AsRef<ScriptRuntime::Array<Ref<Material>>>(s_RendererGetSharedMaterialArray(this)); }
void Renderer::set_sharedMaterials(MaterialArray value) { s_RendererSetMaterialArray(this, value.Get()); }
bool Renderer::enabled() { return s_RendererGetEnabled(this); }
void Renderer::set_enabled(bool value) { s_RendererSetEnabled(this, value); }
void Renderer::set_shadowCastingMode(Rendering::ShadowCastingMode value) { s_RendererSetShadowCastingMode(this, int32_t(value)); }
void Renderer::set_receiveShadows(bool value) { s_RendererSetReceiveShadows(this, value); }
void Renderer::set_sortingLayerName(Ref<System::String> value) { s_RendererSetSortingLayerName(this, value.Get()); }
int32_t Renderer::sortingLayerID() { return s_RendererGetSortingLayerID(this); }
void Renderer::set_sortingLayerID(int32_t value) { s_RendererSetSortingLayerID(this, value); }
int32_t Renderer::sortingOrder() { return s_RendererGetSortingOrder(this); }
void Renderer::set_sortingOrder(int32_t value) { s_RendererSetSortingOrder(this, value); }
bool Renderer::isPartOfStaticBatch() { return s_RendererGetIsPartOfStaticBatch(this); }

float TrailRenderer::time() { return s_TrailGetTime(this); }
void TrailRenderer::set_time(float value) { s_TrailSetTime(this, value); }
float TrailRenderer::startWidth() { return s_TrailGetStartWidth(this); }
void TrailRenderer::set_startWidth(float value) { s_TrailSetStartWidth(this, value); }
float TrailRenderer::endWidth() { return s_TrailGetEndWidth(this); }
void TrailRenderer::set_endWidth(float value) { s_TrailSetEndWidth(this, value); }

void LineRenderer::set_startColor(Color value) { s_LineSetStartColor(this, &value.r); }
void LineRenderer::set_endColor(Color value) { s_LineSetEndColor(this, &value.r); }

void LineRenderer::SetColors(Color start, Color end)
{
    set_startColor(start);
    set_endColor(end);
}

Ref<Mesh> MeshRenderer::additionalVertexStreams() { return AsRef<Mesh>(s_MeshRendererGetStreams(this)); }

Ref<Mesh> MeshFilter::sharedMesh() { return AsRef<Mesh>(s_FilterGetSharedMesh(this).Get()); }
void MeshFilter::set_sharedMesh(Mesh* value) { s_FilterSetSharedMesh(this, value); }
Ref<Mesh> MeshFilter::mesh() { return AsRef<Mesh>(s_FilterGetMesh(this).Get()); }
void MeshFilter::set_mesh(Mesh* value) { s_FilterSetMesh(this, value); }
} // namespace NuvroEngine

using NuvroEngine::LineRenderer;
using NuvroEngine::MeshFilter;
using NuvroEngine::MeshRenderer;
using NuvroEngine::Renderer;
using NuvroEngine::TrailRenderer;

NUVRO_SCRIPT_STRUCT(NuvroEngine::Rendering::ShadowCastingMode, "NuvroEngine.CoreModule.dll", "NuvroEngine.Rendering", "ShadowCastingMode") {}
NUVRO_SCRIPT_CLASS(Renderer, NuvroEngine::Component, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Renderer")
{
    c.Method("get_enabled", &Renderer::enabled);
    c.Method("set_enabled", &Renderer::set_enabled);
    c.Method("get_sortingOrder", &Renderer::sortingOrder);
    c.Method("set_sortingOrder", &Renderer::set_sortingOrder);
}
NUVRO_SCRIPT_CLASS(TrailRenderer, Renderer, "NuvroEngine.CoreModule.dll", "NuvroEngine", "TrailRenderer")
{
    c.Method("get_time", &TrailRenderer::time);
    c.Method("set_time", &TrailRenderer::set_time);
}
NUVRO_SCRIPT_CLASS(LineRenderer, Renderer, "NuvroEngine.CoreModule.dll", "NuvroEngine", "LineRenderer") {}
NUVRO_SCRIPT_CLASS(MeshRenderer, Renderer, "NuvroEngine.CoreModule.dll", "NuvroEngine", "MeshRenderer")
{
    c.Method("DontStripMeshRenderer", &MeshRenderer::DontStripMeshRenderer);
}
NUVRO_SCRIPT_CLASS(MeshFilter, NuvroEngine::Component, "NuvroEngine.CoreModule.dll", "NuvroEngine", "MeshFilter")
{
    c.Method("get_sharedMesh", &MeshFilter::sharedMesh);
    c.Method("set_sharedMesh", &MeshFilter::set_sharedMesh);
    c.Method("DontStripMeshFilter", &MeshFilter::DontStripMeshFilter);
}
