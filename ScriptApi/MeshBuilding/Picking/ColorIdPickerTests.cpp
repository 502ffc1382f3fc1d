// The colour-ID pick on the script loop: the identifier colours, the pick objects and
// meshes the face and vertex picks build, the pixel span a rectangle covers, and whole
// picks through a render whose image the test paints, with nothing of the pick left
// behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScriptApi/MeshBuilding/Picking/ColorIdPicker.h"
#include "ScriptApi/MeshBuilding/Picking/PickRenderTestSupport.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Color32;
using Script::Rect;
using Script::Vector3;
using ScriptRuntime::Ref;

// Compares alpha as well, so expected colours have to state it.
bool Same(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Adds mesh builders and a reader of pick results to the render fixture. What a pick reads back is
// the image set with Paint, not a drawing of the pick objects, so a test decides which numbers the
// scan meets and checks the pick objects separately.
class MeshBuildingColorIdPickTest : public MeshBuildingPickRenderTest
{
protected:
    // Null entries are passed on as they are; the failure test uses one to stop a build half way.
    static ColorIdPicker::MeshArray Meshes(std::vector<Ref<EditableMesh>> meshes)
    {
        ColorIdPicker::MeshArray array = ScriptRuntime::NewArray<Ref<EditableMesh>>(int32_t(meshes.size()));
        for (size_t i = 0; i < meshes.size(); ++i)
            (*array.Get())[int32_t(i)] = meshes[i];
        return array;
    }
    // Two quads sharing the edge 1-2: faces {0, 1, 2, 3} and {1, 4, 5, 2}.
    Ref<EditableMesh> TwoQuads()
    {
        // Vertexes 1 and 2 belong to both faces. That makes the mesh tell shared corners from
        // copied ones: it has six positions, but a pick mesh with separate corners per face needs
        // eight.
        EditableMesh::FaceArray faces = ScriptRuntime::NewArray<Ref<EditableFace>>(2);
        (*faces.Get())[0] = EditableFace::New(Ints({0, 1, 2, 0, 2, 3}));
        (*faces.Get())[1] = EditableFace::New(Ints({1, 4, 5, 1, 5, 2}));
        return Keep(EditableMesh::CreateWithPositionsFaces(Positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}), faces));
    }
    // Translates picked faces back to their places in the mesh by comparing references, so an
    // equal but different face object would not count. The names come in pick order, which lets
    // the tests check the scan order too. A mesh with no entry gives an empty list.
    static std::vector<std::string> FacesPicked(const ColorIdPicker::FacePicks& picks, const Ref<EditableMesh>& mesh)
    {
        std::vector<std::string> picked;
        ListRef<Ref<EditableFace>> faces;
        if (!picks->TryGetValue(mesh, &faces))
            return picked;
        for (const Ref<EditableFace>& face : *faces.Get())
            for (int32_t i = 0; i < mesh->faces()->Length(); ++i)
                if ((*mesh->faces().Get())[i].Get() == face.Get())
                    picked.push_back("face " + std::to_string(i));
        return picked;
    }

};

TEST_F(MeshBuildingColorIdPickTest, IdentifiersTravelInTheRedGreenAndBlueBytes)
{
    struct Case
    {
        uint32_t id;
        Color32 color;
        uint32_t back;
    };
    // The last number needs more than 24 bits: its top byte 0x01 is dropped and 0xABCDEF comes
    // back, which is why the expected result is stored apart from the number put in.
    const Case cases[] = {
        {0x123456, {0x12, 0x34, 0x56, 255}, 0x123456},
        {0, {0, 0, 0, 255}, 0},
        {16777215, {255, 255, 255, 255}, 16777215},
        {0x01ABCDEF, {0xAB, 0xCD, 0xEF, 255}, 0xABCDEF},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Same(c.color, ColorIdPicker::IdToColor(c.id))) << c.id;
        EXPECT_EQ(c.back, ColorIdPicker::ColorToId(ColorIdPicker::IdToColor(c.id))) << c.id;
    }
    EXPECT_EQ(0x123456u, ColorIdPicker::ColorToId(Color32{0x12, 0x34, 0x56, 0})) << "alpha is ignored";
}

