#pragma once
// Picking of the faces, or shared vertex groups, of editable meshes that are visible in a
// screen rectangle, by rendering: temporary pick objects carry a number per face (or per
// group) in their vertex colours, a copy of the caller's camera renders them with the
// colour-ID replacement shader into a texture, and the rectangle's pixels are decoded
// back into numbers. Only what is nearest to the camera in a pixel is found.
//
// Numbers travel in a colour's r, g and b bytes, r the highest: 24 bits, so the white
// background reads as 0xFFFFFF and the vertex pick's black occluders as 0.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/MeshBuilding/Core/EditableFace.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"
#include "ScriptApi/MeshBuilding/Helpers/SimpleTuple.h"

namespace Nuvro::MeshBuilding
{
class ColorIdPicker final : public ScriptRuntime::Object
{
public:
    template<typename K, typename V>
    using DictionaryRef = ScriptRuntime::Ref<System::Collections::Generic::Dictionary<K, V>>;
    using MeshRef = ScriptRuntime::Ref<EditableMesh>;
    using FaceRef = ScriptRuntime::Ref<EditableFace>;
    using FaceHit = SimpleTuple<MeshRef, FaceRef>;
    using VertexHit = SimpleTuple<MeshRef, int32_t>;
    using FaceHitMap = DictionaryRef<uint32_t, ScriptRuntime::Ref<FaceHit>>;
    using VertexHitMap = DictionaryRef<uint32_t, ScriptRuntime::Ref<VertexHit>>;
    // Each mesh's distinct hits; meshes without one are absent.
    using FacePicks = DictionaryRef<MeshRef, ListRef<FaceRef>>;
    using VertexPicks = DictionaryRef<MeshRef, ListRef<int32_t>>;
    using MeshArray = ArrayRef<MeshRef>;
    using ObjectList = ListRef<ScriptRuntime::Ref<NuvroEngine::GameObject>>;
    using CameraRef = ScriptRuntime::Ref<NuvroEngine::Camera>;
    using TextureRef = ScriptRuntime::Ref<NuvroEngine::Texture2D>;

    // Four vertexes per billboard stay below the 16-bit index limit.
    static constexpr int32_t kMaxBillboards = 16382;
    // Vertex numbers start here: 0 is the occluders' black, 1 is never handed out.
    static constexpr uint32_t kFirstVertexId = 2;
    static constexpr const char* kReplacementTag = "RenderType";
    static constexpr const char* kFaceObjectSuffix = " (face pick)";
    static constexpr const char* kOccluderSuffix = " (vertex pick occluder)";
    static constexpr const char* kBillboardSuffix = " (vertex pick billboards)";
    static constexpr const char* kBillboardMeshName = "VertexPickBillboards";

    void ctor() {}

    // pickerRect is in screen pixels from the top left; a render size below 0 is the
    // camera's pixel size.
    static FacePicks PickFacesInRect(const CameraRef& camera, const MeshArray& meshes, NuvroEngine::Rect pickerRect, int32_t renderWidth, int32_t renderHeight);
    static VertexPicks PickVerticesInRect(const CameraRef& camera, const MeshArray& meshes, NuvroEngine::Rect pickerRect, int32_t renderWidth, int32_t renderHeight);

    // The pick objects are gone when these return; the caller owns the texture.
    static TextureRef RenderFaceIdTexture(const CameraRef& camera, const MeshArray& meshes, FaceHitMap* map, int32_t renderWidth, int32_t renderHeight);
    static TextureRef RenderVertexIdTexture(const CameraRef& camera, const MeshArray& meshes, VertexHitMap* map, int32_t renderWidth, int32_t renderHeight);

    static ObjectList BuildFaceIdObjects(const MeshArray& meshes, FaceHitMap* map);
    static ObjectList BuildVertexIdObjects(const MeshArray& meshes, VertexHitMap* map);
    static ScriptRuntime::Ref<NuvroEngine::Mesh> BuildVertexBillboardMesh(EditableMesh& mesh, const VertexHitMap& map, uint32_t* nextId);
    static TextureRef RenderWithReplacementShader(const CameraRef& camera, const ScriptRuntime::Ref<NuvroEngine::Shader>& shader, const char* replacementTag,
                                                  int32_t width, int32_t height);
    // Destroys each object's filter mesh, then the object.
    static void DestroyPickObjects(const ObjectList& objects);

    static NuvroEngine::Color32 IdToColor(uint32_t id);
    static uint32_t ColorToId(NuvroEngine::Color32 color);
};

namespace ColorIdPickerDetail
{
// The pixel span a rectangle covers: columns [xBegin, xEnd), rows [yBegin, yEnd) from the
// bottom, inside a width x height image.
struct PixelSpan
{
    int32_t xBegin, xEnd, yBegin, yEnd;
};
PixelSpan SpanOf(NuvroEngine::Rect pickerRect, int32_t width, int32_t height);
} // namespace ColorIdPickerDetail
} // namespace Nuvro::MeshBuilding
