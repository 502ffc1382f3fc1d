// The physics queries found by name and parameter types: this program links the 3D
// physics script classes but not the 2D ones, as a build without 2D physics would.

#include "ScriptApi/UI/PhysicsQueryCache.h"

#include <gtest/gtest.h>

#include <memory>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/PhysicsModule/Physics.h"

namespace NuvroEngine::UI
{
namespace
{
using ScriptRuntime::Object;

class PhysicsQueryCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Physics query cache tests"); }
    // The cached instance is a script object held by a static, so it is let go while the runtime
    // still runs. Without the reset the next test would also get bindings made in an earlier
    // domain.
    void TearDown() override
    {
        PhysicsQueryCache::ResetForTests();
        fakes.reset();
        ScriptRuntime::Shutdown();
    }
    // Made with the fixture object, hence before SetUp starts the domain.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
};

TEST_F(PhysicsQueryCacheTest, TheQueriesOfAMissingModuleStayEmptyAndTheOthersAnswer)
{
    Ref<PhysicsQueryCache> cache = PhysicsQueryCache::instance();
    // A second call must return the same object and not bind anew.
    EXPECT_EQ(PhysicsQueryCache::instance().Get(), cache.Get()) << "bound once";
    EXPECT_NE(cache->raycast3D, nullptr);
    EXPECT_NE(cache->raycastAll3D, nullptr);
    EXPECT_NE(cache->raycastNonAlloc3D, nullptr);
    // The 2D classes are not linked here, so their lookup gives null and Bind returns before it
    // searches.
    EXPECT_EQ(cache->raycast2D, nullptr);
    EXPECT_EQ(cache->rayIntersectionAll2D, nullptr);
    EXPECT_EQ(cache->rayIntersectionNonAlloc2D, nullptr);
    // The 3D ray query is the one taking a ray and an output hit, not the origin and
    // direction form or the one without a hit.
    ASSERT_EQ(cache->raycast3D->parameters.size(), 4u);
    // Index 1 is the hit, which the query writes through a reference.
    EXPECT_TRUE(cache->raycast3D->parameters[1].byRef);

    // Stands in for the default scene lookup that the real RaycastAll makes on its way to the
    // internal call. The value 7 is not checked below.
    fakes->Add<void(int32_t*)>("NuvroEngine.Physics::get_defaultPhysicsScene_Injected(NuvroEngine.PhysicsScene&)", [](int32_t* handle) { *handle = 7; })
        .Static();
    // The fake answers with one hit at half the distance it was given. A result of 20 for 40
    // therefore shows both that the argument arrived and that the array came back.
    fakes
        ->Add<Object*(const int32_t*, const ::Ray*, float, int32_t, int32_t)>(
            "NuvroEngine.Physics::Internal_RaycastAll_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,System.Int32,"
            "NuvroEngine.QueryTriggerInteraction)",
            [](const int32_t*, const ::Ray*, float distance, int32_t, int32_t) {
                Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> hits = ScriptRuntime::NewArray<NuvroEngine::RaycastHit>(1);
                (*hits.Get())[0].m_Distance = distance / 2;
                return static_cast<Object*>(hits.DetachFloating());
            })
        .Static();
    const NuvroEngine::Ray ray = NuvroEngine::Ray::New(NuvroEngine::Vector3{0, 0, -10}, NuvroEngine::Vector3{0, 0, 1});
    // Call deduces its parameter types from these arguments, so they must be exactly those of the
    // query: 40.0f and not 40.0, which would be a double, and an int32_t for the last one.
    Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> hits(static_cast<ScriptRuntime::Array<NuvroEngine::RaycastHit>*>(
        PhysicsQueryCache::Call<Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>>>(cache->raycastAll3D, ray, 40.0f, int32_t(-1))));
    ASSERT_NE(hits.Get(), nullptr);
    ASSERT_EQ(hits->Length(), 1);
    EXPECT_FLOAT_EQ((*hits.Get())[0].m_Distance, 20.0f);
    const ScriptRuntime::FakeCallRecord call = fakes->Calls().back();
    // The record holds the arguments as text in the order of the internal call: scene, ray,
    // distance, then the integer.
    EXPECT_EQ(call.arguments[2], "40");
    EXPECT_EQ(call.arguments[3], "-1");
}
TEST_F(PhysicsQueryCacheTest, AQueryIsBoundByItsParameterTypesAndAnotherResultIsATypeError)
{
    // A 2D physics class made here, with a decoy overload of the 2D ray query.
    ScriptRuntime::ClassBuilder hit("NuvroEngine.Physics2DModule.dll", "NuvroEngine", "RaycastHit2D");
    // The size equals that of PhysicsHitRecord2D; with another size the constructor would drop the
    // class and no 2D query would bind.
    hit.ValueType(sizeof(PhysicsHitRecord2D), 4);
    ScriptRuntime::ClassBuilder physics2D("NuvroEngine.Physics2DModule.dll", "NuvroEngine", "Physics2D");
    physics2D.Parent(ScriptRuntime::ClassOf<ScriptRuntime::Object>());
    auto byValue = [](ScriptRuntime::Class* klass) { return klass->byValue; };
    const ScriptRuntime::Type vector2 = byValue(ScriptRuntime::ClassOf<NuvroEngine::Vector2>());
    const ScriptRuntime::Type single = byValue(ScriptRuntime::FindCorlibClass("System", "Single"));
    const ScriptRuntime::Type int32 = byValue(ScriptRuntime::FindCorlibClass("System", "Int32"));
    const uint32_t staticQuery = ScriptRuntime::kMethodPublic | ScriptRuntime::kMethodStatic;
    // The decoy comes first and lacks the integer parameter, so a search by name alone would stop
    // at it.
    physics2D.AddMethod("Raycast", byValue(hit), {vector2, vector2, single}, staticQuery);
    // The reference is kept to compare addresses: the cache must hold this very method.
    const ScriptRuntime::Method& layered = physics2D.AddMethod("Raycast", byValue(hit), {vector2, vector2, single, int32}, staticQuery);
    // Name, parameters and result are all right here, and only the static flag is missing, so that
    // flag alone decides.
    physics2D.AddMethod("GetRayIntersectionAll", byValue(ScriptRuntime::GetArrayClass(hit, 1)),
                        {byValue(ScriptRuntime::ClassOf<NuvroEngine::Ray>()), single, int32}, ScriptRuntime::kMethodPublic);

    // The methods above must exist before this call, because binding happens once, when the
    // instance is made.
    Ref<PhysicsQueryCache> cache = PhysicsQueryCache::instance();
    EXPECT_EQ(cache->raycast2D, &layered);
    EXPECT_EQ(cache->rayIntersectionAll2D, nullptr) << "an instance method is no static query";
    EXPECT_NE(cache->raycastAll3D, nullptr);

    // Drops the bound instance so that the next call searches again and sees the methods added
    // below.
    PhysicsQueryCache::ResetForTests();
    physics2D.AddMethod("GetRayIntersectionNonAlloc", int32,
                        {byValue(ScriptRuntime::ClassOf<NuvroEngine::Ray>()), byValue(ScriptRuntime::GetArrayClass(hit, 1)), single, int32},
                        staticQuery);
    // Now a static method has the right name and parameters but returns a float where an array of
    // hits is expected. The search passes over the instance method of the same name added earlier
    // and raises at this one.
    physics2D.AddMethod("GetRayIntersectionAll", single, {byValue(ScriptRuntime::ClassOf<NuvroEngine::Ray>()), single, int32}, staticQuery);
    // The error comes out of the constructor, through instance(), to the caller.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { PhysicsQueryCache::instance(); }), "System.InvalidCastException");
}
} // namespace
} // namespace NuvroEngine::UI