TEST_F(MeshBuildingColorIdPickTest, ARectangleCoversItsPixelsInsideTheImage)
{
    // A 10 x 10 image; rectangles from the top left, spans from the bottom left.
    struct Case
    {
        Rect rect;
        int32_t xBegin, xEnd, yBegin, yEnd;
    };
    // In the third case 2.7 and 3.9 round down to 2 and 3, giving columns 2 to 4 although the
    // unrounded right edge is 6.6. In the fifth the columns end at 13, cut to 10, and the rows
    // start at 10 - 8 - 5 = -3, so -3 + 5 = 2 ends them. The last two are less than a pixel wide
    // or high and give equal begin and end.
    const Case cases[] = {
        {{0, 0, 10, 10}, 0, 10, 0, 10},
        {{2, 1, 3, 4}, 2, 5, 5, 9},
        {{2.7f, 0, 3.9f, 1}, 2, 5, 9, 10},
        {{-3, -2, 6, 5}, 0, 3, 7, 10},
        {{8, 8, 5, 5}, 8, 10, 0, 2},
        {{4, 4, 0.5f, 3}, 4, 4, 3, 6},
        {{4, 4, 3, 0.9f}, 4, 7, 5, 5},
    };
    for (const Case& c : cases)
    {
        const ColorIdPickerDetail::PixelSpan span = ColorIdPickerDetail::SpanOf(c.rect, 10, 10);
        EXPECT_EQ((std::vector<int32_t>{c.xBegin, c.xEnd, c.yBegin, c.yEnd}), (std::vector<int32_t>{span.xBegin, span.xEnd, span.yBegin, span.yEnd}))
            << c.rect.x << " " << c.rect.y << " " << c.rect.width << " " << c.rect.height;
    }
}

