// The vertex record: approximate equality, the thousandth-grid hash, arithmetic, Average
// and Mix.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/VectorHash.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using NuvroEngine::Color;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Checks the record on its own, without an engine mesh: the only setup is a script domain, started
// and shut down around each test because records, lists and strings are runtime objects. Tests
// build records with chosen values and flags, pass them to the operation and compare single
// components with results worked out by hand. Flags and values are set independently, which lets a
// test store a value that its flag calls absent.
class MeshBuildingVertexRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Vertex Record Tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }

    // hasAll sets all eight flags, but only three attributes get values here; normal, tangent and
    // the other UV sets stay zero until a test fills them.
    static Ref<VertexRecord> Record(Vector3 position, Color color, Vector2 uv, bool hasAll)
    {
        Ref<VertexRecord> record = VertexRecord::New(hasAll);
        record->position = position;
        record->color = color;
        record->uv = uv;
        return record;
    }
    static bool AnyFlag(const VertexRecord& r)
    {
        return r.hasPosition || r.hasColor || r.hasNormal || r.hasTangent || r.hasUV || r.hasUV2 || r.hasUVChannel2 || r.hasUVChannel3;
    }
    static ListRef<Ref<VertexRecord>> List(const std::vector<Ref<VertexRecord>>& records)
    {
        ListRef<Ref<VertexRecord>> list = ScriptRuntime::New<System::Collections::Generic::List<Ref<VertexRecord>>>();
        for (const Ref<VertexRecord>& record : records)
            list->Add(record);
        return list;
    }
};

TEST_F(MeshBuildingVertexRecordTest, HashFoldsPositionUvAndNormal)
{
    Ref<VertexRecord> record = Record(Vector3{0.001f, 0, 0}, Color{0.3f, 0, 0, 1}, Vector2{0, 0.002f}, true);
    record->normal = Vector3{0, 0, 0.003f};
    int32_t p = VectorHash::GetHashCode(record->position);
    int32_t u = VectorHash::GetHashCode(record->uv);
    int32_t n = VectorHash::GetHashCode(record->normal);
    // The expected value equals ((783 + p) * 29 + u) * 31 + n, since 783 * 29 * 31 = 703917 and 29
    // * 31 = 899. The sum is done unsigned because it may wrap, and signed overflow is undefined
    // in C++.
    EXPECT_EQ(static_cast<int32_t>(703917u + 899u * static_cast<uint32_t>(p) + 31u * static_cast<uint32_t>(u) + static_cast<uint32_t>(n)), record->GetHashCode());
    // Colour, tangent and the other uv sets stay out of the hash.
    Ref<VertexRecord> other = VertexRecord::Copy(record);
    other->color = Color{0, 1, 0, 1};
    other->uv2 = Vector2{5, 5};
    EXPECT_EQ(record->GetHashCode(), other->GetHashCode());

    // NaN has no place on the integer grid, so one bad component makes the hash raise instead of
    // returning a number.
    record->position.y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ("System.OverflowException", ScriptRuntime::ScriptExceptionRaisedBy([&] { record->GetHashCode(); }));
}

TEST_F(MeshBuildingVertexRecordTest, EqualityIsApproximateAndIgnoresFlags)
{
    Ref<VertexRecord> a = Record(Vector3{1, 2, 3}, Color{1, 0, 0, 1}, Vector2{0.5f, 0.5f}, true);
    // x is off by 0.00005, half the tolerance, and b has no flags while a has all, so equality
    // holds only if flags are ignored.
    Ref<VertexRecord> b = Record(Vector3{1.00005f, 2, 3}, Color{1, 0, 0, 1}, Vector2{0.5f, 0.5f}, false);
    EXPECT_TRUE(a->Equals(b));
    EXPECT_TRUE(a->Equals(static_cast<ScriptRuntime::Object*>(b.Get())));
    // Ten times the tolerance, in the last component of the last attribute.
    b->uvChannel3.w = 0.001f;
    EXPECT_FALSE(a->Equals(b));
    // A null reference and an object of another type compare unequal instead of raising.
    EXPECT_FALSE(a->Equals(Ref<VertexRecord>()));
    EXPECT_FALSE(a->Equals(static_cast<ScriptRuntime::Object*>(System::String::New("x").Get())));
}

TEST_F(MeshBuildingVertexRecordTest, AverageAndMixClearEveryFlag)
{
    Ref<VertexRecord> a = Record(Vector3{0, 0, 0}, Color{0, 0, 0, 0}, Vector2{0, 0}, true);
    Ref<VertexRecord> b = Record(Vector3{2, 4, 6}, Color{1, 1, 1, 1}, Vector2{1, 1}, true);
    a->normal = Vector3{1, 0, 0};
    b->normal = Vector3{0, 1, 0};
    Ref<VertexRecord> mean = VertexRecord::Average(List({a, b}));
    EXPECT_FALSE(AnyFlag(*mean.Get()));
    EXPECT_EQ(1.0f, mean->position.x);
    // The mean normal is (0.5, 0.5, 0): it is not scaled back to unit length, which would give
    // about 0.707.
    EXPECT_EQ(0.5f, mean->normal.y);
    Ref<VertexRecord> mix = VertexRecord::Mix(a, b, 0.25f);
    EXPECT_FALSE(AnyFlag(*mix.Get()));
    // Position y runs from 0 to 4, so a weight of 0.25 gives 1.
    EXPECT_EQ(1.0f, mix->position.y);
}

