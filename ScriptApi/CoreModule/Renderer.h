#pragma once
// The script renderer family: Renderer (bounds, materials, enabled, shadows, sorting),
// TrailRenderer (time and widths), LineRenderer (start and end colours, quantised to
// bytes by the engine), MeshRenderer (its extra vertex-stream mesh), and the MeshFilter
// that hands a mesh to it. Every member forwards to the engine's calls; a destroyed
// component raises NullReferenceException there.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Material;
class Mesh;

namespace Rendering
{
enum class ShadowCastingMode : int32_t
{
    Off = 0,
    On = 1,
    TwoSided = 2,
    ShadowsOnly = 3,
};
} // namespace Rendering

class Renderer : public Component
{
public:
    using MaterialArray = Ref<ScriptRuntime::Array<Ref<Material>>>;

    Bounds bounds();
    // The renderer's own copy of its first material, made on first access.
    Ref<Material> material();
    void set_material(Material* value);
    Ref<Material> sharedMaterial();
    void set_sharedMaterial(Material* value);
    // A new array each time; the instanced form gives the renderer its own copies.
    MaterialArray materials();
    void set_materials(MaterialArray value);
    MaterialArray sharedMaterials();
    // Null raises ArgumentNullException "m".
    void set_sharedMaterials(MaterialArray value);
    bool enabled();
    void set_enabled(bool value);
    void set_shadowCastingMode(Rendering::ShadowCastingMode value);
    void set_receiveShadows(bool value);
    void set_sortingLayerName(Ref<System::String> value);
    int32_t sortingLayerID();
    void set_sortingLayerID(int32_t value);
    // Held in 16 bits.
    int32_t sortingOrder();
    void set_sortingOrder(int32_t value);
    bool isPartOfStaticBatch();
};

class TrailRenderer : public Renderer
{
public:
    float time();
    void set_time(float value);
    float startWidth();
    void set_startWidth(float value);
    float endWidth();
    void set_endWidth(float value);
};

class LineRenderer : public Renderer
{
public:
    void set_startColor(Color value);
    void set_endColor(Color value);
    // The start colour first, then the end colour.
    [[deprecated("Use startColor, endColor or colorGradient instead.")]] void SetColors(Color start, Color end);
};

class MeshRenderer : public Renderer
{
public:
    Ref<Mesh> additionalVertexStreams();
    // Named so that the engine finds the class; does nothing.
    void DontStripMeshRenderer() {}
};

class MeshFilter : public Component
{
public:
    Ref<Mesh> sharedMesh();
    void set_sharedMesh(Mesh* value);
    // The filter's own instance of its mesh, made on first access.
    Ref<Mesh> mesh();
    void set_mesh(Mesh* value);
    // Named so that the engine finds the class; does nothing.
    void DontStripMeshFilter() {}
};
} // namespace NuvroEngine