TEST_F(MeshBuildingColorIdPickTest, FacePickObjectsGiveEveryFaceItsOwnVertexesAndPlacement)
{
    Ref<EditableMesh> quads = TwoQuads();
    Ref<EditableMesh> single = TwoQuads();
    // The second mesh sits under a rotated, scaled parent.
    Ref<Script::GameObject> parent = ScriptRuntime::New<Script::GameObject>();
    parent->transform()->set_localScale(Vector3{2, 3, 4});
    parent->transform()->set_localRotation(Script::Quaternion::Euler(Vector3{0, 90, 0}));
    single->transform()->SetParent(parent->transform(), false);

    ColorIdPicker::FaceHitMap map;
    ColorIdPicker::ObjectList objects = ColorIdPicker::BuildFaceIdObjects(Meshes({quads, single}), &map);
    ASSERT_EQ(2, objects->Count());
    ASSERT_EQ(4, map->Count());
    // Not reset between the meshes: the second mesh's faces must be found under 2 and 3.
    uint32_t id = 0;
    for (const Ref<EditableMesh>& mesh : {quads, single})
        for (int32_t f = 0; f < 2; ++f, ++id)
        {
            Ref<ColorIdPicker::FaceHit> hit;
            ASSERT_TRUE(map->TryGetValue(id, &hit)) << id;
            EXPECT_EQ(mesh.Get(), hit->item1.Get());
            EXPECT_EQ((*mesh->faces().Get())[f].Get(), hit->item2.Get());
        }

    // Every triangle's corners carry its own face's colour, also along the shared edge.
    Ref<Script::GameObject> first = (*objects.Get())[0];
    Ref<Script::Mesh> pick = first->GetComponent<Script::MeshFilter>()->sharedMesh();
    EXPECT_EQ(8, pick->vertexCount()) << "four corners per face";
    ArrayRef<Color32> colors = pick->colors32();
    ArrayRef<int32_t> triangles = pick->triangles();
    ASSERT_EQ(12, triangles->Length());
    // The first six indexes are face 0's triangles and the next six face 1's, so t / 6 is the
    // number expected. Had the faces shared the corners at vertexes 1 and 2, one of them would
    // show the other's colour there.
    for (int32_t t = 0; t < 12; ++t)
        EXPECT_EQ(uint32_t(t / 6), ColorIdPicker::ColorToId((*colors.Get())[(*triangles.Get())[t]])) << "index " << t;
    ArrayRef<Vector3> positions = pick->vertices();
    EXPECT_EQ((Vector3{1, 1, 0}), (*positions.Get())[(*triangles.Get())[11]]) << "the second face's last corner is vertex 2's position";
    EXPECT_EQ(System::String::Utf8Of(quads->name()) + ColorIdPicker::kFaceObjectSuffix, System::String::Utf8Of(first->name()));
    EXPECT_EQ(EditableMeshMaterials::faceIdMaterial().Get(), m_MaterialOf[first->GetComponent<Script::MeshRenderer>().Get()]);

    // The pick object has no parent, so it has to carry the mesh's world rotation, scale and
    // position itself. The parent's unequal scale and quarter turn would expose a copy of the
    // local values.
    Ref<Script::Transform> placed = (*objects.Get())[1]->transform();
    EXPECT_EQ(nullptr, placed->parent().Get());
    EXPECT_TRUE(Script::Quaternion::op_Equality(single->transform()->rotation(), placed->rotation()));
    EXPECT_EQ(single->transform()->lossyScale(), placed->lossyScale());
    EXPECT_EQ(single->transform()->position(), placed->position());

    ColorIdPicker::DestroyPickObjects(objects);
    // The references are still held, so the pointers are not null; the engine's comparison is what
    // shows that the objects were destroyed.
    EXPECT_TRUE(Script::Object::op_Equality(pick.Get(), nullptr));
    EXPECT_TRUE(Script::Object::op_Equality(first.Get(), nullptr));
    Script::Object::DestroyImmediate(parent.Get());
}

