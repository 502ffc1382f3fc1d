/*
 * Carries each script-side renderer, trail, line and mesh-filter member over to the engine through
 * a typed call slot, passing the script object itself as the first argument. The classes keep no
 * state here: the slots are file-wide and shared by all instances, and values are read from the
 * engine on each access. Returned objects come back untyped or in a holder and are cast to the
 * expected script class, while structs cross by pointer. The registrations at the end bind the
 * classes, and some of their methods, to their names in the script assembly.
 */
#include "ScriptApi/CoreModule/Renderer.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/LineRendererCalls.h"
#include "ScriptApi/Calls/CoreModule/MeshFilterCalls.h"
#include "ScriptApi/Calls/CoreModule/MeshRendererCalls.h"
#include "ScriptApi/Calls/CoreModule/RendererCalls.h"
#include "ScriptApi/Calls/CoreModule/TrailRendererCalls.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"

// The engine's bounds, which the script Bounds stands for.
struct AABB;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ComponentPointer = ScriptRuntime::Object*;
using ObjectPointer = ScriptRuntime::Object*;

// Each slot takes its signature from the matching declaration in the calls headers, so a changed
// engine call shows up as a compile error at its use below.
ScriptCall<RendererCalls::get_bounds_Injected> s_RendererGetBounds;
ScriptCall<RendererCalls::GetMaterial> s_RendererGetMaterial;
ScriptCall<RendererCalls::GetSharedMaterial> s_RendererGetSharedMaterial;
// There is one slot for setting a single material and one for setting an array; the plain and the
// shared setters both go through them.
ScriptCall<RendererCalls::SetMaterial> s_RendererSetMaterial;
ScriptCall<RendererCalls::GetMaterialArray> s_RendererGetMaterialArray;
ScriptCall<RendererCalls::GetSharedMaterialArray> s_RendererGetSharedMaterialArray;
ScriptCall<RendererCalls::SetMaterialArray> s_RendererSetMaterialArray;
ScriptCall<RendererCalls::get_enabled> s_RendererGetEnabled;
ScriptCall<RendererCalls::set_enabled> s_RendererSetEnabled;
ScriptCall<RendererCalls::set_shadowCastingMode> s_RendererSetShadowCastingMode;
ScriptCall<RendererCalls::set_receiveShadows> s_RendererSetReceiveShadows;
ScriptCall<RendererCalls::set_sortingLayerName> s_RendererSetSortingLayerName;
ScriptCall<RendererCalls::get_sortingLayerID> s_RendererGetSortingLayerID;
ScriptCall<RendererCalls::set_sortingLayerID> s_RendererSetSortingLayerID;
ScriptCall<RendererCalls::get_sortingOrder> s_RendererGetSortingOrder;
ScriptCall<RendererCalls::set_sortingOrder> s_RendererSetSortingOrder;
ScriptCall<RendererCalls::get_isPartOfStaticBatch> s_RendererGetIsPartOfStaticBatch;

ScriptCall<TrailRendererCalls::get_time> s_TrailGetTime;
ScriptCall<TrailRendererCalls::set_time> s_TrailSetTime;
ScriptCall<TrailRendererCalls::get_startWidth> s_TrailGetStartWidth;
ScriptCall<TrailRendererCalls::set_startWidth> s_TrailSetStartWidth;
ScriptCall<TrailRendererCalls::get_endWidth> s_TrailGetEndWidth;
ScriptCall<TrailRendererCalls::set_endWidth> s_TrailSetEndWidth;

ScriptCall<LineRendererCalls::set_startColor_Injected> s_LineSetStartColor;
ScriptCall<LineRendererCalls::set_endColor_Injected> s_LineSetEndColor;

ScriptCall<MeshRendererCalls::get_additionalVertexStreams> s_MeshRendererGetStreams;

ScriptCall<MeshFilterCalls::get_sharedMesh> s_FilterGetSharedMesh;
ScriptCall<MeshFilterCalls::set_sharedMesh> s_FilterSetSharedMesh;
ScriptCall<MeshFilterCalls::get_mesh> s_FilterGetMesh;
ScriptCall<MeshFilterCalls::set_mesh> s_FilterSetMesh;

// The cast is unchecked: the caller must know that the engine call returns this class. Null stays
// null and gives an empty reference. T has to be a complete type for the downcast, hence the
// includes of Material.h and Mesh.h.
template<typename T>
Ref<T> AsRef(ScriptRuntime::Object* object)
{
    return Ref<T>(static_cast<T*>(object));
}
} // namespace