TEST_F(MeshBuildingVertexRecordTest, AverageCountsOptionalAttributesApart)
{
    Ref<VertexRecord> withNormal = Record(Vector3{2, 0, 0}, Color{0, 0, 0, 0}, Vector2{0, 0}, false);
    withNormal->hasNormal = true;
    withNormal->normal = Vector3{0, 0, 1};
    Ref<VertexRecord> without = Record(Vector3{4, 0, 0}, Color{0, 0, 0, 0}, Vector2{0, 0}, false);
    without->normal = Vector3{9, 9, 9};
    Ref<VertexRecord> mean = VertexRecord::Average(List({withNormal, without}));
    EXPECT_EQ(3.0f, mean->position.x);
    EXPECT_EQ(1.0f, mean->normal.z);
    EXPECT_EQ(0.0f, mean->normal.x);
    // Neither record has a tangent, so a zero sum is divided by a zero count, which gives NaN and
    // not zero.
    EXPECT_TRUE(std::isnan(mean->tangent.x));

    ListRef<int32_t> indexes = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    indexes->Add(1);
    // The index selects the second record alone, so its own x comes back unaveraged.
    EXPECT_EQ(4.0f, VertexRecord::Average(List({withNormal, without}), indexes)->position.x);

    // With no records, position, colour and uv are divided by zero too and turn into NaN; the call
    // itself does not raise.
    Ref<VertexRecord> nothing = VertexRecord::Average(List({}));
    EXPECT_TRUE(std::isnan(nothing->position.x));
    EXPECT_TRUE(std::isnan(nothing->color.r));
    EXPECT_TRUE(std::isnan(nothing->uv.x));
}

TEST_F(MeshBuildingVertexRecordTest, MixTakesOneSidedAttributesWhole)
{
    Ref<VertexRecord> a = Record(Vector3{0, 0, 0}, Color{1, 0, 0, 1}, Vector2{0, 0}, false);
    Ref<VertexRecord> b = Record(Vector3{10, 0, 0}, Color{0, 1, 0, 1}, Vector2{1, 1}, false);
    b->hasNormal = true;
    b->normal = Vector3{0, 1, 0};
    // a stores a normal but its flag is off, so the mix must take b's normal unblended at every
    // weight, even at 0, where all else is a's.
    a->normal = Vector3{1, 0, 0};
    struct Case
    {
        float weight;
        float x;
        float green;
        float u;
    };
    // The weight is not clamped: at 2 the position runs past b to 0 + 10 * 2 = 20, and green goes
    // above 1.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 10, 1, 1}, Case{0.5f, 5, 0.5f, 0.5f}, Case{2, 20, 2, 2}})
    {
        Ref<VertexRecord> mix = VertexRecord::Mix(a, b, c.weight);
        EXPECT_EQ(c.x, mix->position.x) << c.weight;
        EXPECT_EQ(c.green, mix->color.g) << c.weight;
        EXPECT_EQ(c.u, mix->uv.x) << c.weight;
        EXPECT_EQ(1.0f, mix->normal.y) << c.weight;
        EXPECT_EQ(0.0f, mix->normal.x) << c.weight;
    }
}

TEST_F(MeshBuildingVertexRecordTest, OperatorsKeepTheLeftFlags)
{
    Ref<VertexRecord> a = Record(Vector3{1, 1, 1}, Color{0, 0, 0, 0}, Vector2{0, 0}, false);
    a->hasPosition = true;
    Ref<VertexRecord> b = Record(Vector3{1, 2, 3}, Color{1, 1, 1, 1}, Vector2{1, 1}, true);
    Ref<VertexRecord> sum = a + b;
    EXPECT_TRUE(sum->hasPosition);
    EXPECT_FALSE(sum->hasColor);
    EXPECT_EQ(3.0f, sum->position.y);
    // The sum is a new record, so the left operand still holds its old value.
    EXPECT_EQ(1.0f, a->position.y);
    EXPECT_EQ(2.0f, (b * 2.0f)->position.x);
    // Dividing by zero follows float rules: 2 / 0 or 1 / 0 gives infinity and raises nothing,
    // whereas a null operand does raise.
    EXPECT_TRUE(std::isinf((b / 0.0f)->position.x));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { (void)(a + Ref<VertexRecord>()); }));
}

TEST_F(MeshBuildingVertexRecordTest, NormalizeScalesEveryAttribute)
{
    // An attribute of zero length stays zero; dividing by its length would give NaN.
    Ref<VertexRecord> zero = VertexRecord::New(true);
    zero->Normalize();
    EXPECT_EQ(0.0f, zero->color.r);
    Ref<VertexRecord> white = Record(Vector3{3, 0, 4}, Color{1, 1, 1, 1}, Vector2{0, 2}, true);
    white->Normalize();
    // Colour is scaled as four components, alpha included: (1, 1, 1, 1) has length 2, so each
    // becomes 0.5. Position (3, 0, 4) has length 5, hence z = 0.8.
    EXPECT_FLOAT_EQ(0.5f, white->color.a);
    EXPECT_FLOAT_EQ(0.8f, white->position.z);
    EXPECT_FLOAT_EQ(1.0f, white->uv.y);
}
} // namespace