TEST_F(MeshBuildingColorIdPickTest, VertexPickObjectsNumberGroupsFromTwoUpToTheBillboardLimit)
{
    Ref<EditableMesh> quads = TwoQuads();
    ColorIdPicker::VertexHitMap map;
    // The same mesh is listed twice so that both entries have the same number of groups, which
    // makes the second entry's first number easy to work out: 2 plus that count.
    ColorIdPicker::ObjectList objects = ColorIdPicker::BuildVertexIdObjects(Meshes({quads, quads}), &map);
    ASSERT_EQ(4, objects->Count()) << "an occluder and a billboard object per mesh";
    const int32_t groups = quads->sharedVertexGroups()->Length();
    EXPECT_EQ(2 * groups, map->Count());
    Ref<ColorIdPicker::VertexHit> hit;
    EXPECT_FALSE(map->TryGetValue(0, &hit));
    EXPECT_FALSE(map->TryGetValue(1, &hit));
    ASSERT_TRUE(map->TryGetValue(2 + uint32_t(groups), &hit));
    EXPECT_EQ(0, hit->item2) << "the second mesh's first group follows the first mesh's";

    Ref<Script::Mesh> occluder = (*objects.Get())[0]->GetComponent<Script::MeshFilter>()->sharedMesh();
    // The mesh hands out a new array on every call: keep it alive through the loop.
    const auto occluderColors = occluder->colors32();
    for (const Color32& color : *occluderColors.Get())
        EXPECT_TRUE(Same(Color32{0, 0, 0, 255}, color));
    // Both faces are in the one occluder, six indexes each.
    EXPECT_EQ(12, occluder->triangles()->Length());
    EXPECT_EQ(EditableMeshMaterials::vertexIdMaterial().Get(), m_MaterialOf[(*objects.Get())[1]->GetComponent<Script::MeshRenderer>().Get()]);
    Ref<Script::Mesh> billboards = (*objects.Get())[1]->GetComponent<Script::MeshFilter>()->sharedMesh();
    EXPECT_EQ(4 * groups, billboards->vertexCount());
    EXPECT_EQ((Script::Vector2{1, -1}), (*billboards->uv2().Get())[1]);
    // Four vertexes per square put entry 8 at the first corner of the third square, whose number
    // is 2 + 2 = 4.
    const Script::Color third = (*billboards->colors().Get())[8];
    // Adding 0.5 before the cast rounds to the nearest byte; a plain cast could turn a value just
    // under 4 into 3.
    EXPECT_EQ(4u, ColorIdPicker::ColorToId(Color32{uint8_t(third.r * 255 + 0.5f), uint8_t(third.g * 255 + 0.5f), uint8_t(third.b * 255 + 0.5f), 255}));
    ColorIdPicker::DestroyPickObjects(objects);

    // 20,000 groups: only the first 16,382 get a billboard and a number.
    constexpr int32_t kGroups = 20000;
    // Every vertex is a group of its own here, so the group count equals the vertex count and goes
    // well past the limit.
    EditableMesh& many = MakeEditable();
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(kGroups);
    GroupArray each = ScriptRuntime::NewArray<Ref<SharedVertexGroup>>(kGroups);
    for (int32_t k = 0; k < kGroups; ++k)
    {
        (*positions.Get())[k] = Vector3{float(k), 0, 0};
        (*each.Get())[k] = SharedVertexGroup::New(Ints({k}));
    }
    many.set_positions(positions);
    many.set_sharedVertexGroups(each);
    // The billboard builder is called directly, so the test supplies the map and the counter that
    // BuildVertexIdObjects otherwise makes.
    ColorIdPicker::VertexHitMap capped = ScriptRuntime::New<System::Collections::Generic::Dictionary<uint32_t, Ref<ColorIdPicker::VertexHit>>>();
    uint32_t nextId = ColorIdPicker::kFirstVertexId;
    Ref<Script::Mesh> mesh = ColorIdPicker::BuildVertexBillboardMesh(many, capped, &nextId);
    // 16,382 squares with four vertexes each.
    EXPECT_EQ(65528, mesh->vertexCount());
    EXPECT_EQ(16382 * 6, mesh->triangles()->Length());
    EXPECT_EQ(16382, capped->Count());
    EXPECT_EQ(2u + 16382u, nextId);
    // Numbers run from 2, so the last one handed out is 2 + 16381 = 16383 and belongs to group
    // 16381.
    ASSERT_TRUE(capped->TryGetValue(16383, &hit));
    EXPECT_EQ(16381, hit->item2);
    // This mesh was never put on a pick object, so DestroyPickObjects has no way to reach it.
    Script::Object::DestroyImmediate(mesh.Get());
}

