/*
 * Answers a rectangle pick in three steps that have to run in order: build, render, scan. The
 * build step puts numbered pick objects in the scene and writes the map from number to hit;
 * RenderIds renders them once and destroys them whether or not the render succeeds; ScanRect reads
 * the pixels, destroys the texture and hands the numbers to a lookup in that map. Face and vertex
 * picks differ in their build step and hit type and share the rest through the templates in
 * ColorIdPickerDetail. Numbering starts afresh on every build, so a texture can be decoded only
 * with the map filled for it.
 */
#include "ScriptApi/MeshBuilding/Picking/ColorIdPicker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/RenderTexture.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"
#include "ScriptApi/MeshBuilding/Core/SharedVertexGroup.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Color;
using NuvroEngine::Color32;
using NuvroEngine::GameObject;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace ColorIdPickerDetail
{

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Turns a null reference into the script's null reference exception, which the handlers in
// BuildAll and RenderIds can clean up after. It compares the pointer alone, so an engine object
// that was destroyed but is still referenced passes here; DestroyPickObjects uses the engine's own
// null test for that case.
template<typename T>
T& Deref(const Ref<T>& object)
{
    if (object.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *object.Get();
}

// Raises the script's index error for an index below 0 or at or past the length. The negative test
// comes first, so a null array with index -1 reports the index, and with index 0 the null
// reference.
template<typename T>
const T& At(const ArrayRef<T>& array, int32_t index)
{
    if (index < 0 || index >= Deref(array).Length())
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return (*array.Get())[index];
}

template<typename T>
ArrayRef<T> ToArray(const std::vector<T>& values)
{
    ArrayRef<T> array = ScriptRuntime::NewArray<T>(int32_t(values.size()));
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}

Ref<System::String> NameFor(EditableMesh& mesh, const char* suffix)
{
    return System::String::New(System::String::Utf8Of(mesh.name()) + suffix);
}

// Joins the triangle indexes of all faces in face order. They are not renumbered, so they fit only
// a mesh that uses the editable mesh's own position array, as the occluder does. Two quads of six
// indexes each give twelve.
ArrayRef<int32_t> AllFaceIndexes(EditableMesh& mesh)
{
    std::vector<int32_t> all;
    for (const ColorIdPicker::FaceRef& face : Deref(mesh.faces()))
        for (int32_t index : Deref(Deref(face).indexes()))
            all.push_back(index);
    return ToArray(all);
}

// A pick object drawing the mesh with the material.
void AddDrawing(GameObject& object, const Ref<NuvroEngine::Mesh>& mesh, const Ref<NuvroEngine::Material>& material)
{
    object.AddComponent<NuvroEngine::MeshFilter>()->set_sharedMesh(mesh.Get());
    object.AddComponent<NuvroEngine::MeshRenderer>()->set_sharedMaterial(material.Get());
}

// Builds with `build`; an error destroys the objects made so far before it goes on, so
// none is left drawing with a pick material.
template<typename F>
ColorIdPicker::ObjectList BuildAll(F build)
{
    ColorIdPicker::ObjectList objects = ScriptRuntime::New<System::Collections::Generic::List<Ref<GameObject>>>();
    try
    {
        // `build` lists an object before giving it a mesh or material, because the handler below
        // can destroy only what is in the list.
        build(objects);
    }
    catch (...)
    {
        ColorIdPicker::DestroyPickObjects(objects);
        throw;
    }
    return objects;
}

// The pick objects are destroyed also when the render fails.
template<typename Map, typename Build>
ColorIdPicker::TextureRef RenderIds(const ColorIdPicker::CameraRef& camera, const ColorIdPicker::MeshArray& meshes, Map* map, int32_t width, int32_t height,
                                    Build build)
{
    // Stays outside the try: a build that throws has already destroyed its own objects in
    // BuildAll, and there is no list here yet to destroy.
    ColorIdPicker::ObjectList objects = build(meshes, map);
    ColorIdPicker::TextureRef texture;
    try
    {
        texture = ColorIdPicker::RenderWithReplacementShader(camera, EditableMeshMaterials::colorIdShader(), ColorIdPicker::kReplacementTag, width, height);
    }
    catch (...)
    {
        ColorIdPicker::DestroyPickObjects(objects);
        throw;
    }
    ColorIdPicker::DestroyPickObjects(objects);
    return texture;
}

// Each identifier the rectangle shows, once, at its first pixel in rows from the bottom
// left; `visit` gets those the pick drew.
template<typename Visit>
void ScanRect(const ColorIdPicker::TextureRef& texture, NuvroEngine::Rect pickerRect, Visit visit)
{
    ArrayRef<Color32> pixels = Deref(texture).GetPixels32();
    // The size is read before the texture is destroyed, since the span and the row arithmetic
    // below still need it. The pixels are an array of their own by then, and the caller's texture
    // reference must not be used after this call.
    const int32_t width = texture->width();
    const int32_t height = texture->height();
    NuvroEngine::Object::DestroyImmediate(texture.Get());
    const ColorIdPickerDetail::PixelSpan span = ColorIdPickerDetail::SpanOf(pickerRect, width, height);
    // Holds the numbers already met, including those that belong to nothing such as the
    // background, so a colour that fills thousands of pixels costs one call of `visit`.
    std::unordered_set<uint32_t> seen;
    for (int32_t y = span.yBegin; y < span.yEnd; ++y)
        for (int32_t x = span.xBegin; x < span.xEnd; ++x)
        {
            // Rows lie one after the other from the bottom: in an image 10 wide, the pixel at x 3,
            // y 2 is entry 23.
            const uint32_t id = ColorIdPicker::ColorToId(At(pixels, y * width + x));
            if (seen.insert(id).second)
                visit(id);
        }
}

// Appends without looking for the value first; it relies on ScanRect visiting a number once. The
// mesh's list is made at its first hit, which is why a mesh without hits has no key. The list
// keeps the order in which the scan met the numbers.
template<typename T>
void AddToSetOf(const ColorIdPicker::DictionaryRef<ColorIdPicker::MeshRef, ListRef<T>>& result, const ColorIdPicker::MeshRef& mesh, const T& value)
{
    ListRef<T> set;
    if (!result->TryGetValue(mesh, &set))
    {
        set = ScriptRuntime::New<System::Collections::Generic::List<T>>();
        result->Add(mesh, set);
    }
    set->Add(value);
}
} // namespace ColorIdPickerDetail


// The rectangle is not scaled to the image, so it has to be given in pixels of the rendered size.
// Start and size are rounded down separately, so the far edge is the rounded start plus the
// rounded size, not the rounded far edge.
ColorIdPickerDetail::PixelSpan ColorIdPickerDetail::SpanOf(NuvroEngine::Rect pickerRect, int32_t width, int32_t height)
{
    // The far edges come from the rectangle's own start, so a rectangle reaching past the
    // left or bottom edge covers no pixel beyond its right or top edge.
    const int32_t left = int32_t(std::floor(pickerRect.x));
    // The rectangle counts down from the top while pixel rows count up from the bottom. In an
    // image 10 high, y 1 and height 4 give 10 - 1 - 4 = 5, so the rows are 5 to 8.
    const float flipped = float(height) - pickerRect.y - pickerRect.height;
    const int32_t bottom = int32_t(std::floor(flipped));
    const int32_t w = int32_t(std::floor(pickerRect.width));
    const int32_t h = int32_t(std::floor(pickerRect.height));
    PixelSpan span;
    span.xBegin = std::max(0, left);
    span.yBegin = std::max(0, bottom);
    // Cutting to the image keeps ScanRect's pixel index in range. A rectangle wholly outside, or
    // less than a pixel wide or high, leaves an end at or below its begin, and the scan loops then
    // do not run.
    span.xEnd = std::min(left + w, width);
    span.yEnd = std::min(bottom + h, height);
    return span;
}

// The render call fills `map` and the scan looks the decoded numbers up in it. A number with no
// entry, such as the white background, is passed over, so a rectangle showing no face gives an
// empty dictionary and not null.
ColorIdPicker::FacePicks ColorIdPicker::PickFacesInRect(const CameraRef& camera, const MeshArray& meshes, NuvroEngine::Rect pickerRect, int32_t renderWidth,
                                                        int32_t renderHeight)
{
    FaceHitMap map;
    TextureRef texture = RenderFaceIdTexture(camera, meshes, &map, renderWidth, renderHeight);
    FacePicks result = ScriptRuntime::New<System::Collections::Generic::Dictionary<MeshRef, ListRef<FaceRef>>>();
    ColorIdPickerDetail::ScanRect(texture, pickerRect, [&](uint32_t id) {
        Ref<FaceHit> hit;
        if (map->TryGetValue(id, &hit))
            ColorIdPickerDetail::AddToSetOf(result, hit->item1, hit->item2);
    });
    return result;
}

// Works as the face pick does, but the integers in the result are positions in the mesh's shared
// vertex groups, not vertex indexes. Occluder black has no entry in the map and so drops out in
// the lookup.
ColorIdPicker::VertexPicks ColorIdPicker::PickVerticesInRect(const CameraRef& camera, const MeshArray& meshes, NuvroEngine::Rect pickerRect, int32_t renderWidth,
                                                             int32_t renderHeight)
{
    VertexHitMap map;
    TextureRef texture = RenderVertexIdTexture(camera, meshes, &map, renderWidth, renderHeight);
    VertexPicks result = ScriptRuntime::New<System::Collections::Generic::Dictionary<MeshRef, ListRef<int32_t>>>();
    ColorIdPickerDetail::ScanRect(texture, pickerRect, [&](uint32_t id) {
        Ref<VertexHit> hit;
        if (map->TryGetValue(id, &hit))
            ColorIdPickerDetail::AddToSetOf(result, hit->item1, hit->item2);
    });
    return result;
}

ColorIdPicker::TextureRef ColorIdPicker::RenderFaceIdTexture(const CameraRef& camera, const MeshArray& meshes, FaceHitMap* map, int32_t renderWidth,
                                                             int32_t renderHeight)
{
    return ColorIdPickerDetail::RenderIds(camera, meshes, map, renderWidth, renderHeight, &BuildFaceIdObjects);
}

ColorIdPicker::TextureRef ColorIdPicker::RenderVertexIdTexture(const CameraRef& camera, const MeshArray& meshes, VertexHitMap* map, int32_t renderWidth,
                                                               int32_t renderHeight)
{
    return ColorIdPickerDetail::RenderIds(camera, meshes, map, renderWidth, renderHeight, &BuildVertexIdObjects);
}

// Makes one pick object per mesh and replaces *map with a new dictionary. The number runs on from
// mesh to mesh: after a mesh with two faces, the next mesh's first face is 2. Face numbers may
// start at 0 because this pick draws no black occluders.
ColorIdPicker::ObjectList ColorIdPicker::BuildFaceIdObjects(const MeshArray& meshes, FaceHitMap* map)
{
    *map = ScriptRuntime::New<System::Collections::Generic::Dictionary<uint32_t, Ref<FaceHit>>>();
    return ColorIdPickerDetail::BuildAll([&](const ObjectList& objects) {
        uint32_t id = 0;
        for (const MeshRef& held : ColorIdPickerDetail::Deref(meshes))
        {
            EditableMesh& mesh = ColorIdPickerDetail::Deref(held);
            Ref<GameObject> object = CoreUtility::EmptyGameObjectWithTransform(ColorIdPickerDetail::Deref(mesh.transform()));
            object->set_name(ColorIdPickerDetail::NameFor(mesh, kFaceObjectSuffix));
            // Listed before the faces are read, so a null face or a bad vertex index further down
            // still gets this object destroyed by BuildAll.
            objects->Add(object);
            // Each face gets its own copy of its vertexes, so a corner two faces share
            // shows each face's own number inside that face.
            std::vector<Vector3> positions;
            std::vector<Color32> colors;
            std::vector<int32_t> triangles;
            for (const FaceRef& heldFace : ColorIdPickerDetail::Deref(mesh.faces()))
            {
                EditableFace& face = ColorIdPickerDetail::Deref(heldFace);
                const Color32 color = IdToColor(id);
                (*map)->Add(ColorToId(color), ScriptRuntime::New<FaceHit>(held, heldFace));
                ArrayRef<int32_t> distinct = face.distinctIndexes();
                // Where this face's vertexes begin in the pick mesh. The triangle indexes are
                // rebased on it: with `first` 4 and distinct indexes 1, 4, 5, 2, the face's index
                // 5 is found at place 2 and becomes 6. This needs `distinct` to hold each index
                // the triangles use.
                const int32_t first = int32_t(positions.size());
                for (int32_t index : ColorIdPickerDetail::Deref(distinct))
                {
                    positions.push_back(ColorIdPickerDetail::At(mesh.positions(), index));
                    colors.push_back(color);
                }
                for (int32_t index : ColorIdPickerDetail::Deref(face.indexes()))
                    triangles.push_back(first + int32_t(std::find(distinct->begin(), distinct->end(), index) - distinct->begin()));
                ++id;
            }
            Ref<NuvroEngine::Mesh> pickMesh = ScriptRuntime::New<NuvroEngine::Mesh>();
            pickMesh->set_vertices(ColorIdPickerDetail::ToArray(positions));
            pickMesh->set_triangles(ColorIdPickerDetail::ToArray(triangles));
            pickMesh->set_colors32(ColorIdPickerDetail::ToArray(colors));
            try
            {
                // A script error here costs the mesh its drawing but not the pick: the warning is
                // logged and the next mesh is built. The faces keep their numbers in the map.
                // Errors of other kinds go on to BuildAll.
                ColorIdPickerDetail::AddDrawing(*object.Get(), pickMesh, EditableMeshMaterials::faceIdMaterial());
            }
            catch (ScriptRuntime::ScriptException&)
            {
                NuvroEngine::Debug::LogWarning(Ref<ScriptRuntime::Object>(System::String::New("The face pick object of " + System::String::Utf8Of(mesh.name()) +
                                                                                              " could not be given its mesh filter and renderer.")
                                                                              .Get()));
                // DestroyPickObjects reaches a pick mesh through its object's filter. If the error
                // came before there was a filter, as when fetching the material fails, nothing
                // else would destroy the mesh, so it is done here. With a filter present it is
                // left to DestroyPickObjects.
                if (object->GetComponent<NuvroEngine::MeshFilter>().Get() == nullptr)
                    NuvroEngine::Object::DestroyImmediate(pickMesh.Get());
            }
        }
    });
}

// Makes two objects per mesh: a solid copy in black and one small square per shared vertex group.
// The solid copy hides the squares behind it, so a covered vertex is not picked. One counter runs
// through all meshes, which keeps the numbers unique in the map.
ColorIdPicker::ObjectList ColorIdPicker::BuildVertexIdObjects(const MeshArray& meshes, VertexHitMap* map)
{
    *map = ScriptRuntime::New<System::Collections::Generic::Dictionary<uint32_t, Ref<VertexHit>>>();
    return ColorIdPickerDetail::BuildAll([&](const ObjectList& objects) {
        uint32_t nextId = kFirstVertexId;
        for (const MeshRef& held : ColorIdPickerDetail::Deref(meshes))
        {
            EditableMesh& mesh = ColorIdPickerDetail::Deref(held);
            NuvroEngine::Transform& placement = ColorIdPickerDetail::Deref(mesh.transform());
            Ref<GameObject> occluder = CoreUtility::EmptyGameObjectWithTransform(placement);
            occluder->set_name(ColorIdPickerDetail::NameFor(mesh, kOccluderSuffix));
            objects->Add(occluder);
            Ref<NuvroEngine::Mesh> solid = ScriptRuntime::New<NuvroEngine::Mesh>();
            solid->set_vertices(mesh.positions());
            solid->set_triangles(ColorIdPickerDetail::AllFaceIndexes(mesh));
            // The black reads back as number 0, which the map never holds because numbering starts
            // at kFirstVertexId.
            solid->set_colors32(CoreUtility::Fill(Color32{0, 0, 0, 255}, mesh.vertexCount()));
            ColorIdPickerDetail::AddDrawing(*occluder.Get(), solid, EditableMeshMaterials::faceIdMaterial());

            Ref<GameObject> billboards = CoreUtility::EmptyGameObjectWithTransform(placement);
            billboards->set_name(ColorIdPickerDetail::NameFor(mesh, kBillboardSuffix));
            objects->Add(billboards);
            ColorIdPickerDetail::AddDrawing(*billboards.Get(), BuildVertexBillboardMesh(mesh, *map, &nextId), EditableMeshMaterials::vertexIdMaterial());
        }
    });
}

// Gives a square and a number to each group up to the limit, adding to a map the caller has
// already made. *nextId is read and moved on: a mesh with six groups that starts at 2 uses 2 to 7
// and leaves 8 for the next mesh.
Ref<NuvroEngine::Mesh> ColorIdPicker::BuildVertexBillboardMesh(EditableMesh& mesh, const VertexHitMap& map, uint32_t* nextId)
{
    const GroupArray& groups = mesh.sharedVertexGroups();
    // Groups past the limit get neither square nor number, so a pick cannot return them.
    const int32_t count = std::min(ColorIdPickerDetail::Deref(groups).Length(), kMaxBillboards);
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(count * 4);
    ArrayRef<Vector2> uvs = ScriptRuntime::NewArray<Vector2>(count * 4);
    ArrayRef<Vector2> corners = ScriptRuntime::NewArray<Vector2>(count * 4);
    ArrayRef<Color> colors = ScriptRuntime::NewArray<Color>(count * 4);
    ArrayRef<int32_t> triangles = ScriptRuntime::NewArray<int32_t>(count * 6);
    static const Vector2 kUVs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    static const Vector2 kCorners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int32_t j = 0; j < count; ++j)
    {
        const int32_t k = 4 * j;
        // The group's first vertex gives the position for the whole group, so a group needs at
        // least one index. All four corners get this same point; the square has no extent in the
        // mesh itself, and its corner directions travel in uv2.
        const Vector3 p = ColorIdPickerDetail::At(mesh.positions(), ColorIdPickerDetail::Deref(ColorIdPickerDetail::At(groups, j)).get_Item(0));
        // Two triangles with the same winding that share the edge from k + 1 to k + 2. For the
        // second square k is 4, giving 4, 5, 6 and 5, 7, 6.
        const int32_t square[6] = {k, k + 1, k + 2, k + 1, k + 3, k + 2};
        for (int32_t t = 0; t < 6; ++t)
            (*triangles.Get())[6 * j + t] = square[t];
        const Color32 id = IdToColor(*nextId);
        ColorIdPickerDetail::Deref(map).Add(*nextId, ScriptRuntime::New<VertexHit>(MeshRef(&mesh), j));
        ++*nextId;
        // The mesh takes these colours as floats, so the bytes are scaled to 0 to 1. Number 4 has
        // blue 4 / 255, which becomes byte 4 again when rounded.
        const Color color{id.r / 255.0f, id.g / 255.0f, id.b / 255.0f, id.a / 255.0f};
        for (int32_t c = 0; c < 4; ++c)
        {
            (*positions.Get())[k + c] = p;
            (*uvs.Get())[k + c] = kUVs[c];
            (*corners.Get())[k + c] = kCorners[c];
            (*colors.Get())[k + c] = color;
        }
    }
    Ref<NuvroEngine::Mesh> billboards = ScriptRuntime::New<NuvroEngine::Mesh>();
    billboards->set_name(System::String::New(kBillboardMeshName));
    billboards->set_vertices(positions);
    billboards->set_uv(uvs);
    billboards->set_uv2(corners);
    billboards->set_colors(colors);
    billboards->set_triangles(triangles);
    return billboards;
}

