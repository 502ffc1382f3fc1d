// The text helpers, tuples and the instance pool (over fake engine objects).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"
#include "ScriptApi/MeshBuilding/Helpers/InstancePool.h"
#include "ScriptApi/MeshBuilding/Helpers/SimpleTuple.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using NuvroEngine::Color;
using NuvroEngine::Material;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

Ref<System::String> Text(const char* text)
{
    return System::String::New(text);
}

// The fakes are installed once the domain exists and dropped before it shuts down.
// DestroyImmediate is replaced by a fake that counts the call and then destroys the fake object,
// which makes the pool's default destructor visible through m_Destroyed. A test that calls
// DestroyFakeEngineObject directly is not counted.
class MeshBuildingHelperRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Helper Records Tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes
            ->Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Object::DestroyImmediate(NuvroEngine.Object,System.Boolean)",
                                                      [this](ScriptRuntime::Object* object, bool) {
                                                          ++m_Destroyed;
                                                          NuvroEngine::DestroyFakeEngineObject(static_cast<NuvroEngine::Object*>(object));
                                                      })
            .Static();
    }
    void TearDown() override
    {
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    int m_Destroyed = 0;
};

TEST_F(MeshBuildingHelperRecordsTest, ColoursParseFromFourNumbersOrLeaveTheColourAlone)
{
    struct Case
    {
        const char* text;
        bool parsed;
        Color color;
    };
    // Differs from every parsed colour in the table, so a failed parse that wrote even one
    // component would be noticed.
    const Color untouched{0.25f, 0.25f, 0.25f, 0.25f};
    // Text around the numbers is skipped, a fifth number is ignored, and values are not clamped to
    // 0 to 1, as 2 and -1 show. Too few numbers, an empty field or a malformed number such as
    // 1.2.3 fails the whole text.
    const Case cases[] = {
        {"1,0,0,1", true, {1, 0, 0, 1}},
        {"RGBA(0.5, 1, 0, 1)", true, {0.5f, 1, 0, 1}},
        {"1,0,0,1,7", true, {1, 0, 0, 1}},
        {"2,-1,0,3", true, {2, -1, 0, 3}},
        {"1,0,0", false, untouched},
        {"1,,0,1", false, untouched},
        {"1.2.3,0,0,1", false, untouched},
        {"", false, untouched},
    };
    for (const Case& c : cases)
    {
        Color color = untouched;
        EXPECT_EQ(c.parsed, CoreUtility::TryParseColor(Text(c.text), &color)) << c.text;
        EXPECT_TRUE(color.r == c.color.r && color.g == c.color.g && color.b == c.color.b && color.a == c.color.a) << c.text;
    }
    // The deprecated form also returns false on a failure, but it overwrites the colour with white
    // where TryParseColor leaves it alone. The warning is switched off around this one call only.
    Color color = untouched;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    EXPECT_FALSE(CoreUtility::ColorWithString(Text("1,0,0"), &color));
#pragma GCC diagnostic pop
    EXPECT_TRUE(color.r == 1 && color.g == 1 && color.b == 1 && color.a == 1) << "white";
}

TEST_F(MeshBuildingHelperRecordsTest, VectorListsKeepTheLinesOfThreeNumbers)
{
    // Three of the six lines survive: the commented line, the one with two numbers and the one
    // starting with x are dropped without an error. Of 7,8,9,10 the first three count, and -1e2 is
    // read as -100. Both kinds of line end are accepted.
    ArrayRef<Vector3> vectors = CoreUtility::StringToVector3Array(Text("1, 2, 3\r\n// 4, 5, 6\n4, 5\n7,8,9,10\nx, 1, 2\n-1e2, 0.5 ,0"));
    ASSERT_EQ(3, vectors->Length());
    EXPECT_EQ((Vector3{1, 2, 3}), (*vectors.Get())[0]);
    EXPECT_EQ((Vector3{7, 8, 9}), (*vectors.Get())[1]);
    EXPECT_EQ((Vector3{-100, 0.5f, 0}), (*vectors.Get())[2]);
    EXPECT_EQ(0, CoreUtility::StringToVector3Array(Text(""))->Length());

    // An ordinary letter comes back as itself, while the key symbols become words.
    EXPECT_EQ("A", CoreUtility::ControlKeyString(u'A')->ToUtf8());
    EXPECT_EQ("Shift", CoreUtility::ControlKeyString(u'\u21E7')->ToUtf8());
    EXPECT_EQ("Alt", CoreUtility::ControlKeyString(u'\u2387')->ToUtf8());
    // Division goes component by component: 4 / 2 and 9 / -3.
    EXPECT_EQ((Vector2{2, -3}), CoreUtility::Divide(Vector2{4, 9}, Vector2{2, -3}));
    EXPECT_EQ((Vector3{1, 2, 3}), CoreUtility::Divide(Vector3{2, 4, 9}, Vector3{2, 2, 3}));
}