Bounds Renderer::bounds()
{
    Bounds value{};
    // The engine writes its own bounds straight into the script struct, so the two must keep the
    // same layout. AABB is only declared here, which means the compiler cannot check that; a
    // change to either struct has to be matched in the other.
    s_RendererGetBounds(this, reinterpret_cast<AABB*>(&value));
    return value;
}

Ref<Material> Renderer::material() { return AsRef<Material>(s_RendererGetMaterial(this)); }
// Makes the same engine call as set_sharedMaterial. Only the getters differ, since this property's
// getter may give the renderer its own copy.
void Renderer::set_material(Material* value) { s_RendererSetMaterial(this, value); }
Ref<Material> Renderer::sharedMaterial() { return AsRef<Material>(s_RendererGetSharedMaterial(this)); }
void Renderer::set_sharedMaterial(Material* value) { s_RendererSetMaterial(this, value); }
Renderer::MaterialArray Renderer::materials() { return AsRef<ScriptRuntime::Array<Ref<Material>>>(s_RendererGetMaterialArray(this)); }
// Also the same call as its shared counterpart. An empty reference is passed on as null, and the
// engine side raises the exception.
void Renderer::set_materials(MaterialArray value) { s_RendererSetMaterialArray(this, value.Get()); }
Renderer::MaterialArray Renderer::sharedMaterials() { return AsRef<ScriptRuntime::Array<Ref<Material>>>(s_RendererGetSharedMaterialArray(this)); }
void Renderer::set_sharedMaterials(MaterialArray value) { s_RendererSetMaterialArray(this, value.Get()); }
bool Renderer::enabled() { return s_RendererGetEnabled(this); }
void Renderer::set_enabled(bool value) { s_RendererSetEnabled(this, value); }
// The enum crosses as its underlying integer, so its values must stay equal to the engine's.
void Renderer::set_shadowCastingMode(Rendering::ShadowCastingMode value) { s_RendererSetShadowCastingMode(this, int32_t(value)); }
void Renderer::set_receiveShadows(bool value) { s_RendererSetReceiveShadows(this, value); }
// The parameter holds the string for the length of the call, so the raw pointer stays good while
// the engine reads it.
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

// Only the address of the first component is passed, and it stands for the whole colour, so r must
// stay the first of the contiguous components. It points into the by-value parameter and is good
// only until the call returns.
void LineRenderer::set_startColor(Color value) { s_LineSetStartColor(this, &value.r); }
void LineRenderer::set_endColor(Color value) { s_LineSetEndColor(this, &value.r); }

// The order shows on a gradient with a single colour key: the start colour takes the first key,
// then the end colour adds the second.
void LineRenderer::SetColors(Color start, Color end)
{
    set_startColor(start);
    set_endColor(end);
}

Ref<Mesh> MeshRenderer::additionalVertexStreams() { return AsRef<Mesh>(s_MeshRendererGetStreams(this)); }

// The mesh filter's getters return a holder instead of a raw pointer, which is why Get comes
// before the cast here and in mesh.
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

// An empty body registers the type under its script name without binding any methods.
NUVRO_SCRIPT_STRUCT(NuvroEngine::Rendering::ShadowCastingMode, "NuvroEngine.CoreModule.dll", "NuvroEngine.Rendering", "ShadowCastingMode") {}
// The second argument names the base class and has to match the C++ inheritance. The strings are
// the script's own names, so properties appear with their get_ and set_ prefixes although the C++
// getters have none. Just enabled and sortingOrder are bound for Renderer.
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
// No method is bound for the line renderer itself; it is registered with Renderer as its base.
NUVRO_SCRIPT_CLASS(LineRenderer, Renderer, "NuvroEngine.CoreModule.dll", "NuvroEngine", "LineRenderer") {}
NUVRO_SCRIPT_CLASS(MeshRenderer, Renderer, "NuvroEngine.CoreModule.dll", "NuvroEngine", "MeshRenderer")
{
    // An empty method, bound so that its name can be found on the class.
    c.Method("DontStripMeshRenderer", &MeshRenderer::DontStripMeshRenderer);
}
NUVRO_SCRIPT_CLASS(MeshFilter, NuvroEngine::Component, "NuvroEngine.CoreModule.dll", "NuvroEngine", "MeshFilter")
{
    c.Method("get_sharedMesh", &MeshFilter::sharedMesh);
    c.Method("set_sharedMesh", &MeshFilter::set_sharedMesh);
    c.Method("DontStripMeshFilter", &MeshFilter::DontStripMeshFilter);
}