TEST_F(MeshBuildingColorIdPickTest, APickRendersOnceReadsTheRectangleAndLeavesNothingBehind)
{
    Ref<EditableMesh> quads = TwoQuads();
    EditableMeshMaterials::faceIdMaterial(); // kept for the run, not by the pick
    // Counted after the mesh and the material exist and before the first pick, so any difference
    // later comes from the picks.
    const int32_t gameObjects = LiveCount(::GameObject::GetTypeStatic());
    const int32_t meshes = LiveCount(::Mesh::GetTypeStatic());
    // The left half shows face 0, the right half face 1, the top row the background and
    // one pixel an identifier no face has.
    Paint(10, 10, [](int32_t x, int32_t y) { return y == 9 ? 0xFFFFFFu : x == 9 && y == 0 ? 77u : x < 5 ? 0u : 1u; });

    // The scan starts at the bottom left, where face 0 is painted, so face 0 comes first. The
    // background and number 77 have no entry in the map and leave no trace in the result.
    ColorIdPicker::FacePicks all = ColorIdPicker::PickFacesInRect(m_Camera, Meshes({quads}), Rect{0, 0, 10, 10}, -1, -1);
    EXPECT_EQ((std::vector<std::string>{"face 0", "face 1"}), FacesPicked(all, quads));
    EXPECT_EQ(1, all->Count());
    EXPECT_EQ((std::vector<std::string>{System::String::Utf8Of(quads->name()) + ColorIdPicker::kFaceObjectSuffix}), m_PickObjectsAtRender);
    // The order matters as much as the calls: the pixels have to be read before the target is
    // released.
    EXPECT_EQ((std::vector<std::string>{"render with the colour-ID shader and tag RenderType, clear 2 to white, disabled into the target", "read 10x10 from the target",
                                        "apply", "release the target"}),
              m_Events);
    EXPECT_EQ(10, m_TargetDesc.width) << "a render size below 0 is the camera's";
    EXPECT_EQ(1, m_TargetDesc.depthFormat) << "16 depth bits";
    EXPECT_EQ(7, m_TargetDesc.colorFormat);
    EXPECT_EQ(m_Previous.Get(), m_Active.Get()) << "the active texture is restored";
    EXPECT_EQ(gameObjects, LiveCount(::GameObject::GetTypeStatic())) << "no pick object or camera copy is left";
    EXPECT_EQ(meshes, LiveCount(::Mesh::GetTypeStatic())) << "no pick mesh, target or texture is left";

    // The left columns only; a rectangle under one pixel finds nothing; the identifiers
    // start at 0 on every call.
    struct Case
    {
        Rect rect;
        std::vector<std::string> faces;
    };
    // The first rectangle covers rows 0 to 8 and so misses the background row. The second is 23
    // wide but starts at -20, so it ends at column 3, inside face 0. The third covers row 9 alone,
    // which is all background. The last covers columns 4 and 5, one on either side of the border
    // at 5.
    const Case cases[] = {
        {{0, 1, 5, 9}, {"face 0"}},
        {{-20, 5, 23, 2}, {"face 0"}},
        {{6, 0, 10, 1}, {}},
        {{2, 2, 0.5f, 5}, {}},
        {{4, 5, 2, 2}, {"face 0", "face 1"}},
    };
    for (const Case& c : cases)
    {
        m_Events.clear();
        ColorIdPicker::FacePicks picks = ColorIdPicker::PickFacesInRect(m_Camera, Meshes({quads}), c.rect, 10, 10);
        EXPECT_EQ(c.faces, FacesPicked(picks, quads)) << c.rect.x << " " << c.rect.y << " " << c.rect.width << " " << c.rect.height;
    }
    m_CameraWidth = 4;
    ColorIdPicker::FaceHitMap map;
    // The height of 7 is valid but is dropped along with the negative width, so the texture has
    // the camera's 4 x 10.
    Ref<Script::Texture2D> texture = ColorIdPicker::RenderFaceIdTexture(m_Camera, Meshes({quads}), &map, -1, 7);
    EXPECT_EQ(4, texture->width()) << "either size below 0 takes both from the camera";
    EXPECT_EQ(10, texture->height());
    // Rendering without a scan leaves the texture with the caller, so the test destroys it.
    Script::Object::DestroyImmediate(texture.Get());
}

TEST_F(MeshBuildingColorIdPickTest, AVertexPickMapsIdentifiersToGroupsAndSkipsTheOccluders)
{
    Ref<EditableMesh> quads = TwoQuads();
    // Group numbers 2 and 3 show; the rest is occluder black and background.
    Paint(10, 10, [](int32_t x, int32_t) { return x < 3 ? 0u : x < 6 ? 2u : x < 8 ? 3u : 0xFFFFFFu; });
    // Numbers 2 and 3 are the first two groups and come back as 0 and 1. Number 0 and the white
    // background are in the image too but have no entry in the map.
    ColorIdPicker::VertexPicks picks = ColorIdPicker::PickVerticesInRect(m_Camera, Meshes({quads}), Rect{0, 0, 10, 10}, 10, 10);
    ListRef<int32_t> groups;
    ASSERT_TRUE(picks->TryGetValue(quads, &groups));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), std::vector<int32_t>(groups->begin(), groups->end()));
    // Sorted because the order in which the two objects are recorded is not part of what is
    // checked.
    std::sort(m_PickObjectsAtRender.begin(), m_PickObjectsAtRender.end());
    const std::string name = System::String::Utf8Of(quads->name());
    EXPECT_EQ((std::vector<std::string>{name + ColorIdPicker::kBillboardSuffix, name + ColorIdPicker::kOccluderSuffix}), m_PickObjectsAtRender);
}

