// Editable faces: their caches, quads, index edits and UV settings.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/CoreRecordsTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/EditableFace.h"
#include "ScriptApi/MeshBuilding/Core/FakeMaterialWorld.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using ScriptRuntime::Ref;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

class MeshBuildingEditableFaceTest : public Nuvro::MeshBuilding::TestSupport::MeshBuildingModelTest
{
protected:

    // Keeps the order of the edges and the direction of each, so {2, 0} and {0, 2} differ and an
    // expected list pins the winding as well.
    static Pairs EdgePairs(const ArrayRef<Ref<Edge>>& edges)
    {
        Pairs pairs;
        for (const Ref<Edge>& edge : *edges.Get())
            pairs.emplace_back(edge->x, edge->y);
        return pairs;
    }
};

TEST_F(MeshBuildingEditableFaceTest, CachesOfAQuad)
{
    Ref<EditableFace> face = EditableFace::New(Ints({0, 1, 2, 1, 3, 2}));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), Values(face->distinctIndexes()));
    // Triangles 0-1-2 and 1-3-2 run along their common side as 1 to 2 and as 2 to 1. That side
    // drops out, which leaves four of the six sides in the order the triangles list them.
    EXPECT_EQ((Pairs{{0, 1}, {2, 0}, {1, 3}, {3, 2}}), EdgePairs(face->perimeterEdges()));
    ArrayRef<int32_t> quad;
    ASSERT_TRUE(face->TryGetQuad(&quad));
    // The outline is stored as 0-1, 2-0, 1-3, 3-2, so the corners come from chaining ends to
    // starts, not from reading the edges in order: 0 to 1, 1 to 3, 3 to 2, and 2 closes back to 0.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 2}), Values(quad));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 2}), Values(face->ToQuad()));
    // One triangle needs all three of its corners in the collection. With {0, 1, 3, 5} both
    // triangles lack corner 2, so three matches spread over the face are not enough.
    EXPECT_TRUE(face->HasTriangleWithin({0, 1, 2}));
    EXPECT_FALSE(face->HasTriangleWithin({0, 1, 3, 5}));
    EXPECT_EQ(12u, Values(EditableFace::AllTriangles([&] {
                                ArrayRef<Ref<EditableFace>> faces = ScriptRuntime::NewArray<Ref<EditableFace>>(2);
                                (*faces.Get())[0] = face;
                                (*faces.Get())[1] = face;
                                return faces;
                            }()))
                       .size());
}

TEST_F(MeshBuildingEditableFaceTest, QuadsNeedOneClosedOutlineOfFourCorners)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> indexes;
        bool quad;
    };
    // The rows sharing no edge or one corner fail because they have six outline edges. The last
    // two use only three distinct vertexes, so they cannot supply four corners.
    const Case cases[] = {
        {"two triangles sharing an edge", {0, 1, 2, 1, 3, 2}, true},
        {"single triangle", {4, 5, 6}, false},
        {"two triangles sharing no edge", {0, 1, 2, 3, 4, 5}, false},
        {"two triangles sharing one corner", {0, 1, 2, 2, 3, 4}, false},
        {"the same triangle twice", {0, 1, 2, 0, 1, 2}, false},
        {"a triangle and its reverse", {0, 1, 2, 2, 1, 0}, false},
    };
    for (const Case& c : cases)
    {
        Ref<EditableFace> face = EditableFace::New(Ints(c.indexes));
        // Starting from a non-null array gives the null check below its meaning: on failure
        // TryGetQuad has to clear the output, not leave it alone.
        ArrayRef<int32_t> quad = Ints({9});
        EXPECT_EQ(c.quad, face->TryGetQuad(&quad)) << c.name;
        EXPECT_EQ(c.quad, quad.Get() != nullptr) << c.name;
        ArrayRef<int32_t> either;
        EXPECT_EQ(c.quad, face->GetQuadOrTriangles(&either)) << c.name;
        if (!c.quad)
        {
            EXPECT_EQ(c.indexes, Values(either)) << c.name;
            // The fallback is a copy of the triangle list, so a caller can edit the result without
            // changing the face.
            EXPECT_NE(face->m_Indexes.Get(), either.Get()) << c.name;
            EXPECT_EQ(nullptr, face->ToQuad().Get()) << c.name;
        }
    }
}

TEST_F(MeshBuildingEditableFaceTest, IndexEdits)
{
    Ref<EditableFace> face = EditableFace::New(Ints({0, 1, 2, 1, 3, 2}));
    face->ReverseIndexes();
    // Reversing the whole list flips the winding of each triangle and also swaps their order:
    // 0,1,2 and 1,3,2 become 2,3,1 and 2,1,0. The distinct indexes now start at 2 because they
    // follow the order in which indexes are first met.
    EXPECT_EQ((std::vector<int32_t>{2, 3, 1, 2, 1, 0}), Values(face->indexes()));
    EXPECT_EQ((std::vector<int32_t>{2, 3, 1, 0}), Values(face->distinctIndexes()));
    EXPECT_EQ((Pairs{{2, 3}, {3, 1}, {1, 0}, {0, 2}}), EdgePairs(face->perimeterEdges()));

    Ref<EditableFace> high = EditableFace::New(Ints({10, 11, 12}));
    EXPECT_EQ(10, high->ShiftIndexesToZero());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Values(high->indexes()));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Values(high->distinctIndexes()));
    EXPECT_EQ((Pairs{{0, 1}, {1, 2}, {2, 0}}), EdgePairs(high->perimeterEdges()));

    // Unlike ShiftIndexesToZero, this changes the triangle list alone. The distinct indexes still
    // read 0, 1, 2 afterwards, so code that needs them after a shift has to rebuild the caches
    // first.
    high->ShiftIndexes(5);
    EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), Values(high->indexes()));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Values(high->distinctIndexes()));
    EXPECT_EQ(5, high->SmallestIndex());

    // Only triangle 0 exists; triangle 1 would start at index 3, the end of the list, and gives
    // null. A negative number raises an error instead, as the Failures test checks.
    EXPECT_EQ(nullptr, high->GetTriangle(1).Get());
    EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), Values(high->GetTriangle(0)));
    EXPECT_EQ((Pairs{{5, 6}, {6, 7}, {7, 5}}), EdgePairs(high->AllEdges()));
    EXPECT_TRUE(high->IsValid());
    EXPECT_EQ("[5, 6, 7]", high->ToString()->ToUtf8());
}

