/*
 * Drives whole particle systems through simulated frames and compares the particles, bounds, lists
 * and messages left behind with values worked out by hand; the pure stepping and start-value
 * functions are checked directly against small tables. The scene tests share one path: a fixture
 * builds a system with a constant rate and lifetime, Play or Emit puts it on the active list, and
 * each frame steps the clock and the time manager before the begin and end phases of the particle
 * update. Results are read after the end phase, except where a test looks between the two phases
 * on purpose. Further fixtures add physics doubles, job workers, message handlers or a mesh by
 * extending the set-up hooks of the one they derive from. Expected counts rest on a frame of 0.02
 * s and carry a small tolerance where emission rounds to whole particles at a step's end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Interfaces/TestPhysics.h"
#include "Runtime/Geometry/TestRaycast.h"
#include "Runtime/Interfaces/TestWind.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/ParticleSystem/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "Runtime/ParticleSystem/ShapeModule.h"

using namespace ParticleSystemStepping;

// TimeStep takes the fixed flag, the frame's length, the fixed step and the longest step allowed.
// In the free mode the frame is divided evenly, so 0.1 s becomes four parts of 0.025 s and not
// three of 0.03 s with a remainder.
TEST(ParticleSystemSteppingTest, TheFrameIsCutIntoEqualStepsNoLongerThanTheMaximum)
{
    struct Case
    {
        bool fixed;
        float dt;
        float expected;
    };
    // A frame exactly as long as the maximum stays in one piece, and a frame of no length gives a
    // step of no length.
    const Case cases[] = {
        {false, 0.02f, 0.02f},
        {false, 0.03f, 0.03f},
        {false, 0.1f, 0.1f / 4.0f}, // ceil(0.1 / 0.03) = 4 parts
        {true, 0.1f, 0.02f},        // the fixed step whatever the frame
        {false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TimeStep(c.fixed, c.dt, 0.02f, 0.03f), c.expected) << c.fixed << " " << c.dt;
}

// SubStepLength is asked again for each step with the time still to simulate and the length of the
// step before, so the walk from 12 s down to nothing is repeated here as a caller would make it.
TEST(ParticleSystemSteppingTest, ALongCatchUpRunsInCoarseStepsThenNormalOnes)
{
    // 12 s with 0.02 s steps: 1 s steps down to 10 s and on down to 5 s (the previous length
    // is kept while it exceeds 0.2), then the normal steps.
    struct Case
    {
        float duration;
        float coarseAbove10;
        float coarseAbove5;
    };
    const Case cases[] = {
        {5.0f, 1.0f, 1.0f},
        {0.5f, 0.5f, 0.5f},
        {0.1f, 0.1f, 0.1f}, // a short cycle bounds the coarse steps
    };
    for (const Case& c : cases)
    {
        float a = 12.0f;
        float previous = 0.02f;
        std::vector<float> lengths;
        // Repeated float subtraction need not end at exactly 0, so anything under a millionth
        // counts as finished. The cap of 2000 steps ends the loop even if a length of 0 came back;
        // stepping 12 s wholly in 0.02 s steps would take only 600.
        while (a >= 0.000001f && lengths.size() < 2000)
        {
            const float d = SubStepLength(a, previous, 0.02f, c.duration);
            // The expected length depends on the time still left. Above 10 s it is the coarse
            // length. Between 10 s and 5 s it must be at least 0.2 s, or a whole cycle where the
            // cycle is shorter. From 5 s down it is the normal step, cut to what is left so that
            // the end is not overshot.
            if (a > 10.0f)
                EXPECT_FLOAT_EQ(d, std::max(previous, c.coarseAbove10)) << c.duration << " at " << a;
            else if (a > 5.0f)
                EXPECT_GE(d, std::min(c.duration, 0.2f)) << c.duration << " at " << a;
            else
                EXPECT_FLOAT_EQ(d, std::min(a, 0.02f)) << c.duration << " at " << a;
            lengths.push_back(d);
            // The length just used goes into the next call, which is how a 1 s step can carry on
            // below 10 s.
            previous = d;
            a -= d;
        }
        EXPECT_LT(a, 0.000001f) << "every second is simulated";
        EXPECT_FLOAT_EQ(lengths.front(), c.coarseAbove10);
    }
}

// In the first pass each system gets at most the budget divided by the number of systems. What is
// then left over goes down the list to those that still want more.
TEST(ParticleSystemSteppingTest, TheRaycastBudgetIsSharedEquallyThenInListOrder)
{
    struct Case
    {
        int32_t budget;
        std::vector<int32_t> wanted;
        std::vector<int32_t> granted;
    };
    // With 100 rays for three systems the equal share is 33, so the first pass gives 10, 33 and
    // 33. The 24 left over give the second its missing 17 and the third the last 7, which makes
    // 10, 50 and 40. With 2 rays the share is 0, and the first system takes both.
    const Case cases[] = {
        {100, {10, 50, 80}, {10, 50, 40}},
        {2, {5, 5, 5}, {2, 0, 0}},       // a share below one gives nothing in the first pass
        {0, {5, 5}, {0, 0}},
        {-4, {3}, {0}},
        {300, {10, 50, 80}, {10, 50, 80}},
    };
    for (const Case& c : cases)
    {
        // The results start at -1, so an entry the function failed to write would show up, even in
        // the rows where 0 is expected.
        std::vector<int32_t> rays(c.wanted.size(), -1);
        ShareRaycastBudget(c.budget, c.wanted.data(), rays.data(), rays.size());
        EXPECT_EQ(rays, c.granted) << c.budget;
    }
}

// The timer keeps its count between calls, so each system needs its own. At the low setting the
// first query comes on the fifth tick rather than the first: eleven frames give queries in frames
// 4 and 9.
TEST(ParticleSystemSteppingTest, LowQualityCollisionQueriesOnEveryFifthFrame)
{
    CollisionQueryTimer low;
    CollisionQueryTimer high;
    std::vector<int> lowFrames, highFrames;
    for (int frame = 0; frame < 11; ++frame)
    {
        if (low.Tick(2, true))
            lowFrames.push_back(frame);
        if (high.Tick(0, true))
            highFrames.push_back(frame);
    }
    EXPECT_EQ(lowFrames, (std::vector<int>{4, 9}));
    EXPECT_EQ(highFrames.size(), 11u);
    // The same setting of 0 made the other timer fire on all of its ticks, so the refusal here
    // comes from the second argument alone.
    CollisionQueryTimer idle;
    EXPECT_FALSE(idle.Tick(0, false)) << "a module that wants no queries casts none";
}

// The decision is a function of the seed and the probability, so the same particle always gets the
// same answer. The two ends must hold for each of the 2000 seeds, not just on average.
TEST(ParticleSystemSteppingTest, SubEmitterProbabilityZeroNeverFiresAndOneAlways)
{
    int fired[3] = {0, 0, 0};
    const float probabilities[3] = {0.0f, 0.5f, 1.0f};
    // The multiplication wraps at 32 bits and, the factor being odd, maps different seeds to
    // different values. This spreads neighbouring loop counters over the whole range instead of
    // testing 2000 small numbers.
    for (uint32_t seed = 0; seed < 2000; ++seed)
        for (int p = 0; p < 3; ++p)
            fired[p] += SubEmitterFires(seed * 2654435761u, probabilities[p]) ? 1 : 0;
    EXPECT_EQ(fired[0], 0);
    EXPECT_EQ(fired[2], 2000);
    // Half of 2000 is 1000; the band of 200 on either side leaves room for an uneven draw, and
    // since the seeds are fixed the count is the same on each run.
    EXPECT_GT(fired[1], 800);
    EXPECT_LT(fired[1], 1200);
}

namespace
{
// Base fixture for the scene tests. It pins the frame length and offers helpers to build emitters,
// link sub-emitters and run frames; the derived fixtures override its hooks and call through to it
// first or last as their resources need.
class ParticleSystemUpdateTest : public ParticleSystemTimedTest
{
protected:
    void RegisterMoreTestClasses() override { ParticleSystemTimedTest::RegisterMoreTestClasses(); }
    void SetUp() override
    {
        ParticleSystemTimedTest::SetUp();
        // At a capture rate of 50 each update of the time manager is worth 1 / 50 = 0.02 s, times
        // the time scale, and does not depend on how far the clock moved. The culling test relies
        // on this, as it updates the time without advancing the clock.
        SetFrameRate(50);
    }
    void SetFrameRate(int framesPerSecond) { m_Time->SetCaptureFramerate(framesPerSecond); }

    // A playing system that emits `rate` particles a second living `lifetime` seconds,
    // with no gravity and a default renderer.
    ParticleSystem* MakeEmitter(const char* name, float rate, float lifetime, Transform* parent = nullptr)
    {
        // MakeSystem comes from the base fixture; passing a parent transform makes the new emitter
        // its child, which is how the sub-emitter tests nest theirs.
        ParticleSystem* system = MakeSystem(name, parent);
        ParticleSystemModuleSet& modules = system->GetModules();
        modules.emission.GetData().rateOverTime.Reset(kMMCScalar, rate);
        modules.initial.startLifetime.Reset(kMMCScalar, lifetime);
        modules.initial.gravityModifier.Reset(kMMCScalar, 0.0f);
        // With the automatic seed off, restarting a system repeats its random draws, which the
        // comparisons between runs need. Despite its name, GetReadOnlyState gives a state that can
        // be written, and the tests use it to change settings.
        system->GetReadOnlyState().autoRandomSeed = false;
        // Several tests fetch this renderer again from the game object to read its boxes or to
        // change whether it is drawn.
        Add<ParticleSystemRenderer>(system->GetGameObject());
        return system;
    }
    // Makes child a sub-emitter of parent on the event, and the parent's sub-emitter module
    // enabled; the entry, for its other settings.
    static SubEmitterEntry& AddSubEmitter(ParticleSystem& parent, ParticleSystem& child, SubEmitterEntry::Type type)
    {
        parent.GetModules().sub.enabled = true;
        SubEmitterEntry entry;
        entry.emitter = PPtr<ParticleSystem>(&child);
        entry.type = type;
        parent.GetModules().sub.subEmitters.push_back(entry);
        // This refers to the entry inside the parent's list, so settings written through it take
        // effect there. Finish with it before adding another entry, since a growing list may move
        // its elements.
        return parent.GetModules().sub.subEmitters.back();
    }
    // One burst of count particles at the start of each cycle.
    static void SetBurst(ParticleSystem& system, float count)
    {
        ParticleSystemEmissionData& burst = system.GetModules().emission.GetData();
        // Only slot 0 is filled in. A test that wants a count varying over time calls this first
        // and then replaces the slot's count curve.
        burst.burstCount = 1;
        burst.bursts[0].countCurve.Reset(kMMCScalar, count);
    }
    // Plays the parent for a frame, emits one particle and runs a frame at five times the
    // time scale (0.1 s): a particle living 0.04 s dies 0.06 s before that frame's end.
    void KillOneParticleInAScaledFrame(ParticleSystem& parent)
    {
        // The first frame runs at normal speed before any particle exists, so the system is
        // already playing when the long frame begins.
        parent.Play();
        Frame();
        // Emitted between frames, the particle enters the long frame at age 0, and the whole 0.1 s
        // is counted against its life.
        parent.Emit(1);
        m_Time->SetTimeScale(5.0f);
        Frame();
        // The time manager is shared by all the cases of a test, so a scale left at 5 would
        // stretch the frames of the next case.
        m_Time->SetTimeScale(1.0f);
    }
    // One frame: the time manager's step, then the two particle phases of the player loop.
    void Frame()
    {
        // The clock moves by the same 0.02 s that the capture rate gives, so clock and frame time
        // agree.
        m_Clock.Advance(0.02);
        // The time manager has to step before the particle phases, since they take the frame's
        // length from it.
        m_Time->Update();
        // The begin phase starts the updates and the end phase waits for them and finishes them,
        // so a system may still be in work on a thread between the two calls. Particles are read
        // after the second.
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    // A parent that emits nothing of its own played for a frame, given one particle, then
    // run for the given frames.
    void PlayWithOneParticle(ParticleSystem& parent, int frames)
    {
        // One frame passes before the particle is added, and the given number after it, so the
        // particle ends at an age of frames x 0.02 s: 25 frames make 0.5 s. With 0 frames it is
        // left newly emitted.
        parent.Play();
        Frame();
        parent.Emit(1);
        for (int i = 0; i < frames; ++i)
            Frame();
    }
};
} // namespace

// Ten frames make 0.2 s, so at 100 a second 20 particles are expected. They live 1 s, so none has
// died yet and the count is purely what was emitted.
TEST_F(ParticleSystemUpdateTest, APlayingSystemEmitsAndAdvancesEveryFrame)
{
    ParticleSystem& system = *MakeEmitter("fx", 100.0f, 1.0f);
    system.Play();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_NEAR(system.GetParticleCount(), 20, 1) << "100 a second for 0.2 s";
    const ParticleSystemState& state = system.GetState();
    EXPECT_NEAR(state.currentTime, 0.2f, 1e-4f);
    // The end phase has completed the update, so no job is left holding the system.
    EXPECT_FALSE(system.IsUpdatePending());
}

namespace
{
// Stand for the physics modules' body classes, which the particle system knows by name.
class TestRigidbody : public Nuvro::Component
{
public:
    TestRigidbody(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // The address of this record identifies the class. Registration fills it in under the given
    // class name, and the object's type query returns the same address.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// It has its own record, separate from the 3D body's, so that a game object can carry exactly one
// of the two kinds and the test can tell which physics interface was asked.
class TestRigidbody2D : public Nuvro::Component
{
public:
    TestRigidbody2D(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

class ParticleSystemRigidbodyTest : public ParticleSystemUpdateTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ParticleSystemUpdateTest::RegisterMoreTestClasses();
        RegisterObjectClass({&TestRigidbody::s_Type, Nuvro::Component::GetTypeStatic(), "Rigidbody", "", "Physics", 100154, sizeof(TestRigidbody),
                             &ProduceObjectOfType<TestRigidbody>});
        RegisterObjectClass({&TestRigidbody2D::s_Type, Nuvro::Component::GetTypeStatic(), "Rigidbody2D", "", "Physics2D", 100150,
                             sizeof(TestRigidbody2D), &ProduceObjectOfType<TestRigidbody2D>});
    }
    void SetUp() override
    {
        ParticleSystemUpdateTest::SetUp();
        // The interfaces are global and hold plain pointers to members of this fixture.
        SetIPhysics(&m_Physics);
        SetIPhysics2D(&m_Physics2D);
    }
    void TearDown() override
    {
        // The pointers are cleared before the base tear-down and before the members are destroyed,
        // in the reverse of the order in which they were set, so that nothing global points at a
        // fixture that is gone.
        SetIPhysics2D(nullptr);
        SetIPhysics(nullptr);
        ParticleSystemUpdateTest::TearDown();
    }

    // One double serves all bodies of its kind, so a velocity or kinematic flag written here
    // applies to each body in the scene.
    TestPhysics m_Physics;
    TestRaycast2D m_Physics2D;
};
} // namespace

TEST_F(ParticleSystemRigidbodyTest, TheEmitterVelocityFollowsTheBodyCarryingIt)
{
    // The body sits on the emitter's parent and reports (0, 0, 10), or (3, 4) in 2D. Moving
    // the parent 1 unit in a 0.02 s frame is the body's own motion, so the emitter takes the
    // body's velocity; moving the emitter alone 0.2 further adds 10 in x. A kinematic body,
    // no body, or the setting off leaves the transform's velocity: 50, then 10.
    enum Body
    {
        kNone,
        k3D,
        k2D
    };
    struct Case
    {
        Body body;
        bool kinematic;
        bool useRigidbody;
        Vector3f afterParentMoves;
        Vector3f afterEmitterMoves;
    };
    // In the 3D row the parent's move contributes nothing of its own and (0, 0, 10) remains. In
    // the 2D row the emitter's own 0.2 / 0.02 = 10 is then added to the body's (3, 4), which gives
    // (13, 4, 0).
    const Case cases[] = {
        {kNone, false, true, Vector3f(50, 0, 0), Vector3f(10, 0, 0)},
        {k3D, false, true, Vector3f(0, 0, 10), Vector3f(10, 0, 10)},
        {k3D, true, true, Vector3f(50, 0, 0), Vector3f(10, 0, 0)},
        {k3D, false, false, Vector3f(50, 0, 0), Vector3f(10, 0, 0)},
        {k2D, false, true, Vector3f(3, 4, 0), Vector3f(13, 4, 0)},
        {k2D, true, true, Vector3f(50, 0, 0), Vector3f(10, 0, 0)},
    };
    m_Physics.rigidbodyVelocity = Vector3f(0.0f, 0.0f, 10.0f);
    m_Physics2D.rigidbodyVelocity = Vector2f(3.0f, 4.0f);
    for (const Case& c : cases)
    {
        // Both doubles get the flag, since only the one that matches the body on the parent is
        // asked.
        m_Physics.rigidbodyKinematic = m_Physics2D.rigidbodyKinematic = c.kinematic;
        GameObject* parent = MakeGameObject("body");
        if (c.body == k3D)
            Add<TestRigidbody>(parent);
        else if (c.body == k2D)
            Add<TestRigidbody2D>(parent);
        parent->Activate();
        ParticleSystem& system = *MakeEmitter("fx", 10.0f, 1.0f, TransformOf(parent));
        system.GetReadOnlyState().useRigidbodyForVelocity = c.useRigidbody;
        system.Play();
        Frame();
        // This is a reference into the live state, so after each of the following frames it reads
        // the new values without being fetched again.
        const ParticleSystemTransformData& data = system.GetState().transform;
        EXPECT_EQ(data.usesRigidbody, c.body != kNone && !c.kinematic && c.useRigidbody) << c.body << " " << c.kinematic;

        // The emitter hangs below the parent and is carried along: 1 unit in 0.02 s is 50 units a
        // second by the transform.
        TransformOf(parent)->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
        Frame();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(data.emitterVelocity[axis], c.afterParentMoves[axis], 1e-3f) << c.body << " " << c.kinematic << " axis " << axis;

        // The position is in world space and the parent stays at 1, so the emitter alone moves 0.2
        // units.
        TransformOf(system.GetGameObject())->SetPosition(Vector3f(1.2f, 0.0f, 0.0f));
        Frame();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(data.emitterVelocity[axis], c.afterEmitterMoves[axis], 1e-3f) << c.body << " " << c.kinematic << " axis " << axis;

        // The system is emptied and the hierarchy destroyed, so that no body or emitter of this
        // case takes part in the frames of the next.
        system.Stop(kStopEmittingAndClear);
        DestroyGameObject(parent);
    }
}

TEST_F(ParticleSystemRigidbodyTest, ABodyTurningKinematicStopsTheBookkeepingAndStartsAfreshWhenItReturns)
{
    // While the body is kinematic its positions are not followed; when it turns dynamic
    // again its previous position is where it is then, not where it was last followed.
    GameObject* parent = MakeGameObject("body");
    Add<TestRigidbody>(parent);
    parent->Activate();
    ParticleSystem& system = *MakeEmitter("fx", 10.0f, 1.0f, TransformOf(parent));
    system.Play();
    m_Physics.rigidbodyVelocity = Vector3f(0.0f, 2.0f, 0.0f);
    // The first frame runs with a dynamic body, so a previous position of 0 is on record before
    // the body turns kinematic.
    Frame();
    m_Physics.rigidbodyKinematic = true;
    TransformOf(parent)->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    Frame();
    const ParticleSystemTransformData& data = system.GetState().transform;
    EXPECT_FALSE(data.usesRigidbody);
    EXPECT_NEAR(data.emitterVelocity.x, 50.0f, 1e-3f);

    // Meanwhile the body has moved from 0 to 1 without being followed, and now moves on to 2 in
    // the frame in which it is dynamic again.
    m_Physics.rigidbodyKinematic = false;
    TransformOf(parent)->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    Frame();
    EXPECT_TRUE(data.usesRigidbody);
    // Had the old position 0 been kept, the body would seem to have moved 2 units while the
    // emitter moved 1, and the velocity in x would come out at (1 - 2) / 0.02 = -50 instead of 50.
    EXPECT_EQ(data.rigidbodyPreviousPosition, Vector3f(2.0f, 0.0f, 0.0f));
    // The emitter moved 1 while the body is taken as still: 50 in x, plus the body's own.
    EXPECT_NEAR(data.emitterVelocity.x, 50.0f, 1e-3f);
    EXPECT_NEAR(data.emitterVelocity.y, 2.0f, 1e-3f);
}

TEST_F(ParticleSystemUpdateTest, TheRendererBoxesFollowAMovedTransformBeforeTheNextUpdate)
{
    // The system scaled (1, 2, 1) runs a few frames, then its transform moves to P without
    // an update. A local system's box is carried by its new matrix (each axis stretched to
    // scale 2 for view-aligned particles, centre included); a world system's box stays
    // where its particles are and its local box is the world box brought into the moved
    // transform's space.
    struct Case
    {
        int space;
        int alignment;
        Vector3f centerScale; // world centre = P * movesWithP + centerScale * c
        Vector3f extentScale; // world extent = extentScale * e
        bool movesWithP;
    };
    // With a scale of (1, 2, 1) the world-aligned box is stretched in y alone. The view-aligned
    // box is stretched by the largest scale, 2, on all three axes, as its particles turn with the
    // camera and have no fixed axis.
    const Case cases[] = {
        {kSimulationSpaceLocal, ParticleSystemRenderer::kAlignWorld, Vector3f(1, 2, 1), Vector3f(1, 2, 1), true},
        {kSimulationSpaceLocal, ParticleSystemRenderer::kAlignView, Vector3f(2, 2, 2), Vector3f(2, 2, 2), true},
        {kSimulationSpaceWorld, ParticleSystemRenderer::kAlignView, Vector3f(1, 1, 1), Vector3f(1, 1, 1), false},
    };
    const Vector3f moved(5.0f, -3.0f, 2.0f);
    for (const Case& c : cases)
    {
        ParticleSystem& system = *MakeEmitter("fx", 100.0f, 1.0f);
        system.GetReadOnlyState().moveWithTransform = c.space;
        Transform* transform = TransformOf(system.GetGameObject());
        transform->SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
        ParticleSystemRenderer* renderer = system.GetGameObject()->QueryComponent<ParticleSystemRenderer>();
        renderer->renderAlignment = c.alignment;
        system.Play();
        for (int i = 0; i < 10; ++i)
            Frame();
        // With more than one particle the box has some size of its own beyond that of a single
        // particle.
        ASSERT_GT(system.GetParticleCount(), 1);
        const ParticleSystemState& state = system.GetState();
        // The state keeps its bounds in the simulation space, so for a local system these are
        // local values and for a world system world values. They are taken before the move to
        // serve as the reference.
        const Vector3f center = (state.boundsMin + state.boundsMax) * 0.5f;
        const Vector3f extent = (state.boundsMax - state.boundsMin) * 0.5f;

        // No frame runs after this, so any change in the boxes must come from the renderer working
        // them out when asked.
        transform->SetPosition(moved);
        const AABB world = renderer->GetWorldAABB();
        const AABB local = renderer->GetLocalAABB();
        for (int axis = 0; axis < 3; ++axis)
        {
            // For the local, world-aligned case in y this gives -3 + 2 x centre; for the world
            // system the move drops out and the centre stays where it was.
            const float expectedCenter = (c.movesWithP ? moved[axis] : 0.0f) + c.centerScale[axis] * center[axis];
            EXPECT_NEAR(world.m_Center[axis], expectedCenter, 1e-4f) << c.space << " " << c.alignment << " axis " << axis;
            EXPECT_NEAR(world.m_Extent[axis], c.extentScale[axis] * extent[axis], 1e-4f) << c.space << " " << c.alignment << " axis " << axis;
            const float scale = axis == 1 ? 2.0f : 1.0f;
            // A world box goes into local space by taking off the position and dividing by the
            // scale: in y that is (centre + 3) / 2, and the extent is halved. A local system's box
            // is the stored one, unchanged by the move.
            const float localCenter = c.space == kSimulationSpaceWorld ? (center[axis] - moved[axis]) / scale : center[axis];
            const float localExtent = c.space == kSimulationSpaceWorld ? extent[axis] / scale : extent[axis];
            EXPECT_NEAR(local.m_Center[axis], localCenter, 1e-4f) << c.space << " axis " << axis;
            EXPECT_NEAR(local.m_Extent[axis], localExtent, 1e-4f) << c.space << " axis " << axis;
        }
        EXPECT_EQ(renderer->GetWorldMatrix().GetPosition(), moved);
        // The system is removed before the next case builds another of the same name.
        DestroyGameObject(system.GetGameObject());
    }
}

TEST(ParticleRendererBoxesTest, WithoutASystemTheBoxIsAPointAtThePosition)
{
    // The local box starts out with other values, so the test shows that both outputs are
    // overwritten when there is no system.
    AABB local(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    AABB world;
    ComputeParticleRendererBoxes(nullptr, ParticleSystemRenderer::kAlignView, Vector3f(3.0f, 4.0f, 5.0f), local, world);
    EXPECT_EQ(world.m_Center, Vector3f(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(world.m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(local.m_Center, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(local.m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ParticleSystemUpdateTest, TheRendererTellsItsSystemWhetherItIsRendered)
{
    ParticleSystem& system = *MakeEmitter("fx", 10.0f, 1.0f);
    ParticleSystemRenderer* renderer = system.GetGameObject()->QueryComponent<ParticleSystemRenderer>();
    system.Play();
    Frame();
    // A playing system with an active renderer counts as rendered after its first frame.
    EXPECT_TRUE(system.IsRendered());

    // The renderer passes the change on at once; no frame is run between the call and the check.
    renderer->SetRenderingAllowed(false);
    EXPECT_FALSE(system.IsRendered());
    EXPECT_TRUE(system.HasTransformInterest()) << "a playing system keeps following its emitter";
    // The interest is switched off by hand here, so that its return below can only come from the
    // renderer being allowed again.
    system.SetTransformInterest(false);
    renderer->SetRenderingAllowed(true);
    EXPECT_TRUE(system.IsRendered());
    EXPECT_TRUE(system.HasTransformInterest()) << "rendered again, the playing system follows its transform";

    // Being rendered takes both the permission and an active game object, so giving the permission
    // again on an inactive one changes nothing.
    system.GetGameObject()->Deactivate(kDefaultDeactivate);
    renderer->SetRenderingAllowed(true);
    EXPECT_FALSE(system.IsRendered()) << "allowed, but on an inactive game object";
}

// One call here takes the place of the begin and end phases, so nothing may be pending after it.
// The count must equal that of the two-phase test: 10 frames x 0.02 s x 100 = 20.
TEST_F(ParticleSystemUpdateTest, TheImmediateUpdateRunsBothPhasesAtOnce)
{
    ParticleSystem& immediate = *MakeEmitter("immediate", 100.0f, 1.0f);
    immediate.Play();
    for (int i = 0; i < 10; ++i)
    {
        m_Clock.Advance(0.02);
        m_Time->Update();
        ParticleSystem::UpdateAllImmediate();
        EXPECT_FALSE(immediate.IsUpdatePending()) << "nothing is left running, frame " << i;
    }
    EXPECT_NEAR(immediate.GetParticleCount(), 20, 1) << "100 a second for 0.2 s";
}

TEST_F(ParticleSystemUpdateTest, ANonLoopingSystemStopsEmittingAtItsDurationAndLeavesWhenEmpty)
{
    ParticleSystem& system = *MakeEmitter("fx", 50.0f, 0.5f);
    // Without looping, emission ends at 2 s, which is 100 frames; the last particles then live
    // another 0.5 s, which is 25 frames. Only after that does the system leave the list and count
    // as stopped.
    system.GetReadOnlyState().looping = false;
    system.GetReadOnlyState().SetDuration(2.0f);
    // This value matches none of the known stop actions. When the system stops, that must produce
    // a single message and leave the game object active.
    system.GetReadOnlyState().stopAction = 7;
    system.Play();
    const ParticleSystemState& state = system.GetState();
    int frame = 0;
    // The frame cap ends the loop if the system never stops emitting; the check after it then
    // fails instead of the test hanging.
    while (!state.stoppedEmitting && frame < 200)
    {
        Frame();
        ++frame;
    }
    EXPECT_NEAR(frame, 100, 1) << "2 s of 0.02 s frames";
    EXPECT_GT(system.GetParticleCount(), 0);
    EXPECT_GE(system.GetActiveIndex(), 0) << "listed while its particles live";
    EXPECT_EQ(state.playState, kParticleSystemPlaying);

    // The capture is opened only after emission has ended, so the count of records covers just the
    // time in which the system runs empty and stops.
    LogCapture log;
    int left = -1;
    for (int more = 0; more < 100 && left < 0; ++more)
    {
        // Read before the frame, this shows that the system leaves the list in the same frame in
        // which its last particle dies, and does not stay on for an empty one.
        const bool hadParticles = system.GetParticleCount() > 0;
        Frame();
        if (system.GetActiveIndex() < 0)
        {
            left = more;
            EXPECT_TRUE(hadParticles || more == 0);
        }
    }
    ASSERT_GE(left, 0);
    EXPECT_NEAR(left, 25, 2) << "the last particles live half a second";
    EXPECT_EQ(state.playState, kParticleSystemStopped);
    EXPECT_EQ(system.GetParticleCount(), 0);
    EXPECT_TRUE(log.Contains("Unexpected ParticleSystemStopAction"));
    EXPECT_EQ(log.Records().size(), 1u) << "an unknown stop action only logs";
    EXPECT_TRUE(system.GetGameObject()->IsActive());
}

TEST_F(ParticleSystemUpdateTest, AFrameWithoutTimeWaitsForTheJobButFinishesNothing)
{
    ParticleSystem& system = *MakeEmitter("fx", 100.0f, 1.0f);
    system.Play();
    Frame();
    ParticleSystemRenderer* renderer = system.GetGameObject()->QueryComponent<ParticleSystemRenderer>();
    ASSERT_TRUE(renderer->HasUpdatedParticles());
    // The first frame has set the renderer's mark. It is cleared here so that a mark found later
    // could only come from the second update.
    renderer->OnSystemNoLongerUpdated();
    // This is a copy, taken before the transform moves, so it can be compared with the state
    // afterwards.
    const Vector3f before = system.GetState().transform.previousEmitterPosition;
    TransformOf(system.GetGameObject())->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));

    // A time scale of 0 makes the next frame 0 s long, although the clock and the time manager
    // still run.
    m_Time->SetTimeScale(0.0f);
    m_Time->Update();
    ASSERT_EQ(m_Time->GetDeltaTime(), 0.0f);
    ParticleSystem::BeginUpdateAll();
    EXPECT_TRUE(system.IsUpdatePending());
    // This waits for the one system's job without running the end phase for the whole list. With
    // no time passed, the steps that follow a finished job are left out.
    ParticleSystem::CompletePendingUpdate(&system, false);
    EXPECT_FALSE(system.IsUpdatePending());
    EXPECT_FALSE(renderer->HasUpdatedParticles()) << "no renderer notice without time";
    EXPECT_EQ(system.GetState().transform.previousEmitterPosition, before) << "the update was not finished";
}

TEST_F(ParticleSystemUpdateTest, APausedRingBufferKeepsItsParticlesAndReplacesTheOldestInRingOrder)
{
    ParticleSystem& system = *MakeEmitter("fx", 0.0f, 0.1f);
    system.GetModules().emission.enabled = false;
    // With a limit of 3, the ring is full from the start and each later particle has to take the
    // place of an older one.
    system.SetMaxNumParticles(3);
    system.GetReadOnlyState().ringBufferMode = 1;
    system.Play();
    system.Emit(3);
    // Twenty frames are 0.4 s, four times the lifetime of 0.1 s, so without the ring mode all
    // three would long have died.
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_EQ(system.GetParticleCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(system.GetParticles().lifetimePercentage[i], 99.99999f) << "never dies of age";

    // The two new particles of a frame take slots 0 and 1 in turn.
    system.GetModules().emission.enabled = true;
    // 100 a second over 0.02 s is two new particles, one fewer than the ring holds, so one old
    // particle must be left.
    system.GetModules().emission.GetData().rateOverTime.Reset(kMMCScalar, 100.0f);
    Frame();
    ASSERT_EQ(system.GetParticleCount(), 3);
    const ParticleSystemParticles& particles = system.GetParticles();
    // A particle born in this frame is at most 0.02 s old, a fifth of its 0.1 s life, while the
    // old ones stand just short of 100.
    EXPECT_LT(particles.lifetimePercentage[0], 99.0f);
    EXPECT_LT(particles.lifetimePercentage[1], 99.0f);
    EXPECT_EQ(particles.lifetimePercentage[2], 99.99999f) << "the third oldest is still there";
    // Slots 0 and 1 were just refilled, so the index stands at 2, the slot of the oldest particle
    // and the next to be replaced.
    EXPECT_EQ(system.GetState().ringIndex, 2);
}

TEST_F(ParticleSystemUpdateTest, ALoopingRingBufferReturnsItsParticlesToTheStartOfTheLoop)
{
    ParticleSystem& system = *MakeEmitter("fx", 0.0f, 1.0f);
    system.GetModules().emission.enabled = false;
    // One particle is enough: its percentage can be followed from frame to frame without having to
    // tell particles apart.
    system.SetMaxNumParticles(1);
    system.GetReadOnlyState().ringBufferMode = 2;
    system.GetReadOnlyState().ringBufferLoopRange = Vector2f(0.2f, 0.8f);
    // Emit alone puts the system on the active list, so the frames below update it although Play
    // was not called.
    system.Emit(1);
    float highest = 0.0f;
    bool wrapped = false;
    float previous = 0.0f;
    for (int i = 0; i < 60; ++i)
    {
        Frame();
        ASSERT_EQ(system.GetParticleCount(), 1) << "frame " << i;
        const float p = system.GetParticles().lifetimePercentage[0];
        highest = std::max(highest, p);
        // The percentage grows in each frame except when it passes the end of the loop range, so a
        // fall marks the jump back.
        if (p < previous)
        {
            wrapped = true;
            // A frame is 2 % of the 1 s life, and the jump takes off the width of the range, 80 -
            // 20 = 60. From 78 the next value would be 80, which becomes 20. Any surplus over the
            // end is carried into the new round.
            EXPECT_NEAR(previous + 2.0f - 60.0f, p, 1e-3f) << "80 % goes back to 20 %";
        }
        previous = p;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_LT(highest, 80.0f);
}

TEST_F(ParticleSystemUpdateTest, EmptyBoundsSitAtTheEmitterInWorldSpaceAndAtTheOriginInLocal)
{
    struct Case
    {
        int32_t space;
        Vector3f centre;
    };
    const Case cases[] = {
        {kSimulationSpaceWorld, Vector3f(4.0f, 5.0f, 6.0f)},
        {kSimulationSpaceLocal, Vector3f(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = *MakeEmitter("fx", 0.0f, 1.0f);
        system.GetModules().emission.enabled = false;
        // Noise keeps the local system out of closed form, so its bounds come from its (absent) particles.
        system.GetModules().noise.enabled = true;
        system.GetReadOnlyState().moveWithTransform = c.space;
        TransformOf(system.GetGameObject())->SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
        system.Play();
        // The frame is needed for the bounds to be computed; with emission off there is still no
        // particle when it ends.
        Frame();
        const ParticleSystemState& state = system.GetState();
        for (int axis = 0; axis < 3; ++axis)
        {
            // The box is given a tiny size so that its minimum stays below its maximum. At
            // coordinates of 4 to 6 neighbouring floats are about 5e-7 apart, so a half width of
            // 1e-5 is not lost in rounding.
            EXPECT_FLOAT_EQ(state.boundsMin[axis], c.centre[axis] - 0.00001f) << c.space;
            EXPECT_FLOAT_EQ(state.boundsMax[axis], c.centre[axis] + 0.00001f) << c.space;
        }
    }
}

TEST_F(ParticleSystemUpdateTest, ClosedFormBoundsCoverTheWholeLifeWithoutParticles)
{
    // Lifetime 2 and speed 3 on the emission axis: particles travel up to 6 along +z.
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing and so
        // convert to one.
        void (*setUp)(ParticleSystemModuleSet&);
        Vector3f low, high;
    };
    // A life of 2 s fixes the numbers. The sphere adds its radius to the travel: 2 + 3 x 2 = 8
    // each way. A velocity of -3 reaches -6, a force of 2 reaches 0.5 x 2 x 2 x 2 = 4, and gravity
    // falls 0.5 x 9.81 x 4 = 19.62. The other end stays at 0, where the particles start.
    const Case cases[] = {
        {"travel along the emission axis", [](ParticleSystemModuleSet&) {}, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 6.0f)},
        {"sphere of radius 2",
         [](ParticleSystemModuleSet& m) {
             m.shape.enabled = true;
             m.shape.type = kShapeSphere;
             m.shape.radius.value = 2.0f;
         },
         Vector3f(-8.0f, -8.0f, -8.0f), Vector3f(8.0f, 8.0f, 8.0f)},
        {"velocity -3 on x",
         [](ParticleSystemModuleSet& m) {
             m.velocity.enabled = true;
             m.velocity.x.Reset(kMMCScalar, -3.0f);
         },
         Vector3f(-6.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 6.0f)},
        {"force 2 on x",
         [](ParticleSystemModuleSet& m) {
             m.force.enabled = true;
             m.force.x.Reset(kMMCScalar, 2.0f);
         },
         Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 0.0f, 6.0f)},
        {"gravity modifier 1",
         [](ParticleSystemModuleSet& m) { m.initial.gravityModifier.Reset(kMMCScalar, 1.0f); },
         Vector3f(0.0f, -9.81f * 2.0f, 0.0f), Vector3f(0.0f, 0.0f, 6.0f)},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = *MakeEmitter("fx", 0.0f, 2.0f);
        ParticleSystemModuleSet& modules = system.GetModules();
        // No particle is ever emitted, so the bounds can only come from the module settings.
        modules.emission.enabled = false;
        modules.shape.enabled = false;
        modules.initial.startSpeed.Reset(kMMCScalar, 3.0f);
        // The bounds normally include a margin for the particles' size; a size of 0 takes it out
        // and leaves the travel alone.
        modules.initial.startSize.Reset(kMMCScalar, 0.0f);
        modules.initial.gravityModifier.Reset(kMMCScalar, 0.0f);
        // The case's settings come after the common ones, so that a case can override them, as the
        // gravity one does.
        c.setUp(modules);
        system.Play();
        Frame();
        const ParticleSystemState& state = system.GetState();
        // Both conditions matter: the system must be one that can be computed in closed form and
        // must not have been taken out of that state.
        ASSERT_TRUE(state.procedural && !state.proceduralInvalid) << c.name;
        EXPECT_EQ(system.GetParticleCount(), 0u) << c.name;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(state.boundsMin[axis], c.low[axis], 1e-4f) << c.name << " axis " << axis;
            EXPECT_NEAR(state.boundsMax[axis], c.high[axis], 1e-4f) << c.name << " axis " << axis;
        }
    }
}

TEST_F(ParticleSystemUpdateTest, AWorldSpaceEmitterScaledThreeTimesGrowsTheSizeMarginThreeTimes)
{
    float margins[2];
    const float yScales[2] = {1.0f, 3.0f};
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& system = *MakeEmitter("fx", 0.0f, 1.0f);
        system.GetModules().emission.enabled = false;
        // At rest the particle does not add travel to the box, and without gravity it stays where
        // it was emitted.
        system.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        system.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        TransformOf(system.GetGameObject())->SetLocalScale(Vector3f(1.0f, yScales[k], 1.0f));
        system.Play();
        Frame();
        system.Emit(1);
        Frame();
        const ParticleSystemState& state = system.GetState();
        // With one particle that does not move, half the width of the box is the margin for its
        // size alone.
        margins[k] = (state.boundsMax.x - state.boundsMin.x) * 0.5f;
    }
    // The scale is applied in y but the margin is measured in x, so the growth shows that the
    // largest axis scale is taken for all axes.
    EXPECT_NEAR(margins[0], 0.71f, 1e-5f) << "a start size of 1";
    EXPECT_NEAR(margins[1], 3.0f * margins[0], 1e-5f);
}

TEST_F(ParticleSystemUpdateTest, AStopThatDeactivatesASystemStillListedHandlesEverySystemOnce)
{
    // The first system's stop deactivates the game object above the second, which would
    // take the second off the list while it is walked.
    ParticleSystem& first = *MakeEmitter("first", 0.0f, 1.0f);
    ParticleSystem& second = *MakeEmitter("second", 0.0f, 1.0f, TransformOf(first.GetGameObject()));
    ParticleSystem& third = *MakeEmitter("third", 0.0f, 1.0f);
    for (ParticleSystem* system : {&first, &second, &third})
    {
        // Each of the three gets the disabling stop action, but only the first has another listed
        // system below its game object.
        system->GetReadOnlyState().stopAction = kStopActionDisable;
        system->Emit(1);
    }
    // The first system must be at the head of the list, so that its stop happens while the other
    // two are still to be visited.
    ASSERT_EQ(first.GetActiveIndex(), 0);
    // Taking the particles away leaves three listed systems that do not emit and have nothing
    // alive, so the next end phase has to stop them all.
    for (ParticleSystem* system : {&first, &second, &third})
        system->GetParticles().Resize(0);
    // No begin phase has run, so there is nothing to wait for; the end phase alone removes the
    // finished systems and applies their stop actions.
    ParticleSystem::EndUpdateAll();
    for (ParticleSystem* system : {&first, &second, &third})
    {
        EXPECT_EQ(system->GetActiveIndex(), -1) << system->GetName();
        EXPECT_FALSE(system->GetGameObject()->IsActive()) << system->GetName() << " applied its own stop action";
    }
    EXPECT_TRUE(GetParticleSystemManager()->GetActive().empty());
}

TEST_F(ParticleSystemUpdateTest, ASubEmitterIsDrivenByItsParentAndPlaysForIt)
{
    ParticleSystem& parent = *MakeEmitter("parent", 50.0f, 1.0f);
    ParticleSystem& sub = *MakeEmitter("sub", 50.0f, 1.0f, TransformOf(parent.GetGameObject()));
    AddSubEmitter(parent, sub, SubEmitterEntry::kDeath);
    // Two sub-emitters naming each other make a loop the job tree does not follow.
    ParticleSystem& subSub = *MakeEmitter("subSub", 50.0f, 1.0f, TransformOf(sub.GetGameObject()));
    // Links two systems with the default event type. The name is only a helper for this test and
    // leaves the parent's other entries in place.
    auto name = [](ParticleSystem& from, ParticleSystem& to) {
        from.GetModules().sub.enabled = true;
        SubEmitterEntry link;
        link.emitter = PPtr<ParticleSystem>(&to);
        from.GetModules().sub.subEmitters.push_back(link);
    };
    name(sub, subSub);
    // This closes the loop between the two. The following begin phase must come back, and both
    // must still be listed as sub-emitters.
    name(subSub, sub);

    parent.Play();
    m_Clock.Advance(0.02);
    m_Time->Update();
    // Only the begin phase is run here, since the sub-emitters have no particles and would be off
    // the list again after the end phase.
    ParticleSystem::BeginUpdateAll();
    const ParticleSystemState& state = sub.GetState();
    EXPECT_TRUE(state.isSubEmitter);
    EXPECT_EQ(state.playState, kParticleSystemPlaying);
    // The sub-emitter has a rate of 50 of its own, yet it counts as no longer emitting: particles
    // come into it only through its parent's events.
    EXPECT_TRUE(state.stoppedEmitting) << "it emits only when its parent makes it";
    EXPECT_GE(sub.GetActiveIndex(), 0);
    EXPECT_GE(subSub.GetActiveIndex(), 0);
    EXPECT_TRUE(subSub.GetState().isSubEmitter);

    // Without particles of their own they leave the list at the end of the frame, and
    // join it again when their parent next updates.
    ParticleSystem::EndUpdateAll();
    EXPECT_GT(parent.GetParticleCount(), 0);
    EXPECT_GE(parent.GetActiveIndex(), 0);
    // The parent's particles live 1 s, so none died in this first frame and the death sub-emitter
    // stayed empty.
    EXPECT_EQ(sub.GetActiveIndex(), -1);
    EXPECT_EQ(state.playState, kParticleSystemStopped);
    Frame();
    // The stop time is that of the present frame, which shows that the sub-emitter was started
    // again and left again within it, and did not merely stay stopped from the frame before.
    EXPECT_EQ(sub.GetState().stopTime, m_Time->GetCurTime()) << "played for its parent again";
}

namespace
{
// The same frames on the job system with a given number of workers (0: no job system).
class ParticleSystemJobUpdateTest : public ParticleSystemUpdateTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        // The worker count has to be set before the job system starts, and the system has to run
        // before the base set-up and the first update.
        if (GetParam() > 0)
        {
            SetJobWorkerCountOverride(GetParam());
            InitJobSystem();
        }
        ParticleSystemUpdateTest::SetUp();
    }
    void TearDown() override
    {
        // The scene goes first while the workers still run, so that work it may still have to wait
        // for can finish.
        ParticleSystemUpdateTest::TearDown();
        if (GetParam() > 0)
        {
            // The override is put back last, after the system it sized is gone, so that it does
            // not carry over to later tests.
            ShutdownJobSystem();
            CleanupJobSystem();
            SetJobWorkerCountOverride(-1);
        }
    }
};
} // namespace

TEST_P(ParticleSystemJobUpdateTest, SystemsOnWorkersMatchTheSameFramesRunInPlace)
{
    // Twelve systems, some with a sub-emitter, moved between frames: the same seeds give
    // the same particles however the jobs fall on the workers.
    auto run = [&]() {
        // Builds the scene, runs 30 frames and returns everything as one flat list of numbers, so
        // two runs can be compared with a single equality.
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 12; ++i)
        {
            ParticleSystem* system = MakeEmitter("fx", 40.0f + 10.0f * float(i), 0.3f);
            system->GetReadOnlyState().moveWithTransform = i % 2 == 0 ? kSimulationSpaceWorld : kSimulationSpaceLocal;
            // Each system gets a seed of its own, the same in both runs, so any difference in the
            // results has to come from the order of the work.
            system->GetReadOnlyState().randomSeed = 100 + i;
            system->GetModules().initial.gravityModifier.Reset(kMMCScalar, 0.5f);
            if (i % 3 == 0)
            {
                // Its particles' deaths emit into the sub-emitter from the parent's job.
                ParticleSystem* sub = MakeEmitter("sub", 10.0f, 0.2f, TransformOf(system->GetGameObject()));
                sub->GetModules().emission.GetData().burstCount = 1;
                sub->GetModules().emission.GetData().bursts[0].countCurve.Reset(kMMCScalar, 2.0f);
                AddSubEmitter(*system, *sub, SubEmitterEntry::kDeath);
            }
            system->Play();
            systems.push_back(system);
        }
        std::vector<float> result;
        for (int frame = 0; frame < 30; ++frame)
        {
            // System i moves by 0.1 x i units each frame. The first stands still, the others move
            // at different speeds, which sets world and local systems apart.
            for (size_t i = 0; i < systems.size(); ++i)
                TransformOf(systems[i]->GetGameObject())->SetPosition(Vector3f(float(frame) * 0.1f * float(i), 0.0f, 0.0f));
            Frame();
        }
        // This makes sure that deaths really fed the sub-emitters during the run; otherwise the
        // comparison would not cover emission into another system.
        int subParticles = 0;
        for (ParticleSystem* system : systems)
            if (!system->GetModules().sub.subEmitters.empty())
                subParticles += system->GetModules().sub.subEmitters[0].emitter->GetParticleCount();
        EXPECT_GT(subParticles, 0);
        for (ParticleSystem* system : systems)
        {
            // The particle count goes in before the positions, so a differing count shifts the
            // whole list. The sum of y and x carries both the fall and the sideways movement in
            // one number.
            result.push_back(float(system->GetParticleCount()));
            for (size_t p = 0; p < system->GetParticles().GetCount(); ++p)
                result.push_back(system->GetParticles().position[1][p] + system->GetParticles().position[0][p]);
            // The scene is emptied, children included, so the second run starts from the same
            // state as the first. The values were copied out before.
            DestroyObjectImmediate(system->GetGameObject());
        }
        return result;
    };
    const std::vector<float> first = run();
    // Twelve entries are the counts alone; more than that means that there were particle positions
    // to compare.
    ASSERT_GT(first.size(), 12u);
    // Both runs use the worker count of the test parameter and are compared exactly, without a
    // tolerance, so not even a different order of additions would pass.
    EXPECT_EQ(first, run());
    EXPECT_EQ(JobSystemExists(), GetParam() > 0);
}

TEST_P(ParticleSystemJobUpdateTest, SyncAllWaitsForEveryHandedFenceAndForgetsThem)
{
    if (!JobSystemExists())
        GTEST_SKIP() << "no jobs without the job system";
    ParticleSystemManager& manager = *GetParticleSystemManager();
    // The counter is atomic because the jobs may run on different workers. It lives on the test's
    // stack, so all the jobs have to be done before the test returns.
    std::atomic<int> ran{0};
    const JobFunc count = [](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); };
    // The second round shows that the manager can take new fences after a wait. The counter runs
    // on, so 3 and then 6 are expected.
    for (int round = 1; round <= 2; ++round)
    {
        for (int i = 0; i < 3; ++i)
        {
            JobFence fence;
            ScheduleJob(fence, count, &ran);
            // The fence is a local of the loop body; the manager must hold what it needs of it to
            // wait after the local is gone.
            manager.PushPendingFence(fence);
        }
        manager.SyncAllFences();
        // Reading the counter at once is sound only because the call has waited for each of the
        // three jobs.
        EXPECT_EQ(ran.load(), 3 * round) << "round " << round;
        manager.SyncAllFences(); // nothing left to wait for
    }
}

// The 0 runs the whole suite without a job system, 1 with a single worker, and 8 with more threads
// than most steps need, so that systems really overlap.
INSTANTIATE_TEST_SUITE_P(Workers, ParticleSystemJobUpdateTest, ::testing::Values(0, 1, 8));

TEST_F(ParticleSystemUpdateTest, APrewarmedLoopingSystemStartsAsIfItHadBeenRunning)
{
    ParticleSystem& system = *MakeEmitter("fx", 50.0f, 1.0f);
    system.GetReadOnlyState().prewarm = true;
    system.GetReadOnlyState().looping = true;
    // No frame is run after this. The particles must be there when Play returns, as it simulates
    // the earlier cycle on the spot: 50 a second for a life of 1 s gives 50.
    system.Play();
    EXPECT_NEAR(system.GetParticleCount(), 50, 3) << "a lifetime's worth of particles at once";
    const ParticleSystemState& state = system.GetState();
    EXPECT_EQ(state.playState, kParticleSystemPlaying);
    EXPECT_GE(system.GetActiveIndex(), 0);
    EXPECT_FALSE(state.stoppedEmitting);
    float oldest = 0.0f;
    for (size_t i = 0; i < system.GetParticles().GetCount(); ++i)
        oldest = std::max(oldest, system.GetParticles().lifetimePercentage[i]);
    // The count alone could also come from particles emitted all at once. An old one near the end
    // of its life shows that they were born over the whole second before.
    EXPECT_GT(oldest, 90.0f);

    // Without prewarm nothing is there yet.
    ParticleSystem& cold = *MakeEmitter("cold", 50.0f, 1.0f);
    cold.Play();
    EXPECT_EQ(cold.GetParticleCount(), 0);
}

TEST_F(ParticleSystemUpdateTest, TheStartDelayComesFromTheSeedAndRepeatsWithAFixedSeed)
{
    ParticleSystem& system = *MakeEmitter("fx", 50.0f, 1.0f);
    MinMaxCurve& delay = system.GetReadOnlyState().startDelay;
    // Between two constants each draw is random, here from 0 to 10 s, so an equal delay after a
    // restart is down to the seed.
    delay.Reset(kMMCTwoConstants, 10.0f);
    delay.SetMinScalar(0.0f);
    system.GetReadOnlyState().randomSeed = 77;
    std::vector<float> delays;
    for (int restart = 0; restart < 3; ++restart)
    {
        // The delay is drawn when the system starts from a stopped and empty state, which the
        // clearing stop below brings about for each round.
        system.Play();
        delays.push_back(system.GetState().startDelayRemaining);
        system.Stop(kStopEmittingAndClear);
    }
    EXPECT_GT(delays[0], 0.0f);
    EXPECT_LT(delays[0], 10.0f);
    // Exact equality is intended: the same seed must give the same draw, not a similar one.
    EXPECT_EQ(delays[1], delays[0]);
    EXPECT_EQ(delays[2], delays[0]);
    system.GetReadOnlyState().randomSeed = 78;
    system.Play();
    EXPECT_NE(system.GetState().startDelayRemaining, delays[0]) << "another seed, another delay";
}

TEST_F(ParticleSystemUpdateTest, SimulatingANonLoopingSystemPastItsLastParticleLeavesItStoppedAndEmpty)
{
    struct Case
    {
        float t;
        bool alive;
    };
    // Duration 2 s, lifetime 1 s: nothing lives after 3 s.
    const Case cases[] = {{1.5f, true}, {3.5f, false}};
    for (const Case& c : cases)
    {
        ParticleSystem& system = *MakeEmitter("fx", 50.0f, 1.0f);
        system.GetReadOnlyState().looping = false;
        system.GetReadOnlyState().SetDuration(2.0f);
        // The restart flag begins from time 0, and the call runs the whole time at once. At 1.5 s
        // emission is still going on and the system stays paused with its particles; at 3.5 s the
        // last particle, born at 2 s, is gone.
        system.Simulate(ParticleSystem::kSimulateFixedStep | ParticleSystem::kSimulateRestart, c.t);
        const ParticleSystemState& state = system.GetState();
        if (c.alive)
        {
            EXPECT_GT(system.GetParticleCount(), 0) << c.t;
            EXPECT_EQ(state.playState, kParticleSystemPaused) << c.t;
            // The time is allowed to be off by about one fixed step, as the simulation advances in
            // whole steps.
            EXPECT_NEAR(state.currentTime, c.t, 0.03f);
        }
        else
        {
            EXPECT_EQ(system.GetParticleCount(), 0) << c.t;
            EXPECT_EQ(state.playState, kParticleSystemStopped) << c.t;
            EXPECT_TRUE(state.stoppedEmitting);
            // The empty system is stopped but still listed until the next end phase walks the
            // list. The paused one is not listed in the first place.
            ParticleSystem::EndUpdateAll();
        }
        EXPECT_EQ(system.GetActiveIndex(), -1) << c.t << ": paused, or gone at the end of the frame";
    }
}

TEST_F(ParticleSystemUpdateTest, APrewarmTooLongForFloatStepsFailsWithThePrecisionError)
{
    // Prewarming has to cover a life of 1e8 s. Floats of that size lie 8 apart, so taking off a
    // step of 0.02 s would leave the remaining time unchanged and the loop would never end.
    ParticleSystem& system = *MakeEmitter("fx", 1.0f, 1.0e8f);
    system.GetReadOnlyState().prewarm = true;
    LogCapture log;
    system.Play();
    EXPECT_TRUE(log.Contains("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value."));
    ASSERT_FALSE(log.Records().empty());
    // The message names the system, so the user can find which one has the bad setting.
    EXPECT_EQ(log.Records().front().instanceID, system.GetInstanceID());
    EXPECT_EQ(system.GetParticleCount(), 0);
}

TEST_F(ParticleSystemUpdateTest, CullingFollowsTheCullingMode)
{
    struct Case
    {
        int32_t mode;
        bool procedural;
        bool culled;
        bool caughtUp;
    };
    // The automatic mode is culled only when the system can be computed in closed form. The
    // pausing modes are culled even without that; they differ in whether the lost time is made up
    // for on return.
    const Case cases[] = {
        {kCullingAlwaysSimulate, true, false, false},
        {kCullingAutomatic, false, false, false},
        {kCullingAutomatic, true, true, false},
        {kCullingPauseAndCatchup, false, true, true},
        {kCullingPause, false, true, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = *MakeEmitter("fx", 20.0f, 1.0f);
        system.GetReadOnlyState().cullingMode = c.mode;
        // The cycle is far longer than the half second simulated, so the current time does not
        // wrap round and can be compared directly.
        system.GetReadOnlyState().SetDuration(10.0f);
        // Noise takes the system out of closed form, which is what the column of the table asks
        // for.
        if (!c.procedural)
            system.GetModules().noise.enabled = true;
        ParticleSystemRenderer* renderer = system.GetGameObject()->QueryComponent<ParticleSystemRenderer>();
        renderer->SetSceneHandle(0);
        system.Play();
        Frame();
        const float before = system.GetState().currentTime;
        system.EnterCullingCheck();
        EXPECT_EQ(system.GetState().culled, c.culled) << c.mode;
        // A culled system is also off the active list, so the frames that follow cost it nothing.
        EXPECT_EQ(system.GetActiveIndex() < 0, c.culled) << c.mode;
        // These 25 frames advance the time by 0.5 s through the capture rate alone. A culled
        // system must sit through them untouched, while an unculled one runs as usual.
        for (int i = 0; i < 25; ++i)
        {
            m_Time->Update();
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
        }
        const float culledFor = 25 * 0.02f;
        system.LeaveCulling();
        EXPECT_FALSE(system.GetState().culled);
        EXPECT_GE(system.GetActiveIndex(), 0) << c.mode;
        // A system that was never culled and one that catches up both end 0.5 s later; one that
        // just paused goes on from where it stood.
        const float expected = !c.culled ? before + culledFor : c.caughtUp ? before + culledFor : before;
        // The tolerance is a little more than one frame, so an update more or less at either end
        // does not matter.
        EXPECT_NEAR(system.GetState().currentTime, expected, 0.021f) << c.mode;
        renderer->SetSceneHandle(-1);
    }
}

TEST_F(ParticleSystemUpdateTest, ASubEmitterOutsideItsSpawnerIsReportedOnceAndTheUpdateGoesOn)
{
    ParticleSystem& parent = *MakeEmitter("parent", 50.0f, 1.0f);
    // The second system is made without a parent transform, so it lies outside the hierarchy of
    // the one that names it.
    ParticleSystem& stray = *MakeEmitter("stray", 50.0f, 1.0f);
    parent.GetModules().sub.enabled = true;
    SubEmitterEntry entry;
    entry.emitter = PPtr<ParticleSystem>(&stray);
    // The flag asks the update to look at where the sub-emitter sits. It is cleared with the first
    // report, which keeps the message from coming back in each frame.
    entry.needsParenting = true;
    parent.GetModules().sub.subEmitters.push_back(entry);
    parent.Play();
    LogCapture log;
    Frame();
    EXPECT_EQ(log.Count("Sub-emitters must be children of the system that spawns them"), 1);
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records().front().instanceID, parent.GetInstanceID());
    EXPECT_FALSE(parent.GetModules().sub.subEmitters[0].needsParenting);
    EXPECT_GT(parent.GetParticleCount(), 0) << "the update went on";
    Frame();
    EXPECT_EQ(log.Count("Sub-emitters must be children of the system that spawns them"), 1);
}

TEST_F(ParticleSystemUpdateTest, ADyingParticleEmitsItsDeathSubEmittersFirstBurstWhereItDied)
{
    struct Case
    {
        float probability;
        int32_t inheritFlags;
        int expected;
    };
    // Two particles die and each sets off a burst of 3, so 6 are expected whether or not the
    // colour is inherited; with a probability of 0 neither death fires.
    const Case cases[] = {{1.0f, 1, 6}, {1.0f, 0, 6}, {0.0f, 1, 0}};
    for (const Case& c : cases)
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 0.1f);
        parent.GetModules().emission.enabled = false;
        // Parent and child particles both stand still, so the child's particles can be checked
        // against the exact place of death.
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        parent.GetModules().initial.startColor.maxColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        TransformOf(parent.GetGameObject())->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        // Without its shape the child starts its particles at the point itself.
        child.GetModules().shape.enabled = false;
        SetBurst(child, 3.0f);
        SubEmitterEntry& entry = AddSubEmitter(parent, child, SubEmitterEntry::kDeath);
        entry.emitProbability = c.probability;
        // The flags say what a child particle takes from the one that spawned it; the bits used in
        // this and the next tests are 1 for colour, 2 for size, 4 for rotation, 8 for lifetime and
        // 16 for time.
        entry.properties = c.inheritFlags;

        parent.Play();
        Frame();
        parent.Emit(2);
        // Ten frames are 0.2 s, twice the parent's lifetime, so both deaths are past. The child's
        // particles live 5 s and are all still there to count.
        for (int i = 0; i < 10; ++i)
            Frame();
        EXPECT_EQ(parent.GetParticleCount(), 0) << c.probability;
        ASSERT_EQ(child.GetParticleCount(), c.expected) << c.probability << " " << c.inheritFlags;
        const ParticleSystemParticles& particles = child.GetParticles();
        for (int i = 0; i < c.expected; ++i)
        {
            EXPECT_NEAR(particles.position[0][i], 1.0f, 1e-5f);
            EXPECT_NEAR(particles.position[1][i], 2.0f, 1e-5f);
            EXPECT_NEAR(particles.position[2][i], 3.0f, 1e-5f);
            // Colours are packed with red in the lowest byte and alpha in the highest, so opaque
            // red reads 0xFF0000FF. Without inheritance the child keeps its own white.
            EXPECT_EQ(particles.color[i], c.inheritFlags & 1 ? 0xFF0000FFu : 0xFFFFFFFFu) << "bit 0 hands on the colour";
        }
    }
}

TEST_F(ParticleSystemUpdateTest, ADyingParentsInheritedValuesPassThroughTheChildsMainModuleForItsEmissionOnly)
{
    struct Case
    {
        // The last three rows combine the parent's modules with different flags: with 0 nothing of
        // what the modules do may reach the child, and with 3 the tinted colour and the scaled
        // size arrive together.
        int32_t inheritFlags;
        bool parentColorModule;   // tints cyan
        bool parentColorBySpeed;  // clears the alpha
        bool parentSizeModules;   // size over lifetime 0.5, size by speed 3
        uint32_t color;
        float size;
        float rotation;
    };
    // The parent's magenta times the child's yellow is red; a replaced colour would stay
    // magenta. Sizes multiply (3 x 2), rotations add (0.25 + 0.5). The parent hands on the
    // colour and size its own modules give it at its death: magenta tinted cyan is blue,
    // which the child's yellow turns black; a cleared alpha stays cleared; 2 x 0.5 x 3
    // times the child's 3 is 9.
    const Case cases[] = {
        {0, false, false, false, 0xFF00FFFFu, 3.0f, 0.25f},  {1, false, false, false, 0xFF0000FFu, 3.0f, 0.25f},
        {2, false, false, false, 0xFF00FFFFu, 6.0f, 0.25f},  {4, false, false, false, 0xFF00FFFFu, 3.0f, 0.75f},
        {7, false, false, false, 0xFF0000FFu, 6.0f, 0.75f},  {1, true, false, false, 0xFF000000u, 3.0f, 0.25f},
        {1, false, true, false, 0x000000FFu, 3.0f, 0.25f},   {1, true, true, false, 0x00000000u, 3.0f, 0.25f},
        {2, false, false, true, 0xFF00FFFFu, 9.0f, 0.25f},   {0, true, true, true, 0xFF00FFFFu, 3.0f, 0.25f},
        {3, true, false, true, 0xFF000000u, 9.0f, 0.25f},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 0.1f);
        ParticleSystemModuleSet& parentModules = parent.GetModules();
        parentModules.emission.enabled = false;
        parentModules.initial.startSpeed.Reset(kMMCScalar, 0.0f);
        parentModules.initial.startColor.maxColor = ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f);
        parentModules.initial.startSize.Reset(kMMCScalar, 2.0f);
        parentModules.initial.startRotation.Reset(kMMCScalar, 0.5f);
        // The gradients and curves are filled in for each case; the enabled flags alone decide
        // whether they have any effect.
        parentModules.color.enabled = c.parentColorModule;
        parentModules.color.gradient.Reset(kMMGColor);
        parentModules.color.gradient.maxColor = ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f);
        parentModules.colorBySpeed.enabled = c.parentColorBySpeed;
        parentModules.colorBySpeed.gradient.Reset(kMMGColor);
        // White with an alpha of 0 leaves the three colour channels as they are and clears only
        // the alpha.
        parentModules.colorBySpeed.gradient.maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
        parentModules.size.enabled = c.parentSizeModules;
        parentModules.size.curve.Reset(kMMCScalar, 0.5f);
        parentModules.sizeBySpeed.enabled = c.parentSizeModules;
        parentModules.sizeBySpeed.curve.Reset(kMMCScalar, 3.0f);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        child.GetModules().initial.startColor.maxColor = ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f);
        child.GetModules().initial.startSize.Reset(kMMCScalar, 3.0f);
        child.GetModules().initial.startRotation.Reset(kMMCScalar, 0.25f);
        child.GetModules().shape.enabled = false;
        SetBurst(child, 2.0f);
        // The helper returns the stored entry, so the flags go straight into the parent's list.
        AddSubEmitter(parent, child, SubEmitterEntry::kDeath).properties = c.inheritFlags;

        PlayWithOneParticle(parent, 10);
        const ParticleSystemParticles& particles = child.GetParticles();
        ASSERT_EQ(child.GetParticleCount(), 2) << c.inheritFlags;
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(particles.color[i], c.color) << c.inheritFlags << " " << c.parentColorModule << c.parentColorBySpeed;
            EXPECT_FLOAT_EQ(particles.startSize[0][i], c.size) << c.inheritFlags << " " << c.parentSizeModules;
            EXPECT_FLOAT_EQ(particles.rotation[2][i], c.rotation) << c.inheritFlags;
        }
        // The block is neutral again once the emission is over.
        const EmitOverrides& block = child.GetModules().initial.GetEmitOverrides();
        // Neutral means the value that changes nothing: white and 1 for what is multiplied, 0 for
        // what is added, and an infinite time for no time given. Anything left over would also
        // alter particles that the child later emits on its own.
        EXPECT_EQ(block.color, 0xFFFFFFFFu);
        EXPECT_EQ(block.size, Vector3f(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(block.rotation, Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(block.axisOfRotation, Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(block.lifetimeMultiplier, 1.0f);
        EXPECT_TRUE(std::isinf(block.emitTime));
        EXPECT_EQ(block.parentTag, 0u);
    }
}

TEST_F(ParticleSystemUpdateTest, AnInheritedLifetimeIsTheChildsOwnScaledByTheShareOfTheParentsLeft)
{
    // Birth children of a 1 s parent, each with a drawn lifetime of 5 s: inheriting the
    // lifetime, each step's children live 5 s times the share of the parent's life left
    // at that step, the newest the least; without it all live 5 s.
    for (const int32_t inheritFlags : {8, 0})
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 1.0f);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        // The child emits 50 a second during the parent's life, so each frame adds about one
        // particle with the share of that moment. None of them dies within the test, as even the
        // shortest life is about 2.5 s.
        ParticleSystem& child = *MakeEmitter("child", 50.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        child.GetModules().shape.enabled = false;
        AddSubEmitter(parent, child, SubEmitterEntry::kBirth).properties = inheritFlags;

        // After 25 frames the parent is 0.5 s old and half its life is left, so the newest child
        // gets about 2.5 s and the oldest nearly 5 s.
        PlayWithOneParticle(parent, 25);
        ASSERT_EQ(parent.GetParticleCount(), 1);
        const ParticleSystemParticles& particles = child.GetParticles();
        ASSERT_GE(child.GetParticleCount(), 2) << inheritFlags;
        float shortest = INFINITY, longest = 0.0f;
        for (int i = 0; i < child.GetParticleCount(); ++i)
        {
            // The particles store the inverse of their lifetime, so 0.4 stands for a life of 2.5
            // s.
            const float lifetime = 1.0f / particles.inverseStartLifetime[i];
            shortest = std::min(shortest, lifetime);
            longest = std::max(longest, lifetime);
        }
        // Taken from the parent's particle itself rather than from the frame count, so that the
        // expected value follows the age it really has.
        const float left = 1.0f - parent.GetParticles().lifetimePercentage[0] * 0.01f;
        if (inheritFlags == 0)
        {
            EXPECT_FLOAT_EQ(shortest, 5.0f);
            EXPECT_FLOAT_EQ(longest, 5.0f);
            continue;
        }
        EXPECT_LT(left, 0.6f);
        EXPECT_NEAR(shortest, 5.0f * left, 0.1f);
        // The first children are born when about 98 % of the parent's life is left, which gives
        // them close to 4.9 s.
        EXPECT_GT(longest, 4.5f);
        EXPECT_LE(longest, 5.0f);
    }
}

TEST_F(ParticleSystemUpdateTest, AnInheritedTimeIsWhereTheChildsStartCurvesAreRead)
{
    struct Case
    {
        SubEmitterEntry::Type type;
        int32_t inheritFlags;
    };
    // The child's start size is the ramp times 4 over its normalised time; its own time
    // stays near 0 (a 100 s cycle), so only a handed-on time gives it a size. A death
    // hands on 1, a birth the parent's age at each step.
    const Case cases[] = {{SubEmitterEntry::kDeath, 16}, {SubEmitterEntry::kDeath, 0}, {SubEmitterEntry::kBirth, 16},
                          {SubEmitterEntry::kBirth, 0}};
    for (const Case& c : cases)
    {
        const bool birth = c.type == SubEmitterEntry::kBirth;
        // For the death case the parent has to die within the 25 frames, for the birth case it has
        // to live through them, hence the two lifetimes.
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, birth ? 1.0f : 0.1f);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        ParticleSystem& child = *MakeEmitter("child", birth ? 50.0f : 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().SetDuration(100.0f);
        child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        // In curve mode the value is the default ramp from 0 to 1 times this factor, so a start
        // size of 4 x t tells directly at which time t the curve was read.
        child.GetModules().initial.startSize.Reset(kMMCCurve, 4.0f);
        child.GetModules().shape.enabled = false;
        // The death case needs the burst, since the child's rate is 0 there; the birth case emits
        // by its rate as well.
        SetBurst(child, 2.0f);
        AddSubEmitter(parent, child, c.type).properties = c.inheritFlags;

        PlayWithOneParticle(parent, 25);
        const ParticleSystemParticles& particles = child.GetParticles();
        ASSERT_GE(child.GetParticleCount(), 2) << c.type << " " << c.inheritFlags;
        float smallest = particles.startSize[0][0], largest = smallest;
        for (int i = 0; i < child.GetParticleCount(); ++i)
        {
            smallest = std::min(smallest, particles.startSize[0][i]);
            largest = std::max(largest, particles.startSize[0][i]);
        }
        // Without the flag the child's own time counts. Half a second of a 100 s cycle is 0.005,
        // which gives a size of about 0.02.
        if (c.inheritFlags == 0)
            EXPECT_LT(largest, 0.05f) << c.type;
        else if (!birth)
            EXPECT_FLOAT_EQ(smallest, 4.0f) << "a death hands on the end of the parent's life";
        else
        {
            // Each step's children take the parent's age at that step: the newest the age
            // it has now, the oldest that of the first frames.
            ASSERT_EQ(parent.GetParticleCount(), 1);
            const float age = parent.GetParticles().lifetimePercentage[0] * 0.01f;
            // At a parent age of half its life the newest child has a size of about 4 x 0.5 = 2.
            // The oldest was born in the first frames, where 4 x 0.02 = 0.08 is typical.
            EXPECT_NEAR(largest, 4.0f * age, 0.01f);
            EXPECT_LT(smallest, 0.25f);
            EXPECT_GT(age, 0.4f);
        }
    }
}

TEST_F(ParticleSystemUpdateTest, EventSubEmittersCountTheirBurstAtTheParentsNormalizedTime)
{
    // The child's burst counts 100 times the normalized time it is read at, and the child's
    // own time stays near 0 (a 100 s cycle). The parent's particle flies at 1 per second
    // towards a wall at z = 0.75 and touches it with its radius of 0.5 a quarter into its
    // 1 s life; it dies at its end. A manual sub-emitter is listed but never fired.
    struct Case
    {
        SubEmitterEntry::Type type;
        int low, high;
    };
    // The burst count shows the time: the collision comes after 0.75 - 0.5 = 0.25 units at speed
    // 1, so about 25 particles, with some room for the step in which it is noticed. Death reads
    // the curve at 1 and gives exactly 100.
    for (const Case& c : {Case{SubEmitterEntry::kCollision, 24, 28}, Case{SubEmitterEntry::kDeath, 100, 100},
                          Case{SubEmitterEntry::kManual, 0, 0}})
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 1.0f);
        ParticleSystemModuleSet& modules = parent.GetModules();
        modules.emission.enabled = false;
        modules.shape.enabled = false;
        modules.initial.startSpeed.Reset(kMMCScalar, 1.0f);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        GameObject* wall = MakeGameObject("wall");
        TransformOf(wall)->SetPosition(Vector3f(0, 0, 0.75f));
        // Turning by -90 degrees about x takes the transform's up (0, 1, 0) to (0, 0, -1), so the
        // plane faces the emitter at the origin.
        TransformOf(wall)->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.5707964f));
        modules.collision.enabled = true;
        modules.collision.planes[0] = PPtr<Transform>(TransformOf(wall));

        ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().SetDuration(100.0f);
        child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        child.GetModules().shape.enabled = false;
        SetBurst(child, 1.0f);
        // This replaces the constant count that the helper just set, leaving the slot and the
        // burst number as they are.
        child.GetModules().emission.GetData().bursts[0].countCurve.Reset(kMMCCurve, 100.0f);
        AddSubEmitter(parent, child, c.type);

        // Sixty frames are 1.2 s, past the parent's life of 1 s, so both the collision and the
        // death have happened before the count is taken.
        PlayWithOneParticle(parent, 60);
        EXPECT_EQ(parent.GetParticleCount(), 0) << c.type;
        EXPECT_GE(child.GetParticleCount(), c.low) << c.type;
        EXPECT_LE(child.GetParticleCount(), c.high) << c.type;
    }
}

namespace
{
// One particle's start values as the main module's record form gives them at time t.
ScriptParticle StartOneRecord(InitialModule& module, float t)
{
    InitialStartBatch batch;
    // With the same start and end the batch has no length, so the start curves are read at exactly
    // t.
    batch.start = batch.end = t;
    ScriptParticle record;
    module.FillStartValues(batch, false, false, &record, 1);
    return record;
}
} // namespace

TEST(InitialModuleTest, AnInheritedLifetimeMultiplierScalesTheDrawnOneAndTheNeutralBlockChangesNothing)
{
    InitialModule module;
    module.startLifetime.Reset(kMMCScalar, 5.0f);
    module.startColor.maxColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f);
    // The generator moves on with each draw. It is seeded with the same number again before the
    // second record so that both draw the same values.
    module.SeedRandom(7);
    const ScriptParticle plain = StartOneRecord(module, 0.0f);

    EmitOverrides block;
    module.SetEmitOverrides(block);
    module.SeedRandom(7);
    const ScriptParticle neutral = StartOneRecord(module, 0.0f);
    // The start colour is the interesting part: multiplying by a white block must not lose a level
    // in any channel through rounding to bytes.
    EXPECT_EQ(neutral.color, plain.color) << "a channel times 255 stays what it was";
    EXPECT_EQ(neutral.startSize, plain.startSize);
    EXPECT_EQ(neutral.randomSeed, plain.randomSeed);
    EXPECT_EQ(neutral.startLifetime, 5.0f);

    // A quarter of the drawn 5 s is 1.25 s. The lifetime is a constant here, so there is no need
    // to seed again.
    block.lifetimeMultiplier = 0.25f;
    module.SetEmitOverrides(block);
    const ScriptParticle inherited = StartOneRecord(module, 0.0f);
    EXPECT_EQ(inherited.startLifetime, 1.25f);
    // A new particle has its whole life before it, so the remaining time has to be scaled together
    // with the start value.
    EXPECT_EQ(inherited.remainingLifetime, 1.25f);
    // A parent with nothing left scales to the shortest lifetime, never zero.
    block.lifetimeMultiplier = 0.0f;
    module.SetEmitOverrides(block);
    EXPECT_EQ(StartOneRecord(module, 0.0f).startLifetime, InitialModule::kShortestLifetime);
    // The block stays in the module until it is reset; otherwise the multiplier of 0 would apply
    // to the next emission too.
    module.ResetEmitOverrides();
    EXPECT_EQ(module.GetEmitOverrides().lifetimeMultiplier, 1.0f);
}

TEST(InitialModuleTest, AFiniteInheritedEmitTimeReplacesTheTimeTheStartValuesAreReadAt)
{
    struct Case
    {
        float emitTime;
        float normalizedTime;
        float size;
        float lifetime;
    };
    // Size and lifetime are ramps (times 4 and 8) over the normalised time.
    const float none = std::numeric_limits<float>::infinity();
    // The first row has no inherited time, so the batch's own 0.25 counts: 4 x 0.25 = 1 and 8 x
    // 0.25 = 2. In the other rows the inherited time wins, whether it is later or earlier than the
    // batch's; 0.75 gives 3 and 6.
    const Case cases[] = {{none, 0.25f, 1.0f, 2.0f}, {0.75f, 0.25f, 3.0f, 6.0f}, {1.0f, 0.0f, 4.0f, 8.0f}, {0.5f, 1.0f, 2.0f, 4.0f}};
    for (const Case& c : cases)
    {
        InitialModule module;
        module.startSize.Reset(kMMCCurve, 4.0f);
        module.startLifetime.Reset(kMMCCurve, 8.0f);
        EmitOverrides block;
        block.emitTime = c.emitTime;
        // The block is set before the values are filled, as the time has to be swapped before any
        // curve is read.
        module.SetEmitOverrides(block);
        const ScriptParticle record = StartOneRecord(module, c.normalizedTime);
        EXPECT_NEAR(record.startSize.x, c.size, 1e-4f) << c.emitTime << " " << c.normalizedTime;
        EXPECT_NEAR(record.startLifetime, c.lifetime, 1e-4f) << c.emitTime << " " << c.normalizedTime;
    }
}

TEST_F(ParticleSystemUpdateTest, ALocalChildsParticlesTakeTheParentsHeadingInItsSpaceAndScale)
{
    struct Case
    {
        float parentSpeed;
        Vector3f childScale;
        Vector3f expected;
    };
    // The parent heads along world y. The local child undoes its turn and is scaled by its
    // own scale: the heading taken into its space and scaled back is y again, at the
    // child's start speed 1; a parent at rest gives the identity frame, whose third
    // column is z.
    const Case cases[] = {
        {2.0f, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {2.0f, {1.0f, 3.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {2.0f, {2.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {0.0f, {1.0f, 3.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
    };
    const float quarter = 1.57079633f;
    for (const Case& c : cases)
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 0.1f);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().shape.enabled = false;
        // A speed of 0 leaves the dying particle without a heading, which is the last row of the
        // table.
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, c.parentSpeed);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        // Forward (z) turned onto world y.
        TransformOf(parent.GetGameObject())->SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), -quarter));
        ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        // In local space the child's velocities are stored in its own axes, so the expected
        // vectors are in the child's space and not the world's.
        child.GetReadOnlyState().moveWithTransform = kSimulationSpaceLocal;
        child.GetReadOnlyState().scalingMode = 1;
        // The child's turn of +90 degrees cancels the parent's -90, so its axes line up with those
        // of the world and any error in the conversion shows in the result.
        TransformOf(child.GetGameObject())->SetLocalRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), quarter));
        TransformOf(child.GetGameObject())->SetLocalScale(c.childScale);
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 1.0f);
        child.GetModules().shape.enabled = false;
        SetBurst(child, 1.0f);
        parent.GetModules().sub.enabled = true;
        SubEmitterEntry entry;
        entry.emitter = PPtr<ParticleSystem>(&child);
        entry.type = SubEmitterEntry::kDeath;
        entry.emitProbability = 1.0f;
        parent.GetModules().sub.subEmitters.push_back(entry);

        PlayWithOneParticle(parent, 10);
        ASSERT_EQ(child.GetParticleCount(), 1) << c.parentSpeed;
        const ParticleSystemParticles& particles = child.GetParticles();
        // The result has length 1, the child's start speed, for each of the scales: the scale must
        // change neither the direction nor the speed.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(particles.velocity[axis][0], c.expected[axis], 1e-5f)
                << c.parentSpeed << " " << c.childScale.x << " " << c.childScale.y << " axis " << axis;
    }
}

// The z axis is the normalized heading, x is the up vector crossed with z, and y is z crossed with
// x. The up vector moves from y towards z as the heading turns away from the z axis, so the two
// never line up and the cross product does not vanish.
TEST(ParticleSystemSteppingTest, TheEmissionFrameLooksAlongTheHeadingWithABlendedUp)
{
    struct Case
    {
        Vector3f velocity;
        Vector3f x, y, z; // the frame's axes
    };
    const float c = 0.6f, d = 0.8f;
    // In the last row the heading is (0, 0.6, 0.8). Up crossed with it is (0.8 x 0.8 - 0.2 x 0.6,
    // 0, 0) = (0.52, 0, 0), which normalizes to x, and z crossed with x is (0, 0.8, -0.6). A speed
    // of 0.000009 counts as no heading and gives the identity.
    const Case cases[] = {
        {{3.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}}, // up is z
        {{0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, // up is y
        {{0.0f, 0.0f, -2.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},  // no heading
        {{0.0f, 0.0f, 0.000009f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        // Halfway blends: up (0, 0.8, 0.2) is still off the heading.
        {{0.0f, 3.0f * c, 3.0f * d}, {1.0f, 0.0f, 0.0f}, {0.0f, d, -c}, {0.0f, c, d}},
    };
    for (const Case& k : cases)
    {
        const Matrix4x4f m = ParticleSystemStepping::EmissionOrientation(Vector3f(1.0f, 2.0f, 3.0f), k.velocity);
        const Vector3f axes[3] = {k.x, k.y, k.z};
        // The axes are the matrix's columns and their components its rows.
        for (int axis = 0; axis < 3; ++axis)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(m.Get(row, axis), axes[axis][row], 1e-5f) << k.velocity.x << " " << k.velocity.y << " " << k.velocity.z;
        // The position goes into the matrix untouched, whatever the heading, so particles start at
        // the point given.
        EXPECT_EQ(m.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(m.Get(3, 3), 1.0f);
    }
}

TEST_F(ParticleSystemUpdateTest, ASubEmittersShapeIsTurnedToItsParentParticlesHeading)
{
    // A thin box along the child's x: its particles spread along the frame's x axis and
    // all head along its z, the parent particle's heading.
    struct Case
    {
        Quaternionf parentRotation;
        int32_t childSpace;
        Vector3f spread;  // in the child's simulation space
        Vector3f heading; // likewise
    };
    // The quaternion (0, h, 0, h) is a turn of 90 degrees about y, which takes the forward axis z
    // to x. For a heading along x the frame's own x axis is the world's y, hence the expected
    // spread in y.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {Quaternionf(0.0f, h, 0.0f, h), kSimulationSpaceWorld, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), kSimulationSpaceWorld, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        // The child turns with its parent: in its own space the heading is its forward.
        {Quaternionf(0.0f, h, 0.0f, h), kSimulationSpaceLocal, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 0.1f);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().shape.enabled = false;
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, 5.0f);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        TransformOf(parent.GetGameObject())->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        TransformOf(parent.GetGameObject())->SetRotation(c.parentRotation);
        ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        // It sits at its parent's place and turns with it.
        TransformOf(child.GetGameObject())->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
        TransformOf(child.GetGameObject())->SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        child.GetReadOnlyState().moveWithTransform = c.childSpace;
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 1.0f);
        ShapeModule& shape = child.GetModules().shape;
        shape.enabled = true;
        shape.type = kShapeBox;
        // A width of 2 with no height or depth flattens the box to a line, so a spread in any
        // other direction has to be an error in the frame.
        shape.m_Scale = Vector3f(2.0f, 0.0f, 0.0f);
        SetBurst(child, 8.0f);
        AddSubEmitter(parent, child, SubEmitterEntry::kDeath);

        PlayWithOneParticle(parent, 10);
        ASSERT_EQ(parent.GetParticleCount(), 0);
        const ParticleSystemParticles& particles = child.GetParticles();
        ASSERT_EQ(particles.GetCount(), 8u);
        // The extremes start inside out, so the first particle replaces them both.
        Vector3f low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
        for (size_t i = 0; i < particles.GetCount(); ++i)
        {
            const Vector3f v(particles.velocity[0][i], particles.velocity[1][i], particles.velocity[2][i]);
            EXPECT_NEAR(Magnitude(v - c.heading), 0.0f, 1e-4f) << c.childSpace << " " << c.heading.z;
            // Where the particle would be at its emission: the spread alone separates them.
            const float age = (particles.lifetimePercentage[i] / 100.0f) * 5.0f;
            const Vector3f p = Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i]) - v * age;
            for (int axis = 0; axis < 3; ++axis)
            {
                // The spread is collected on each axis of the simulation space, not along the
                // expected direction, so a wrong axis is noticed.
                low[axis] = std::min(low[axis], p[axis]);
                high[axis] = std::max(high[axis], p[axis]);
            }
        }
        const Vector3f extent = high - low;
        EXPECT_GT(Dot(extent, c.spread), 0.5f) << "the box's width lies along the frame's x";
        // Taking the part along the expected axis out of the extent must leave nothing, so the
        // spread is one-dimensional.
        EXPECT_NEAR(Magnitude(extent - c.spread * Dot(extent, c.spread)), 0.0f, 1e-3f) << "and along nothing else";
        // The child hangs below the parent and goes with it.
        DestroyObjectImmediate(parent.GetGameObject());
    }
}

namespace
{
// Counts the particle messages its game object gets and keeps the last argument.
class ParticleMessageListener : public Nuvro::Component
{
public:
    ParticleMessageListener(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // The handlers are registered for this record, so messages reach components of this class
    // alone.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    int collisions = 0;
    int triggers = 0;
    // Points to the game object named in the last collision message. It is not owned and is
    // compared only while that object lives.
    const GameObject* other = nullptr;
};

// The casts hold because the handler is registered for the listener's type with a game object as
// its argument. The system hears about the body that was struck, and the body about the system.
void HearParticleCollision(Object* receiver, int32_t, const void* data)
{
    ParticleMessageListener& listener = *static_cast<ParticleMessageListener*>(receiver);
    ++listener.collisions;
    listener.other = static_cast<const GameObject*>(data);
}

// The trigger message carries no argument, which matches the null argument type in its
// registration; it says that something happened, not with what.
void HearParticleTrigger(Object* receiver, int32_t, const void*)
{
    ++static_cast<ParticleMessageListener*>(receiver)->triggers;
}

// Adds the listener class and its two handlers through the hooks of the base fixture, so that both
// are in place before a test creates a listener.
class ParticleSystemMessageTest : public ParticleSystemUpdateTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ParticleSystemUpdateTest::RegisterMoreTestClasses();
        RegisterObjectClass({&ParticleMessageListener::s_Type, Nuvro::Component::GetTypeStatic(), "ParticleMessageListener", "", "Core",
                             100991, sizeof(ParticleMessageListener), &ProduceObjectOfType<ParticleMessageListener>});
    }
    void RegisterHandlers() override
    {
        MessageDispatchTable& table = GetMessageDispatchTable();
        // The last argument states the type of the data that comes with the message.
        table.RegisterHandler(&ParticleMessageListener::s_Type, GetParticleCollisionMessage(), &HearParticleCollision, GameObject::GetTypeStatic());
        table.RegisterHandler(&ParticleMessageListener::s_Type, GetParticleTriggerMessage(), &HearParticleTrigger, nullptr);
    }
};
} // namespace

TEST_F(ParticleSystemMessageTest, AFinishedUpdateSendsOneCollisionPairPerBodyAndTheTriggerMessage)
{
    ParticleSystem& system = *MakeEmitter("fx", 50.0f, 1.0f);
    ParticleMessageListener* own = Add<ParticleMessageListener>(system.GetGameObject());
    GameObject* wall = MakeGameObject("wall");
    ParticleMessageListener* hit = Add<ParticleMessageListener>(wall);
    GameObject* floor = MakeGameObject("floor");
    ParticleMessageListener* hitToo = Add<ParticleMessageListener>(floor);
    CollisionModule& collision = system.GetModules().collision;
    collision.enabled = true;
    collision.collisionMessages = true;
    system.GetModules().trigger.enabled = true;
    system.Play();
    Frame();
    // The first frame has sent messages of its own; the counters start from 0 so that the second
    // update is measured alone.
    own->collisions = own->triggers = 0;

    m_Clock.Advance(0.02);
    m_Time->Update();
    // The events are added between the two phases, where the collision step of the update would
    // have left them, since the messages are sent from the end phase.
    ParticleSystem::BeginUpdateAll();
    // Three events on three colliders of two bodies, the wall's two colliders on one
    // body, as the collision step leaves them (sorted by body).
    struct Struck
    {
        int32_t collider;
        GameObject* body;
    };
    // Any different instance IDs will do as colliders, so the wall's listener and its transform
    // stand for two of them. Both belong to the same body and come one after the other, so they
    // make a single message pair.
    for (const Struck& struck : {Struck{hit->GetInstanceID(), wall}, Struck{TransformOf(wall)->GetInstanceID(), wall},
                                 Struck{TransformOf(floor)->GetInstanceID(), floor}})
    {
        ParticleCollisionEvent event{};
        event.colliderInstanceID = struck.collider;
        event.bodyInstanceID = TransformOf(struck.body)->GetInstanceID();
        system.GetParticles().collisionEvents.push_back(event);
    }
    // 250 % lies well above the value that marks a dead particle, so the check below shows that it
    // was brought down to it.
    system.GetParticles().lifetimePercentage[0] = 250.0f;
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(own->collisions, 2) << "one per body";
    EXPECT_EQ(hit->collisions, 1);
    EXPECT_EQ(hitToo->collisions, 1);
    // The body learns which system hit it.
    EXPECT_EQ(hit->other, system.GetGameObject());
    EXPECT_EQ(own->triggers, 1);
    EXPECT_EQ(system.GetParticles().lifetimePercentage[0], kParticleDeadPercentage) << "triggers leave percentages at most dead";

    // Without collision messages only the trigger message goes.
    collision.collisionMessages = false;
    m_Clock.Advance(0.02);
    m_Time->Update();
    ParticleSystem::BeginUpdateAll();
    ParticleCollisionEvent event{};
    event.colliderInstanceID = event.bodyInstanceID = TransformOf(wall)->GetInstanceID();
    // The event is there as before, so only the setting can keep the message from being sent.
    system.GetParticles().collisionEvents.push_back(event);
    ParticleSystem::EndUpdateAll();
    // The collision count stays at 2, while the trigger count rises from 1 to 2, which shows that
    // the update did finish and send.
    EXPECT_EQ(own->collisions, 2);
    EXPECT_EQ(own->triggers, 2);
}

TEST_F(ParticleSystemUpdateTest, TheUpdateRunsTheLifetimeModulesInTheirPlaces)
{
    // Limit velocity (dampen 1, limit 1) on a start speed of 5, size over lifetime on its
    // ramp and rotation over lifetime at its default speed.
    ParticleSystem& system = *MakeEmitter("fx", 100.0f, 10.0f);
    ParticleSystemModuleSet& modules = system.GetModules();
    modules.clampVelocity.enabled = true;
    // A dampen of 1 takes away the whole excess over the limit in each step, so even the newest
    // particles are down from 5 to 1 exactly.
    modules.clampVelocity.dampen = 1.0f;
    modules.clampVelocity.magnitude.Reset(kMMCScalar, 1.0f);
    modules.size.enabled = true;
    modules.rotation.enabled = true;
    system.Play();
    for (int i = 0; i < 20; ++i)
        Frame();
    const ParticleSystemParticles& particles = system.GetParticles();
    ASSERT_GT(particles.GetCount(), 10u);
    // The channels for the current size and the angular velocity must be present before they are
    // read; the modules that write them are enabled above.
    ASSERT_TRUE(particles.Has(ParticleSystemParticles::kCurrentSize));
    ASSERT_TRUE(particles.Has(ParticleSystemParticles::kAngularVelocity));
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        const Vector3f v(particles.velocity[0][i], particles.velocity[1][i], particles.velocity[2][i]);
        EXPECT_NEAR(Magnitude(v), 1.0f, 1e-4f) << i;
        const float age = particles.lifetimePercentage[i] * 0.01f;
        // The size is the start size times the ramp at the particle's normalized age: after 0.4 s
        // of a 10 s life the oldest is at about 4 % of it.
        EXPECT_NEAR(particles.size[0][i], particles.startSize[0][i] * age, 1e-4f) << i;
        // The sign is left out, as particles may turn either way; only the speed has to be the
        // default.
        EXPECT_NEAR(std::fabs(particles.angularVelocity[2][i]), RotationModule::kDefaultSpeed, 1e-6f) << i;
    }
}

TEST_F(ParticleSystemUpdateTest, TheShapePlacesAndHeadsTheNewParticles)
{
    for (bool shapeOn : {true, false})
    {
        ParticleSystem& system = *MakeEmitter(shapeOn ? "shaped" : "plain", 100.0f, 10.0f);
        ParticleSystemModuleSet& modules = system.GetModules();
        // At speed 0 particles stay where they were placed, so their distance from the emitter is
        // the shape's doing alone.
        modules.initial.startSpeed.Reset(kMMCScalar, 0.0f);
        modules.shape.enabled = shapeOn;
        modules.shape.type = kShapeSphere;
        modules.shape.radius.value = 3.0f;
        // A thickness of 0 puts the particles on the surface of the sphere rather than inside it,
        // so each distance is exactly 3. Without the shape all of them start at the emitter, at
        // distance 0.
        modules.shape.radiusThickness = 0.0f;
        system.Play();
        for (int i = 0; i < 5; ++i)
            Frame();
        const ParticleSystemParticles& particles = system.GetParticles();
        ASSERT_GT(particles.GetCount(), 4u);
        for (size_t i = 0; i < particles.GetCount(); ++i)
        {
            const Vector3f p(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
            EXPECT_NEAR(Magnitude(p), shapeOn ? 3.0f : 0.0f, 1e-4f) << i;
        }
    }
}

TEST_F(ParticleSystemUpdateTest, CollisionPlanesBounceTheParticlesInTheUpdate)
{
    ParticleSystem& system = *MakeEmitter("fx", 50.0f, 10.0f);
    ParticleSystemModuleSet& modules = system.GetModules();
    modules.shape.enabled = false;
    // At speed 5 the wall is reached after 2 / 5 = 0.4 s. The test runs 1 s, so the older
    // particles have turned back while the younger ones are still on their way.
    modules.initial.startSpeed.Reset(kMMCScalar, 5.0f);
    // A wall at z = 2 facing back towards the emitter.
    GameObject* wall = MakeGameObject("wall");
    TransformOf(wall)->SetPosition(Vector3f(0, 0, 2));
    TransformOf(wall)->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.5707964f));
    modules.collision.enabled = true;
    modules.collision.planes[0] = PPtr<Transform>(TransformOf(wall));
    system.Play();
    for (int i = 0; i < 50; ++i)
        Frame();
    const ParticleSystemParticles& particles = system.GetParticles();
    ASSERT_GT(particles.GetCount(), 10u);
    // Counts the particles flying back. Without it the position check would also pass if none had
    // reached the wall.
    int bounced = 0;
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        EXPECT_LT(particles.position[2][i], 2.0f) << i;
        bounced += particles.velocity[2][i] < 0.0f ? 1 : 0;
    }
    EXPECT_GT(bounced, 0);
}

TEST_F(ParticleSystemUpdateTest, NoiseAndWindActInTheUpdate)
{
    // The wind and its zone live on the test's stack and are reached through a global pointer.
    TestWind wind;
    TestWindZone zone;
    zone.localToWorld.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f), Vector3f(1, 1, 1)); // forward +x
    zone.main = 3.0f;
    wind.AddZone(zone);
    SetIWind(&wind);

    ParticleSystem& system = *MakeEmitter("fx", 50.0f, 10.0f);
    ParticleSystemModuleSet& modules = system.GetModules();
    modules.shape.enabled = false;
    modules.initial.startSpeed.Reset(kMMCScalar, 0.0f);
    // The external forces module is what makes a system feel the wind at all, so it is enabled
    // here and left off for the second system.
    modules.externalForces.enabled = true;
    system.Play();
    for (int i = 0; i < 25; ++i)
        Frame();
    const ParticleSystemParticles& particles = system.GetParticles();
    ASSERT_GT(particles.GetCount(), 10u);
    // The zone points along +x and the particles started at rest, so a positive x velocity can
    // only come from the wind.
    for (size_t i = 0; i < particles.GetCount(); ++i)
        EXPECT_GT(particles.velocity[0][i], 0.0f) << i;
    // The pointer is cleared before the locals go out of scope, and also so that the noise part
    // below is not blown about.
    SetIWind(nullptr);

    // Noise on a system at rest: the particles drift apart from the emitter.
    ParticleSystem& noisy = *MakeEmitter("noisy", 50.0f, 10.0f);
    noisy.GetModules().shape.enabled = false;
    noisy.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
    noisy.GetModules().noise.enabled = true;
    noisy.Play();
    for (int i = 0; i < 25; ++i)
        Frame();
    const ParticleSystemParticles& drifting = noisy.GetParticles();
    ASSERT_GT(drifting.GetCount(), 10u);
    int moved = 0;
    // The displacement is tested in x or y, since one axis of the noise might be close to 0 for
    // some particle.
    for (size_t i = 0; i < drifting.GetCount(); ++i)
        moved += drifting.position[0][i] != 0.0f || drifting.position[1][i] != 0.0f ? 1 : 0;
    EXPECT_GT(moved, 5);
}

TEST_F(ParticleSystemUpdateTest, BirthSubEmittersEmitWhileTheirParentsLive)
{
    for (const float probability : {1.0f, 0.0f})
    {
        ParticleSystem& parent = *MakeEmitter("parent", 50.0f, 1.0f);
        ParticleSystem& child = *MakeEmitter("child", 100.0f, 1.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().looping = true;
        // The child has a rate of 100, so each living parent particle gives it about 100 x 0.02 =
        // 2 particles a frame. With a probability of 0 no parent feeds it, and its own rate has to
        // count for nothing.
        SubEmitterEntry& entry = AddSubEmitter(parent, child, SubEmitterEntry::kBirth);
        entry.emitProbability = probability;
        parent.Play();
        for (int i = 0; i < 10; ++i)
            Frame();
        ASSERT_GT(parent.GetParticleCount(), 0);
        if (probability > 0.0f)
            EXPECT_GT(child.GetParticleCount(), parent.GetParticleCount()) << "about 2 a frame for each parent";
        else
            EXPECT_EQ(child.GetParticleCount(), 0);
        // Both are stopped and emptied so that the systems of one probability do not go on
        // updating during the other.
        parent.Stop(kStopEmittingAndClear);
        child.Stop(kStopEmittingAndClear);
    }
}

TEST_F(ParticleSystemUpdateTest, BirthSubEmittersEmitByTheirRatesOverTimeAndOverTheParentsTravel)
{
    struct Case
    {
        float parentSpeed;
        float rateOverTime;
        float rateOverDistance;
    };
    // Over the parent's age a the child emits its whole counts of a x rate over time and
    // of a x speed x rate over distance; a parent at rest travels nowhere.
    const Case cases[] = {{0.0f, 20.0f, 0.0f}, {2.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f}, {2.0f, 20.0f, 10.0f}, {4.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 5.0f);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().shape.enabled = false;
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, c.parentSpeed);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        ParticleSystem& child = *MakeEmitter("child", c.rateOverTime, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().looping = true;
        child.GetModules().emission.GetData().rateOverDistance.Reset(kMMCScalar, c.rateOverDistance);
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        child.GetModules().shape.enabled = false;
        AddSubEmitter(parent, child, SubEmitterEntry::kBirth);

        PlayWithOneParticle(parent, 25);
        ASSERT_EQ(parent.GetParticleCount(), 1);
        // The parent's particles live 5 s, so the percentage is turned into seconds with that
        // number.
        const float age = parent.GetParticles().lifetimePercentage[0] * 0.01f * 5.0f;
        ASSERT_GT(age, 0.4f);
        // The two rates are rounded down on their own, as each is counted separately. Where
        // nothing is expected the tolerance is 0, so a single stray particle fails the test.
        const float expected = std::floor(age * c.rateOverTime) + std::floor(age * c.parentSpeed * c.rateOverDistance);
        // Each rate's count may round one particle either way at the step boundaries.
        EXPECT_NEAR(float(child.GetParticleCount()), expected, expected > 0.0f ? 2.0f : 0.0f)
            << c.parentSpeed << " " << c.rateOverTime << " " << c.rateOverDistance;
        parent.Stop(kStopEmittingAndClear);
        child.Stop(kStopEmittingAndClear);
    }
}

TEST_F(ParticleSystemUpdateTest, BirthSubEmittersReadTheirRateCurvesAtTheParentsNormalizedTime)
{
    // A parent living 1 s; the child's rates rise from 0 to their scalar over the parent's
    // life. A curve read at the step's end gives over the parent's age a: the scalar x
    // a x (a + step) / 2 (times the speed for the distance); constants give scalar x a.
    struct Case
    {
        float parentSpeed;
        MinMaxCurveState timeMode;
        float rateOverTime;
        MinMaxCurveState distanceMode;
        float rateOverDistance;
    };
    // After 40 frames the age is 0.8, so a curve up to 100 gives 100 x 0.8 x 0.82 / 2 = 32.8. The
    // distance curve of 20 at speed 5 comes to the same, and a constant 40 gives 32.
    const Case cases[] = {
        {0.0f, kMMCCurve, 100.0f, kMMCScalar, 0.0f},
        {5.0f, kMMCScalar, 0.0f, kMMCCurve, 20.0f},
        {5.0f, kMMCCurve, 50.0f, kMMCCurve, 10.0f},
        {0.0f, kMMCScalar, 40.0f, kMMCScalar, 0.0f},
        {5.0f, kMMCScalar, 0.0f, kMMCScalar, 8.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 1.0f);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().shape.enabled = false;
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, c.parentSpeed);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().looping = true;
        child.GetModules().emission.GetData().rateOverTime.Reset(c.timeMode, c.rateOverTime);
        child.GetModules().emission.GetData().rateOverDistance.Reset(c.distanceMode, c.rateOverDistance);
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        child.GetModules().shape.enabled = false;
        AddSubEmitter(parent, child, SubEmitterEntry::kBirth);

        PlayWithOneParticle(parent, 40);
        ASSERT_EQ(parent.GetParticleCount(), 1);
        // The parent lives exactly 1 s, so the normalized age and the age in seconds are the same
        // number, and it can stand for both in the formula.
        const float age = parent.GetParticles().lifetimePercentage[0] * 0.01f;
        ASSERT_GT(age, 0.7f);
        // The sum over steps of 0.02 s of a rate read at each step's end is a little more than the
        // area below the ramp; the added 0.02 in the bracket accounts for that.
        auto over = [&](MinMaxCurveState mode, float scalar) { return mode == kMMCCurve ? scalar * age * (age + 0.02f) * 0.5f : scalar * age; };
        // The distance rate is turned into a rate over time by multiplying with the parent's
        // constant speed.
        const float expected = over(c.timeMode, c.rateOverTime) + over(c.distanceMode, c.rateOverDistance * c.parentSpeed);
        EXPECT_NEAR(float(child.GetParticleCount()), expected, 1.5f)
            << c.parentSpeed << " " << c.timeMode << " " << c.rateOverTime << " " << c.distanceMode << " " << c.rateOverDistance;
        parent.Stop(kStopEmittingAndClear);
        child.Stop(kStopEmittingAndClear);
    }
}

TEST_F(ParticleSystemUpdateTest, BirthSubEmittersCountTheDistanceAParentTravelsAtChangingSpeeds)
{
    // One child a unit of the parent's travel. The parent moves 0.5 units in each step it
    // runs at 25 and none while it rests: half a child a moving step, whichever steps they
    // are, and a child every step at a steady 50. Counting the parent's age at its present
    // speed would give every moving step a child or none.
    struct Case
    {
        float oddSpeed, evenSpeed;
        float expected;
    };
    // A speed of 25 covers 0.5 units in a frame, so 20 moving frames make 10 children and 40 make
    // 20. At 50 each moving frame covers a whole unit, which gives 40, or 20 if every other frame
    // rests.
    const Case cases[] = {{25.0f, 0.0f, 10.0f}, {0.0f, 25.0f, 10.0f}, {25.0f, 25.0f, 20.0f}, {50.0f, 50.0f, 40.0f}, {0.0f, 50.0f, 20.0f}};
    for (const Case& c : cases)
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 5.0f);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().shape.enabled = false;
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().looping = true;
        child.GetModules().emission.GetData().rateOverDistance.Reset(kMMCScalar, 1.0f);
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        child.GetModules().shape.enabled = false;
        AddSubEmitter(parent, child, SubEmitterEntry::kBirth);

        // With 0 frames the parent's particle has been emitted but not updated yet, so its age can
        // be set by hand below.
        PlayWithOneParticle(parent, 0);
        ASSERT_EQ(parent.GetParticleCount(), 1);
        // A quarter of a step old: its travel never sits on a whole unit at a step's end.
        parent.GetParticles().lifetimePercentage[0] = 0.005f / 5.0f * 100.0f;
        for (int frame = 0; frame < 40; ++frame)
        {
            // The particles are fetched anew in each round, and the velocity is written between
            // frames, when no update is running.
            ParticleSystemParticles& particles = parent.GetParticles();
            particles.velocity[0][0] = frame % 2 == 1 ? c.oddSpeed : c.evenSpeed;
            particles.velocity[1][0] = particles.velocity[2][0] = 0.0f;
            Frame();
        }
        ASSERT_EQ(parent.GetParticleCount(), 1);
        // One child more or less is allowed for the fraction of a unit the parent may have under
        // way at the end.
        EXPECT_NEAR(float(child.GetParticleCount()), c.expected, 1.0f) << c.oddSpeed << " " << c.evenSpeed;
        parent.Stop(kStopEmittingAndClear);
        child.Stop(kStopEmittingAndClear);
    }
}

TEST_F(ParticleSystemUpdateTest, BirthSubEmittersCountTheWholeLivesOfParentsBornInAnUpdate)
{
    // Parents emitted by the system's own rate start part of the way into a step; their
    // children count from their birth, so together they reach the rate times the sum of
    // the parents' ages, also over the part of the step each parent was born into.
    for (const float parentRate : {37.0f, 110.0f})
    {
        // Both rates give birth times that do not fall on frame ends: 0.02 s holds 0.74 or 2.2 new
        // parents.
        ParticleSystem& parent = *MakeEmitter("parent", parentRate, 5.0f);
        parent.GetModules().shape.enabled = false;
        ParticleSystem& child = *MakeEmitter("child", 800.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().looping = true;
        // At 110 parents a second the ages add up to about 110 x 0.2 x 0.2 / 2 = 2.2 s, which is
        // some 1760 children. The limit is set far above that, so it does not cut off the count.
        child.GetModules().initial.SetMaxNumParticles(100000);
        child.GetModules().shape.enabled = false;
        AddSubEmitter(parent, child, SubEmitterEntry::kBirth);
        parent.Play();
        for (int frame = 0; frame < 10; ++frame)
            Frame();
        const ParticleSystemParticles& parents = parent.GetParticles();
        ASSERT_GT(parents.GetCount(), 5u);
        // The ages are summed in double precision, so the rounding of the sum is small beside the
        // tolerance of one particle for each parent.
        double ages = 0.0;
        for (size_t i = 0; i < parents.GetCount(); ++i)
            ages += parents.lifetimePercentage[i] * 0.01 * 5.0;
        // Each parent's count may round one particle down.
        EXPECT_NEAR(float(child.GetParticleCount()), 800.0 * ages, float(parents.GetCount()) + 1.0f) << parentRate;
        parent.Stop(kStopEmittingAndClear);
        child.Stop(kStopEmittingAndClear);
    }
}

TEST_F(ParticleSystemUpdateTest, EveryBirthSubEmitterCountsTheSameConstantRateAlike)
{
    // Four birth sub-emitters of one parent at the same constant rate: the first two carry
    // their fractions per particle, the others take them from the parent's age. Each counts
    // the rate over the parent's age, whatever the rate's steps align with.
    for (const float rate : {40.0f, 20.0f, 33.0f})
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 5.0f);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().shape.enabled = false;
        std::vector<ParticleSystem*> children;
        for (int k = 0; k < 4; ++k)
        {
            // The four children are alike in each setting, so a difference between their counts
            // can only come from their place in the parent's list.
            ParticleSystem& child = *MakeEmitter("child", rate, 5.0f, TransformOf(parent.GetGameObject()));
            child.GetReadOnlyState().looping = true;
            child.GetModules().shape.enabled = false;
            AddSubEmitter(parent, child, SubEmitterEntry::kBirth);
            children.push_back(&child);
        }
        PlayWithOneParticle(parent, 40);
        ASSERT_EQ(parent.GetParticleCount(), 1);
        const float age = parent.GetParticles().lifetimePercentage[0] * 0.01f * 5.0f;
        for (int k = 0; k < 4; ++k)
        {
            // After 40 frames the age is 0.8 s: rates of 40, 20 and 33 give 32, 16 and 26.4. In a
            // single frame they give 0.8, 0.4 and 0.66 of a particle, so the fractions have to be
            // carried on correctly.
            EXPECT_NEAR(float(children[k]->GetParticleCount()), rate * age, 1.0f) << rate << " sub-emitter " << k;
            children[k]->Stop(kStopEmittingAndClear);
        }
        parent.Stop(kStopEmittingAndClear);
    }
}

TEST_F(ParticleSystemUpdateTest, ABirthSubEmittersFractionsMoveWithTheParentsThatOutliveOthers)
{
    // Parents born a few frames apart, the first dying early so that the later ones move
    // into its place: together they emit exactly what each emits alone, for the first and
    // for the second birth sub-emitter. A third one starts each step from what its
    // constant rate leaves of the parent's age.
    struct Case
    {
        MinMaxCurveState mode;
        float rate;
    };
    // The three modes take the rate as a constant, as a ramp over the parent's life and as a draw
    // between two values.
    const Case cases[] = {{kMMCScalar, 37.0f}, {kMMCCurve, 61.0f}, {kMMCTwoConstants, 43.0f}};
    // The first parent lives 15 frames, so it dies while the other two are still emitting. They
    // live far beyond the end of the run.
    const float lifetimes[3] = {0.3f, 5.0f, 4.0f};
    for (const Case& c : cases)
    {
        // The children of each of the three birth sub-emitters with the given parents.
        auto run = [&](unsigned parents) {
            // The argument is a bit mask: bit p says whether parent particle p is emitted, so 7 is
            // all three and 1, 2 and 4 are one each.
            ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 1.0f);
            parent.GetModules().emission.enabled = false;
            parent.GetModules().shape.enabled = false;
            parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
            std::vector<ParticleSystem*> children;
            for (int k = 0; k < 3; ++k)
            {
                ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
                child.GetReadOnlyState().looping = true;
                // The rates differ by 1 from one sub-emitter to the next, so fractions mixed up
                // between them would change the counts.
                child.GetModules().emission.GetData().rateOverTime.Reset(c.mode, c.rate + float(k));
                child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
                child.GetModules().shape.enabled = false;
                AddSubEmitter(parent, child, SubEmitterEntry::kBirth);
                children.push_back(&child);
            }
            parent.Play();
            Frame();
            for (int p = 0; p < 3; ++p)
            {
                // The frames below run whether or not the parent is emitted, so each is born at
                // the same time and lives through the same frames alone as in company.
                if ((parents & (1u << p)) != 0)
                {
                    // The lifetime is read when the particle is emitted, so changing the setting
                    // affects only the one that comes next.
                    parent.GetModules().initial.startLifetime.Reset(kMMCScalar, lifetimes[p]);
                    parent.Emit(1);
                }
                for (int f = 0; f < 3; ++f)
                    Frame();
            }
            // These frames carry the run past the death of the first parent and well into the
            // lives of the others, where their moved fractions matter.
            for (int f = 0; f < 40; ++f)
                Frame();
            std::vector<int> counts;
            for (ParticleSystem* child : children)
            {
                counts.push_back(child->GetParticleCount());
                child->Stop(kStopEmittingAndClear);
            }
            parent.Stop(kStopEmittingAndClear);
            return counts;
        };
        const std::vector<int> together = run(7);
        const std::vector<int> alone[3] = {run(1), run(2), run(4)};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(together[k], alone[0][k] + alone[1][k] + alone[2][k]) << c.mode << " sub-emitter " << k;
        // This keeps the comparison from passing with nothing emitted at all.
        EXPECT_GT(alone[0][0], 0);
    }
}

TEST_F(ParticleSystemUpdateTest, DeathSubEmittersStartWhereTheParentDiedAndCatchUpWithWhatTheirOwnFrameMisses)
{
    // Time runs five times faster: the parent's frame is 0.1 s in steps of 0.025 s. Its
    // particle (speed 10 along z, lifetime 0.04 s) dies 0.01 s into its second step, at
    // z = 0.4, 0.06 s before the frame ends. A child on unscaled time runs only 0.02 s of
    // its own, so its new particles are simulated 0.04 s forward at once; a child on
    // scaled time runs the whole 0.1 s itself.
    struct Case
    {
        bool childUnscaled;
        float expectedAge;
    };
    const Case cases[] = {{true, 0.06f}, {false, 0.1f}};
    for (const Case& c : cases)
    {
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 0.04f);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().shape.enabled = false;
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, 10.0f);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        // This is the setting under test: the unscaled child sees a frame of 0.02 s while its
        // parent sees 0.1 s.
        child.GetReadOnlyState().useUnscaledTime = c.childUnscaled;
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 2.0f);
        // Without its shape the child's particle starts at the point and keeps the heading.
        child.GetModules().shape.enabled = false;
        SetBurst(child, 1.0f);
        AddSubEmitter(parent, child, SubEmitterEntry::kDeath);

        KillOneParticleInAScaledFrame(parent);
        // The parent has to be empty, since the child's particle exists only if the death fell
        // within the long frame.
        ASSERT_EQ(parent.GetParticleCount(), 0);
        ASSERT_EQ(child.GetParticleCount(), 1) << c.childUnscaled;
        const ParticleSystemParticles& particles = child.GetParticles();
        // The percentage gives the share of the life that is over, and dividing by the inverse
        // lifetime turns it into seconds.
        const float age = particles.lifetimePercentage[0] * 0.01f / particles.inverseStartLifetime[0];
        EXPECT_NEAR(age, c.expectedAge, 0.005f) << c.childUnscaled;
        // It left the place of the parent's death along the parent's heading.
        EXPECT_NEAR(particles.position[0][0], 0.0f, 1e-5f);
        // The death lies 0.04 s x 10 = 0.4 along z. From there the child's particle flies at its
        // own speed of 2: at an age of 0.06 s it is at 0.52, at 0.1 s at 0.6.
        EXPECT_NEAR(particles.position[2][0], 0.4f + 2.0f * age, 1e-4f) << c.childUnscaled;
        parent.Stop(kStopEmittingAndClear);
        child.Stop(kStopEmittingAndClear);
    }
}

TEST_F(ParticleSystemUpdateTest, SubEmitterParticlesOlderThanTheLongestLifetimeAreNotEmitted)
{
    // The same death 0.06 s before the frame's end, into a child living 0.01 s.
    ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 0.04f);
    parent.GetModules().emission.enabled = false;
    parent.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
    ParticleSystem& child = *MakeEmitter("child", 0.0f, 0.01f, TransformOf(parent.GetGameObject()));
    // On unscaled time the child does not run the long frame itself, so its new particles would
    // have to be carried forward at once, by more than their life of 0.01 s.
    child.GetReadOnlyState().useUnscaledTime = true;
    SetBurst(child, 4.0f);
    AddSubEmitter(parent, child, SubEmitterEntry::kDeath);
    KillOneParticleInAScaledFrame(parent);
    EXPECT_EQ(parent.GetParticleCount(), 0);
    // Particles that would already be dead on arrival are left out altogether, rather than being
    // added and removed later.
    EXPECT_EQ(child.GetParticleCount(), 0);
}

TEST(ParticleSystemSteppingTest, TheForwardStepOfEmittedParticlesCoarsensForLongCatchUps)
{
    struct Case
    {
        float elapsed;
        float fixedStep;
        float duration;
        float expected;
    };
    // The rows all follow one pattern: a coarse step, 0.2 s at 6 s elapsed and 1 s at 12 s, is cut
    // to the cycle's length, and the result is not shorter than the fixed step. So 12 s with a
    // cycle of 0.5 s gives 0.5, and a fixed step of 2 s stays 2.
    const Case cases[] = {
        {0.5f, 0.02f, 5.0f, 0.02f},
        {6.0f, 0.02f, 5.0f, 0.2f},
        {6.0f, 0.5f, 5.0f, 0.5f},   // a step above 0.2 s is kept
        {12.0f, 0.02f, 5.0f, 1.0f},
        {12.0f, 0.02f, 0.5f, 0.5f}, // never longer than a cycle
        {12.0f, 2.0f, 5.0f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ParticleSystemStepping::ForwardStepLength(c.elapsed, c.fixedStep, c.duration), c.expected) << c.elapsed << " " << c.fixedStep;
}

namespace
{
// The age of particle i in seconds.
float AgeOf(const ParticleSystemParticles& particles, size_t i)
{
    // As an example, 50 % with a stored inverse of 0.2, a life of 5 s, gives 0.5 / 0.2 = 2.5 s.
    return particles.lifetimePercentage[i] * 0.01f / particles.inverseStartLifetime[i];
}
} // namespace

TEST_F(ParticleSystemUpdateTest, AProceduralSimulateQueuesItsEmissionAndPlacesEveryParticleInClosedForm)
{
    // 50 particles a second living 1 s, speed 3 along z, gravity modifier 0.5, no shape:
    // every particle sits where its age puts it on the parabola.
    ParticleSystem& system = *MakeEmitter("fx", 50.0f, 1.0f);
    system.GetModules().shape.enabled = false;
    system.GetModules().initial.startSpeed.Reset(kMMCScalar, 3.0f);
    system.GetModules().initial.gravityModifier.Reset(kMMCScalar, 0.5f);
    // Not looping, so the whole time is the one update of the prewarm.
    system.GetReadOnlyState().looping = false;
    system.GetReadOnlyState().SetDuration(5.0f);
    // Three seconds of a 5 s cycle leave the system emitting, with three lifetimes behind it, so
    // the number alive has settled at 50 a second x 1 s.
    system.Simulate(ParticleSystem::kSimulateFixedStep | ParticleSystem::kSimulateRestart, 3.0f);
    ASSERT_TRUE(system.GetState().procedural);
    // In closed form the emission is first queued with its times and spawned later, so an entry
    // left in the queue would be a particle lost.
    EXPECT_TRUE(system.GetState().queuedEmissions.empty()) << "every queued particle is spawned";
    const ParticleSystemParticles& particles = system.GetParticles();
    ASSERT_NEAR(system.GetParticleCount(), 50, 2) << "a lifetime's worth";
    float youngest = 1.0f, oldest = 0.0f;
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        const float e = AgeOf(particles, i);
        youngest = std::min(youngest, e);
        oldest = std::max(oldest, e);
        // The factors are one half, gravity, the modifier of 0.5 and the square of the age. At an
        // age of 1 s the drop is 2.4525 units.
        const float drop = 0.5f * 9.81f * 0.5f * e * e;
        EXPECT_NEAR(particles.position[0][i], 0.0f, 1e-5f);
        EXPECT_NEAR(particles.position[1][i], -drop, 1e-4f) << e;
        EXPECT_NEAR(particles.position[2][i], 3.0f * e, 1e-4f) << e;
        EXPECT_NEAR(particles.velocity[1][i], -9.81f * 0.5f * e, 1e-4f) << e;
        EXPECT_NEAR(particles.velocity[2][i], 3.0f, 1e-5f);
    }
    // At 50 a second births lie 0.02 s apart, so the youngest particle is at most about that old
    // and the oldest is about as close to the full second.
    EXPECT_LT(youngest, 0.03f);
    EXPECT_GT(oldest, 0.95f);
    EXPECT_LE(oldest, 1.0f) << "the dead are not spawned";
}

TEST_F(ParticleSystemUpdateTest, AProceduralSimulateMatchesTheSameSystemSimulatedStepByStep)
{
    // Noise with zero strength changes nothing but makes the system step by step.
    struct Result
    {
        size_t count;
        float oldest;
        float youngest;
    };
    // Builds one system in either form and returns only its count and its extreme ages, since the
    // order of the particles may differ between the two.
    auto run = [this](bool procedural, int32_t maxParticles) {
        ParticleSystem& system = *MakeEmitter(procedural ? "closed" : "stepped", 40.0f, 0.5f);
        system.GetModules().initial.startSpeed.Reset(kMMCScalar, 2.0f);
        system.GetModules().initial.SetMaxNumParticles(maxParticles);
        system.GetReadOnlyState().looping = false;
        system.GetReadOnlyState().SetDuration(5.0f);
        if (!procedural)
        {
            system.GetModules().noise.enabled = true;
            system.GetModules().noise.strength.Reset(kMMCScalar, 0.0f);
        }
        system.Simulate(ParticleSystem::kSimulateFixedStep | ParticleSystem::kSimulateRestart, 1.0f);
        EXPECT_EQ(system.GetState().procedural, procedural);
        // The youngest age starts at 1 s, above the 0.5 s life of any particle here, and the
        // oldest at 0, so the first particle replaces both.
        Result result{system.GetParticles().GetCount(), 0.0f, 1.0f};
        for (size_t i = 0; i < result.count; ++i)
        {
            result.oldest = std::max(result.oldest, AgeOf(system.GetParticles(), i));
            result.youngest = std::min(result.youngest, AgeOf(system.GetParticles(), i));
        }
        return result;
    };
    // Without a limit in reach 40 x 0.5 = 20 particles are alive. The limit of 8 makes both forms
    // refuse particles, and they have to refuse the same ones to end with like ages.
    for (const int32_t maxParticles : {1000, 8})
    {
        const Result closed = run(true, maxParticles);
        const Result stepped = run(false, maxParticles);
        EXPECT_NEAR(double(closed.count), double(stepped.count), 1.0) << maxParticles;
        EXPECT_LE(closed.count, size_t(maxParticles));
        // Births are 0.025 s apart, so the tolerance lets the two forms differ by about one
        // particle's place in the sequence.
        EXPECT_NEAR(closed.oldest, stepped.oldest, 0.03f) << maxParticles;
        EXPECT_NEAR(closed.youngest, stepped.youngest, 0.03f) << maxParticles;
    }
}

TEST_F(ParticleSystemRigidbodyTest, TheFirstSystemOfAFrameThatQueriesThePhysicsScenesHasBothModulesSyncTheirTransforms)
{
    // The particle queries leave transform syncing to their caller: once a frame, before
    // the first querying system's job, whatever number of systems query.
    ParticleSystem& plain = *MakeEmitter("plain", 10.0f, 1.0f);
    // This system has neither world collision nor a trigger, so it stays in the scene throughout
    // as one that must not cause a sync.
    plain.Play();
    Frame();
    EXPECT_EQ(0, m_Physics.transformSyncs) << "no system queries";
    EXPECT_EQ(0, m_Physics2D.transformSyncs);

    ParticleSystem& world = *MakeEmitter("world", 10.0f, 1.0f);
    world.GetModules().collision.enabled = true;
    // The collision type matters: it is the world type that asks the physics scenes, while planes
    // are tested without them.
    world.GetModules().collision.type = CollisionModule::kTypeWorld;
    ParticleSystem& trigger = *MakeEmitter("trigger", 10.0f, 1.0f);
    trigger.GetModules().trigger.enabled = true;
    world.Play();
    trigger.Play();
    // Two systems query in this frame, yet each module is asked to sync once, so the count goes up
    // per frame and not per system.
    Frame();
    EXPECT_EQ(1, m_Physics.transformSyncs);
    EXPECT_EQ(1, m_Physics2D.transformSyncs);
    Frame();
    // The next frame has to sync again, as transforms may have moved since; the counters run on,
    // hence 2.
    EXPECT_EQ(2, m_Physics.transformSyncs);
    EXPECT_EQ(2, m_Physics2D.transformSyncs);
}

namespace
{
// Frames of systems whose shape emits from a mesh.
class MeshSubEmitterUpdateTest : public ParticleSystemUpdateTest
{
protected:
    // The mesh class has to be registered before a mesh can be created as an object.
    void RegisterMoreTestClasses() override
    {
        ParticleSystemUpdateTest::RegisterMoreTestClasses();
        RegisterMeshClass();
    }
    void SetUp() override
    {
        ParticleSystemUpdateTest::SetUp();
        // The mesh environment is given the fixture's own recording device, which has to outlive
        // it.
        InstallMeshTestEnvironment(m_Device);
    }
    void TearDown() override
    {
        // The mesh is looked up by its ID and not by a kept pointer, since a test may have
        // destroyed it already. This catches a mesh left behind when a test stops early at a
        // failed assertion.
        if (Object* mesh = Object::IDToPointer(m_MeshID))
            Object::DestroyPersistentAware(mesh);
        ParticleSystemUpdateTest::TearDown();
        // The environment goes last, after the mesh and the scene that use it.
        RemoveMeshTestEnvironment();
    }
    // One triangle whose three corners lie one unit from the origin: a particle placed on
    // a vertex is one unit from its emitter however the shape is turned.
    Mesh* MakeUnitCornerMesh()
    {
        Mesh* mesh = NewObject<Mesh>();
        m_MeshID = mesh->GetInstanceID();
        mesh->SetName("Corners");
        // The vertices have a position channel only, which is all that placing particles on
        // vertices needs.
        mesh->ResizeVertices(3, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        *it.As<Vector3f>(0) = Vector3f(1.0f, 0.0f, 0.0f);
        *it.As<Vector3f>(1) = Vector3f(0.0f, 1.0f, 0.0f);
        *it.As<Vector3f>(2) = Vector3f(0.0f, 0.0f, 1.0f);
        const uint16_t indices[] = {0, 1, 2};
        SubMesh subMesh;
        subMesh.indexCount = 3;
        subMesh.topology = kMeshTopologyTriangles;
        // One submesh covers all three indices, so the mesh is a single valid triangle.
        mesh->SetIndexData(kMeshIndexFormat16, indices, 3, &subMesh, 1);
        mesh->RecalculateBounds();
        return mesh;
    }
    static void EmitFromMesh(ParticleSystem& system, Mesh* mesh)
    {
        ShapeModule& shape = system.GetModules().shape;
        shape.enabled = true;
        shape.type = kShapeMesh;
        // Placing on vertices limits the start points to the three corners, which gives the exact
        // distance of 1 that the tests check.
        shape.placementMode = kMeshPlacementVertex;
        shape.m_Mesh = PPtr<Mesh>(mesh);
    }

    RecordingGfxDevice m_Device;
    // Holds the ID of the mesh made last; it stays 0 in a test that makes none.
    int32_t m_MeshID = 0;
};
} // namespace

TEST_F(MeshSubEmitterUpdateTest, ASubEmitterEmitsFromItsMeshAndNoSystemHoldsTheMeshAfterTheUpdate)
{
    struct Case
    {
        SubEmitterEntry::Type type;
        float timeScale; // of the frames after the parent's particle is born
    };
    // A frame that does not advance still prepares and runs the update.
    const Case cases[] = {{SubEmitterEntry::kDeath, 1.0f}, {SubEmitterEntry::kBirth, 1.0f}, {SubEmitterEntry::kBirth, 0.0f}};
    for (const Case& c : cases)
    {
        Mesh* mesh = MakeUnitCornerMesh();
        const SharedMeshData& data = mesh->GetSharedMeshData();
        // The number of holders before any system has touched the mesh is the baseline. A shape
        // takes a hold for the length of an update and has to give it back, so each frame must end
        // at this number.
        const int references = data.RefCount();

        // One particle from the parent's mesh at its first frame; it dies in its fifth.
        ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 0.1f);
        // The parent's particle comes from a burst and not from Emit, so that the parent's own
        // shape has to read the mesh during an update.
        SetBurst(parent, 1.0f);
        parent.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        parent.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        TransformOf(parent.GetGameObject())->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        EmitFromMesh(parent, mesh);
        ParticleSystem& child = *MakeEmitter("child", 0.0f, 5.0f, TransformOf(parent.GetGameObject()));
        child.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
        child.GetModules().initial.startSpeed.Reset(kMMCScalar, 0.0f);
        EmitFromMesh(child, mesh);
        SetBurst(child, 3.0f);
        // A birth sub-emitter emits over the parent's life, so it is given a rate; the death one
        // needs no more than its burst.
        if (c.type == SubEmitterEntry::kBirth)
            child.GetModules().emission.GetData().rateOverTime.Reset(kMMCScalar, 50.0f);
        AddSubEmitter(parent, child, c.type);

        parent.Play();
        Frame();
        EXPECT_EQ(data.RefCount(), references) << c.type << " first frame";
        ASSERT_EQ(parent.GetParticleCount(), 1);
        const ParticleSystemParticles& born = parent.GetParticles();
        // The parent's particle does not move, so this copy stays valid as its place even after it
        // has died.
        const Vector3f origin(born.position[0][0], born.position[1][0], born.position[2][0]);
        EXPECT_NEAR(Magnitude(origin - Vector3f(1.0f, 2.0f, 3.0f)), 1.0f, 1e-5f) << "the parent's particle starts on a corner";
        m_Time->SetTimeScale(c.timeScale);
        for (int i = 0; i < 10; ++i)
        {
            Frame();
            EXPECT_EQ(data.RefCount(), references) << c.type << " " << c.timeScale << " frame " << i;
        }
        m_Time->SetTimeScale(1.0f);
        // With the time standing still no particles are expected from the child, and the case is
        // about the holds on the mesh data alone.
        if (c.timeScale != 0.0f)
        {
            const ParticleSystemParticles& particles = child.GetParticles();
            ASSERT_GT(particles.GetCount(), 0u) << c.type;
            for (size_t i = 0; i < particles.GetCount(); ++i)
            {
                const Vector3f p(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
                // The parent's particle is the centre of the child's shape, so a child particle on
                // one of the mesh's corners lies exactly one unit from it.
                EXPECT_NEAR(Magnitude(p - origin), 1.0f, 1e-4f) << c.type << ": a child particle starts on a corner";
            }
        }
        // The pointer is cleared along with the hold, so a later update cannot read data that has
        // been given back.
        EXPECT_EQ(parent.GetModules().shape.m_MeshData, nullptr);
        EXPECT_EQ(child.GetModules().shape.m_MeshData, nullptr);
        Object::DestroyPersistentAware(mesh);
    }
}

TEST_F(MeshSubEmitterUpdateTest, AParentsUpdateGivesBackItsSubEmittersMeshDataOnceTheirOwnUpdateIsDone)
{
    Mesh* mesh = MakeUnitCornerMesh();
    const SharedMeshData& data = mesh->GetSharedMeshData();
    // Each hold taken below is measured against this count: one more while the child's shape has
    // the data, the same again once it is given back.
    const int references = data.RefCount();
    ParticleSystem& parent = *MakeEmitter("parent", 0.0f, 1.0f);
    ParticleSystem& child = *MakeEmitter("child", 0.0f, 1.0f, TransformOf(parent.GetGameObject()));
    EmitFromMesh(child, mesh);
    AddSubEmitter(parent, child, SubEmitterEntry::kDeath);
    ShapeModule& shape = child.GetModules().shape;

    // The child's own job is still to run: it reads the data, so the parent leaves it.
    shape.ValidateSources(child.GetInstanceID());
    ASSERT_EQ(data.RefCount(), references + 1);
    // An empty fence is enough to mark the child as having an update of its own under way; no job
    // needs to run.
    child.SetPendingUpdate(JobFence());
    // Simulate runs the parent's update to its end at once, including the step that gives back
    // what its sub-emitters hold.
    parent.Simulate(0, 0.02f);
    EXPECT_EQ(data.RefCount(), references + 1) << "a pending sub-emitter keeps its data";
    // Completing the child's own update is what ends its hold, so the data was kept just as long
    // as that update could read it.
    ParticleSystem::CompletePendingUpdate(&child, false);
    EXPECT_EQ(data.RefCount(), references) << "its own completion gives it back";

    // Held for the parent's update alone: the parent's finish gives it back.
    shape.ValidateSources(child.GetInstanceID());
    ASSERT_EQ(data.RefCount(), references + 1);
    // This time the child has nothing pending, so nobody else would release the data and the
    // parent's update has to do it.
    parent.Simulate(0, 0.02f);
    EXPECT_EQ(data.RefCount(), references);
    EXPECT_EQ(shape.m_MeshData, nullptr);
    Object::DestroyPersistentAware(mesh);
}