TEST_F(MeshBuildingColorIdPickTest, FailuresLeaveNoPickObjectBehind)
{
    Ref<EditableMesh> quads = TwoQuads();
    // Fetched before the counts, so that whatever the material keeps loaded is not taken for
    // something a pick left behind.
    EditableMeshMaterials::vertexIdMaterial();
    const int32_t gameObjects = LiveCount(::GameObject::GetTypeStatic());
    int32_t meshes = LiveCount(::Mesh::GetTypeStatic());

    // A face pick object whose renderer cannot be given the pick material warns and is
    // still destroyed with its mesh.
    m_ShaderNames.erase(EditableMeshMaterials::kFaceIdShaderName);
    // Emptied so that the single entry checked below is the pick's own warning.
    m_Log.clear();
    Paint(10, 10, [](int32_t, int32_t) { return 0u; });
    ColorIdPicker::FacePicks picks = ColorIdPicker::PickFacesInRect(m_Camera, Meshes({quads}), Rect{0, 0, 10, 10}, 10, 10);
    // Face 0 got its number in the map before the drawing failed, and the painted image shows that
    // number, so the pick still finds it.
    EXPECT_EQ((std::vector<std::string>{"face 0"}), FacesPicked(picks, quads)) << "the image still decodes";
    ASSERT_EQ(1u, m_Log.size());
    EXPECT_NE(std::string::npos, m_Log[0].find("could not be given its mesh filter and renderer"));
    EXPECT_EQ(gameObjects, LiveCount(::GameObject::GetTypeStatic()));
    EXPECT_EQ(meshes, LiveCount(::Mesh::GetTypeStatic()));

    // An error part way through the meshes destroys the objects made so far and goes on
    // to the caller; so does a render that fails.
    m_ShaderNames.insert(EditableMeshMaterials::kFaceIdShaderName);
    EditableMeshMaterials::faceIdMaterial();
    // Counted again once the material has been fetched, so the checks at the end compare with the
    // state just before the failing calls.
    meshes = LiveCount(::Mesh::GetTypeStatic());
    ColorIdPicker::FaceHitMap map;
    // The first mesh's pick object exists by the time the null second entry raises, so this covers
    // the clean-up in BuildAll.
    EXPECT_THROW(ColorIdPicker::RenderFaceIdTexture(m_Camera, Meshes({quads, nullptr}), &map, 10, 10), ScriptRuntime::ScriptException);
    ColorIdPicker::VertexHitMap vertexMap;
    EXPECT_THROW(ColorIdPicker::RenderVertexIdTexture(m_Camera, Meshes({quads, nullptr}), &vertexMap, 10, 10), ScriptRuntime::ScriptException);
    // With a negative size the null camera raises when its pixel size is asked for. The build has
    // finished by then, so this covers the clean-up in RenderIds instead.
    EXPECT_THROW(ColorIdPicker::PickFacesInRect(nullptr, Meshes({quads}), Rect{0, 0, 1, 1}, -1, -1), ScriptRuntime::ScriptException);
    EXPECT_EQ(gameObjects, LiveCount(::GameObject::GetTypeStatic()));
    EXPECT_EQ(meshes, LiveCount(::Mesh::GetTypeStatic()));
}
} // namespace