TEST_F(MeshBuildingEditableFaceTest, CopiesAndUvGroups)
{
    Ref<UVSettings> settings = UVSettings::New();
    settings->localPivot = NuvroEngine::Vector2{0.5f, 0.5f};
    settings->rotation = 30;
    Ref<EditableFace> face = EditableFace::New(Ints({0, 1, 2}), nullptr, settings, 3, 7, 2, true);
    // The face gets its own settings object, so later edits to the caller's settings do not reach
    // it.
    EXPECT_NE(settings.Get(), face->uv.Get());
    EXPECT_EQ(0.0f, face->uv->localPivot.x);
    EXPECT_EQ(30.0f, face->uv->rotation);

    Ref<EditableFace> copy = EditableFace::Copy(face);
    EXPECT_EQ(7, copy->uvGroup);
    EXPECT_NE(face->m_Indexes.Get(), copy->m_Indexes.Get());
    EXPECT_EQ(3, copy->smoothingGroup);

    Ref<EditableFace> target = EditableFace::New(Ints({4, 5, 6}));
    EXPECT_EQ(-1, target->uvGroup);
    target->CopyFrom(face);
    EXPECT_EQ(-1, target->uvGroup);
    EXPECT_EQ(2, target->faceGroup);
    EXPECT_TRUE(target->customUV);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Values(target->distinctIndexes()));

    ArrayRef<int32_t> kept = Ints({0, 1, 2});
    EXPECT_EQ(kept.Get(), EditableFace::New(kept)->m_Indexes.Get());
    EXPECT_EQ(m_World->defaultMaterial.Get(), EditableFace::New(kept)->material.Get()) << "a face from indexes alone takes the default material";
}

TEST_F(MeshBuildingEditableFaceTest, UvSettingsDefaultsCopyAndReset)
{
    Ref<UVSettings> settings = UVSettings::New();
    EXPECT_EQ(UVSettings::Anchor::None, settings->anchor);
    EXPECT_EQ(UVSettings::Fill::Tile, settings->fill);
    EXPECT_EQ(1.0f, settings->scale.y);
    settings->legacyAlignment = 4;
    settings->localSize = NuvroEngine::Vector2{2, 2};
    settings->flipV = true;
    settings->anchor = UVSettings::Anchor::UpperRight;
    Ref<UVSettings> copy = UVSettings::Copy(settings);
    EXPECT_TRUE(copy->flipV);
    EXPECT_EQ(UVSettings::Anchor::UpperRight, copy->anchor);
    EXPECT_EQ(0, copy->legacyAlignment);
    EXPECT_EQ(0.0f, copy->localSize.x);
    settings->Reset();
    EXPECT_EQ(UVSettings::Anchor::LowerLeft, settings->anchor);
    EXPECT_FALSE(settings->flipV);
    EXPECT_NE(std::string::npos, settings->ToString()->ToUtf8().find("LowerLeft"));
}

TEST_F(MeshBuildingEditableFaceTest, Failures)
{
    struct Case
    {
        const char* name;
        // Wrapping each call delays it until ScriptExceptionRaisedBy runs it; made while the table
        // is being built, it would raise outside the check.
        std::function<void()> call;
        const char* error;
    };
    const Case cases[] = {
        {"index count not a multiple of 3", [] { EditableFace::New(Ints({0, 1, 2, 3})); }, "System.IndexOutOfRangeException"},
        {"no indexes", [] { EditableFace::New(ArrayRef<int32_t>()); }, "System.NullReferenceException"},
        {"copy of nothing", [] { EditableFace::Copy(nullptr); }, "System.NullReferenceException"},
        {"settings missing", [] { EditableFace::New(Ints({0, 1, 2}), nullptr, nullptr, 0, -1, 0, false); }, "System.NullReferenceException"},
        {"negative triangle", [] { EditableFace::New(Ints({0, 1, 2}))->GetTriangle(-1); }, "System.IndexOutOfRangeException"},
        {"smallest of no indexes", [] { EditableFace::New(Ints({}))->SmallestIndex(); }, "System.IndexOutOfRangeException"},
        {"text of a partial triangle", [] {
             Ref<EditableFace> face = EditableFace::New(Ints({0, 1, 2}));
             // Assigning the field directly skips the cache building, which raises for a count
             // that is not a multiple of 3, as the first row shows.
             face->m_Indexes = Ints({0, 1});
             face->ToString();
         }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, ScriptRuntime::ScriptExceptionRaisedBy(c.call)) << c.name;
}
} // namespace