ColorIdPicker::TextureRef ColorIdPicker::RenderWithReplacementShader(const CameraRef& camera, const Ref<NuvroEngine::Shader>& shader, const char* replacementTag,
                                                                     int32_t width, int32_t height)
{
    // One negative size replaces both, so a valid width is dropped when the height is below 0. A
    // null camera raises here, before the holder object is made.
    if (width < 0 || height < 0)
    {
        const NuvroEngine::Rect pixels = ColorIdPickerDetail::Deref(camera).pixelRect();
        width = int32_t(pixels.width);
        height = int32_t(pixels.height);
    }
    Ref<GameObject> holder = ScriptRuntime::New<GameObject>();
    Ref<NuvroEngine::Camera> renderer = holder->AddComponent<NuvroEngine::Camera>();
    // Copying comes first, because it would otherwise overwrite the settings below. The caller's
    // camera itself is not changed.
    renderer->CopyFrom(camera.Get());
    renderer->set_renderingPath(1);
    renderer->set_enabled(false);
    renderer->set_clearFlags(2);
    renderer->set_backgroundColor(Color{1, 1, 1, 1});
    // Linear keeps colour-space conversion away from the bytes: a channel shifted by one would
    // decode as another face or group. The depth buffer lets the nearest surface win a pixel.
    Ref<NuvroEngine::RenderTexture> target =
        NuvroEngine::RenderTexture::GetTemporary(width, height, 16, NuvroEngine::RenderTextureFormat::Default, NuvroEngine::RenderTextureReadWrite::Linear, 1);
    renderer->set_targetTexture(target.Get());
    renderer->RenderWithShader(shader.Get(), System::String::New(replacementTag));

    // ReadPixels copies from the active render texture, so the target is made active for the copy.
    // The earlier one is put back before the target is released, so the released target does not
    // stay active.
    Ref<NuvroEngine::RenderTexture> previous = NuvroEngine::RenderTexture::active();
    NuvroEngine::RenderTexture::set_active(target.Get());
    TextureRef texture = ScriptRuntime::New<NuvroEngine::Texture2D>(width, height);
    texture->ReadPixels(NuvroEngine::Rect{0, 0, float(width), float(height)}, 0, 0);
    texture->Apply();
    NuvroEngine::RenderTexture::set_active(previous.Get());
    NuvroEngine::RenderTexture::ReleaseTemporary(target.Get());
    NuvroEngine::Object::DestroyImmediate(holder.Get());
    return texture;
}