TEST_F(MeshBuildingHelperRecordsTest, TuplesShowEveryItem)
{
    using Pair = SimpleTuple<float, Vector2>;
    Ref<Pair> pair = ScriptRuntime::New<Pair>(90.0f, Vector2{1, 0});
    EXPECT_EQ(90.0f, pair->item1);
    const Vector2 right{1, 0};
    // An item is shown through its own ToString, and the float 90 appears without decimals.
    EXPECT_EQ("(90, " + right.ToString()->ToUtf8() + ")", pair->ToString()->ToUtf8());
    using Triple = SimpleTuple<Ref<System::String>, int32_t, float>;
    EXPECT_EQ("(a, 2, 0.5)", ScriptRuntime::New<Triple>(Text("a"), 2, 0.5f)->ToString()->ToUtf8());
    using Four = SimpleTuple<int32_t, int32_t, int32_t, int32_t>;
    EXPECT_EQ("(1, 2, 3, 4)", ScriptRuntime::New<Four>(1, 2, 3, 4)->ToString()->ToUtf8());
    // A missing reference item is the null-reference error.
    Ref<Triple> empty = ScriptRuntime::New<Triple>();
    EXPECT_THROW(empty->ToString(), ScriptRuntime::ScriptException);
    EXPECT_EQ(Pair::InflateScriptClass(), ScriptRuntime::GetObjectClass(pair.Get())) << "one constructed class per argument list";
}

TEST_F(MeshBuildingHelperRecordsTest, ThePoolReusesObjectsUpToItsSize)
{
    int made = 0;
    auto make = [&made] {
        ++made;
        return NuvroEngine::NewFakeEngineObject<Material>();
    };
    // The smaller of the two counts, 1 and 8, is made up front, so make has run once before any
    // Get.
    Ref<InstancePool<Material>> pool = InstancePool<Material>::New(1, 8, make);
    EXPECT_EQ(1, made);
    EXPECT_EQ(1, pool->Count());
    Ref<Material> first = pool->Get();
    EXPECT_EQ(0, pool->Count());
    for (int i = 0; i < 8; ++i)
        pool->Put(NuvroEngine::NewFakeEngineObject<Material>());
    EXPECT_EQ(8, pool->Count());
    // The pool is full with eight, so this ninth object goes through the default destructor to the
    // DestroyImmediate fake. The local reference keeps the script object readable afterwards, with
    // its engine pointer cleared.
    pool->Put(first);
    EXPECT_EQ(8, pool->Count());
    EXPECT_EQ(1, m_Destroyed) << "the ninth goes to the destructor";
    EXPECT_EQ(nullptr, first->m_CachedPtr);

    // A pooled object destroyed elsewhere is replaced by a new one.
    Ref<InstancePool<Material>> single = InstancePool<Material>::New(1, 1, make);
    // Holding this reference while the object goes back to the pool keeps its address in use, so
    // the later comparison with the fresh object is meaningful.
    Ref<Material> pooled = single->Get();
    single->Put(pooled);
    NuvroEngine::DestroyFakeEngineObject(pooled.Get());
    Ref<Material> fresh = single->Get();
    EXPECT_NE(pooled.Get(), fresh.Get());
    EXPECT_NE(nullptr, fresh->m_CachedPtr);

    // Emptying hands every pooled object to the pool's own destructor, oldest first; so
    // does a Put beyond the size.
    std::vector<Material*> disposed;
    // Both places are filled at creation, so the next Put is already beyond the size and disposes
    // of its object at once. Emptying then adds the two pooled ones, which makes three.
    Ref<InstancePool<Material>> own = InstancePool<Material>::New(2, 2, make, [&disposed](const Ref<Material>& m) { disposed.push_back(m.Get()); });
    Ref<Material> extra = NuvroEngine::NewFakeEngineObject<Material>();
    own->Put(extra);
    ASSERT_EQ(1u, disposed.size());
    EXPECT_EQ(extra.Get(), disposed[0]);
    own->Empty();
    EXPECT_EQ(3u, disposed.size());
    EXPECT_EQ(0, own->Count());
    own->Empty();
    EXPECT_EQ(3u, disposed.size()) << "an empty pool does nothing";
}
} // namespace
