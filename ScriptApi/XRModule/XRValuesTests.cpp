// The XR value types: the tracking identifier's equality and hash, the hash combiner's
// wrapping, and the mesh-generation result's field-by-field equality and folded hash.

#include "ScriptApi/XRModule/XRValues.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using namespace NuvroEngine::Experimental::XR;
using ScriptRuntime::Ref;

// GoogleTest builds a new fixture for each test, so every test gets its own script domain, set up
// before it creates strings, boxes or engine objects and shut down afterwards.
class XRValuesTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("XR value tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};
} // namespace

TEST_F(XRValuesTest, TrackableIdsHashTheirHalvesButCompareThemInOrder)
{
    const TrackableId a{1, 2};
    const TrackableId b{2, 1};
    // The collision is expected: swapping the ids leaves the exclusive-or unchanged, while the
    // comparison on the next line still sees the order.
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_FALSE(a.Equals(b));
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_TRUE((a.Equals(TrackableId{1, 2})));
    struct Case
    {
        TrackableId id;
        int32_t hash;
    };
    // The third case folds to 0xFFFFFFFF for the first id and 1 for the second, giving 0xFFFFFFFE;
    // the last is 5 ^ 3 = 6.
    for (const Case& c : {Case{{0, 0}, 0}, Case{{0x100000001ull, 0}, 0}, Case{{0xFFFFFFFF00000000ull, 1}, int32_t(0xFFFFFFFE)}, Case{{5, 3}, 6}})
        EXPECT_EQ(c.hash, c.id.GetHashCode()) << c.id.m_SubId1 << " " << c.id.m_SubId2;
    Ref<ScriptRuntime::Object> boxed(ScriptRuntime::Box(ScriptRuntime::ClassOf<TrackableId>(), &a));
    EXPECT_TRUE((TrackableId{1, 2}.Equals(boxed.Get())));
    EXPECT_FALSE((TrackableId{2, 1}.Equals(boxed.Get())));
    // A string is a valid object of another class, so this exercises the class check, and the next
    // line the null check.
    EXPECT_FALSE(a.Equals(static_cast<ScriptRuntime::Object*>(System::String::New("1-2").Get())));
    EXPECT_FALSE(a.Equals(static_cast<ScriptRuntime::Object*>(nullptr)));
    EXPECT_EQ("0000000000000001-0000000000000002", a.ToString()->ToUtf8());
    EXPECT_TRUE((TrackableId::s_InvalidId.Equals(TrackableId{0, 0})));
}

TEST_F(XRValuesTest, TheCombinerWrapsInThirtyTwoBits)
{
    struct Case
    {
        int32_t a, b, combined;
    };
    // 5 * 486187739 + 1 is 2430938696, past the signed maximum, and wraps to -1864028600. In the
    // last case -1 acts as 2^32 - 1, so the product wraps to the negated multiplier.
    for (const Case& c : {Case{1, 0, 486187739}, Case{0, 7, 7}, Case{5, 1, int32_t(uint32_t(5) * 486187739u + 1u)}, Case{-1, 0, -486187739}})
        EXPECT_EQ(c.combined, HashCombiner::Combine(c.a, c.b)) << c.a << " " << c.b;
}

TEST_F(XRValuesTest, MeshResultsCompareFieldByFieldAndFoldTheirHashes)
{
    Ref<NuvroEngine::Mesh> mesh = NuvroEngine::NewFakeEngineObject<NuvroEngine::Mesh>();
    Ref<NuvroEngine::MeshCollider> collider = NuvroEngine::NewFakeEngineObject<NuvroEngine::MeshCollider>();
    const MeshGenerationResult result{TrackableId{1, 2}, mesh, collider, MeshGenerationStatus::Success, MeshVertexAttributes::Normals};
    MeshGenerationResult same = result;
    EXPECT_TRUE(result.Equals(same));
    // Unsigned, because overflow in signed arithmetic would be undefined.
    const uint32_t k = 486187739u;
    // The nested folds written out as one polynomial: the id passes through four multiplications,
    // the mesh three, the collider two, the status (Success, 0) one and the attributes (Normals,
    // 1) none.
    const uint32_t expected = uint32_t(TrackableId{1, 2}.GetHashCode()) * k * k * k * k + uint32_t(mesh->GetHashCode()) * k * k * k +
                              uint32_t(collider->GetHashCode()) * k * k + 0u * k + 1u;
    EXPECT_EQ(int32_t(expected), result.GetHashCode());

    struct Case
    {
        const char* change;
        void (*apply)(MeshGenerationResult&);
    };
    // The changed id {2, 1} hashes like the original {1, 2}, so only a real comparison of the ids
    // can tell the two results apart.
    for (const Case& c : {Case{"id", [](MeshGenerationResult& r) { r.MeshId = TrackableId{2, 1}; }},
                          Case{"status", [](MeshGenerationResult& r) { r.Status = MeshGenerationStatus::Canceled; }},
                          Case{"attributes", [](MeshGenerationResult& r) { r.Attributes = MeshVertexAttributes::UVs; }},
                          Case{"mesh", [](MeshGenerationResult& r) { r.Mesh = NuvroEngine::NewFakeEngineObject<NuvroEngine::Mesh>(); }}})
    {
        // A new copy for each case leaves exactly one field different.
        MeshGenerationResult changed = result;
        c.apply(changed);
        EXPECT_FALSE(result.Equals(changed)) << c.change;
    }

    MeshGenerationResult noMesh = result;
    noMesh.Mesh = nullptr;
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { noMesh.GetHashCode(); }));
    // The ids still match here, so the comparison goes on to the receiver's null mesh and raises.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { noMesh.Equals(result); }));
    // A different id stops the comparison before the missing mesh is reached.
    noMesh.MeshId = TrackableId{9, 9};
    EXPECT_FALSE(noMesh.Equals(result));
}