void ColorIdPicker::DestroyPickObjects(const ObjectList& objects)
{
    for (const Ref<GameObject>& object : ColorIdPickerDetail::Deref(objects))
    {
        // The engine's test also counts a destroyed object as null, so an entry that is already
        // gone is skipped.
        if (NuvroEngine::Object::op_Equality(object.Get(), nullptr))
            continue;
        // The mesh is an object of its own and does not go with the game object, so it is
        // destroyed first, while the filter can still be asked for it. An object that never got a
        // filter is destroyed alone. The pick materials are shared between picks and are left.
        Ref<NuvroEngine::MeshFilter> filter = object->GetComponent<NuvroEngine::MeshFilter>();
        if (!NuvroEngine::Object::op_Equality(filter.Get(), nullptr))
            NuvroEngine::Object::DestroyImmediate(filter->sharedMesh().Get());
        NuvroEngine::Object::DestroyImmediate(object.Get());
    }
}

// On a little-endian machine 0x123456 becomes r 0x12, g 0x34, b 0x56. Bits above the lowest 24 are
// lost: 0x01ABCDEF gives the same colour as 0xABCDEF.
Color32 ColorIdPicker::IdToColor(uint32_t id)
{
    if constexpr (ColorIdPickerDetail::kLittleEndian)
        return Color32{uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), 255};
    else
        return Color32{uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), 255};
}

// Must mirror IdToColor byte for byte, since the maps are searched with its result. Alpha is left
// out, so its value in the rendered pixel does not matter.
uint32_t ColorIdPicker::ColorToId(Color32 color)
{
    if constexpr (ColorIdPickerDetail::kLittleEndian)
        return uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | uint32_t(color.b);
    else
        return uint32_t(color.r) << 24 | uint32_t(color.g) << 16 | uint32_t(color.b) << 8;
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::ColorIdPicker, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "ColorIdPicker")
{
    using Nuvro::MeshBuilding::ColorIdPicker;
    // The registered names are plain strings, separate from the C++ names, so renaming a method in
    // C++ does not rename it here. The pick and build methods are not registered in this block.
    c.Method(".ctor", &ColorIdPicker::ctor);
    c.Method("IdToColor", &ColorIdPicker::IdToColor);
    c.Method("ColorToId", &ColorIdPicker::ColorToId);
}
