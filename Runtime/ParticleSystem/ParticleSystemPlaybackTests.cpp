/*
 * Checks how a particle system starts, stops, emits, seeds itself and sizes its storage, mostly
 * without simulating. The tests build systems through the timed fixture, drive them with calls
 * such as Emit, Play, Stop or Deactivate, and then compare the play state, the particle arrays and
 * the place in the active list. Where a particle's death matters, the array is resized to zero by
 * hand and EndUpdateAll is called, since that is the step that notices an empty system. A small
 * listener component, registered by the fixture class here, counts the stop messages. Table-driven
 * tests make a fresh system for each case or set the compared field again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"

namespace
{
// A component that counts the "OnParticleSystemStopped" messages its game object gets.
class StoppedListener : public Nuvro::Component
{
public:
    StoppedListener(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // The address of this record is the identity of the class: the class registration, the message
    // handler and GetTypeInfo all refer to this one object.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    int heard = 0;
};

// The cast needs no check because the handler is registered under StoppedListener's own type
// record. The message's data is ignored; just the number of calls matters.
void HearStopped(Object* receiver, int32_t, const void*)
{
    ++static_cast<StoppedListener*>(receiver)->heard;
}

class ParticleSystemPlaybackTest : public ParticleSystemTimedTest
{
protected:
    // Adds the listener class to those the base fixture registers. The base call has to stay, or
    // the classes that fixture registers would be missing from these tests.
    void RegisterMoreTestClasses() override
    {
        ParticleSystemTimedTest::RegisterMoreTestClasses();
        RegisterObjectClass({&StoppedListener::s_Type, Nuvro::Component::GetTypeStatic(), "StoppedListener", "", "Core", 100990,
                             sizeof(StoppedListener), &ProduceObjectOfType<StoppedListener>});
    }
    void RegisterHandlers() override
    {
        // Ties the stop message to HearStopped for this one type, so that a listener's counter
        // moves when its game object is sent the message.
        GetMessageDispatchTable().RegisterHandler(&StoppedListener::s_Type, GetParticleSystemStoppedMessage(), &HearStopped, nullptr);
    }
};

// Value-initialises the parameters first, so the flags that mark a field as given start out false.
// A test then turns on the ones it wants honoured, and the rest fall back to the system's own
// start values.
ParticleEmitParams ParamsFrom(const ScriptParticle& particle)
{
    ParticleEmitParams params{};
    params.particle = particle;
    return params;
}
} // namespace

TEST_F(ParticleSystemPlaybackTest, EmitPlaysAStoppedSystemThatEmitsNothingByItself)
{
    ParticleSystem& system = *MakeSystem("fx");
    // Zero and a negative count must both be complete no-ops: no particle, no change of play
    // state, and no entry in the active list, where index -1 means the system is not listed.
    for (int32_t nothing : {0, -3})
    {
        system.Emit(nothing);
        EXPECT_EQ(system.GetParticleCount(), 0) << nothing;
        EXPECT_EQ(system.GetState().playState, kParticleSystemStopped) << nothing;
        EXPECT_EQ(system.GetActiveIndex(), -1) << nothing;
    }

    system.Emit(5);
    // This is a reference to the live state, so the checks after EndUpdateAll further down see the
    // new play state without fetching it again.
    const ParticleSystemState& state = system.GetState();
    EXPECT_EQ(system.GetParticleCount(), 5);
    EXPECT_EQ(state.playState, kParticleSystemPlaying);
    // Playing and stoppedEmitting hold together here. The system runs so that the five particles
    // can live out their time, while its own emission stays off; that combination lets the end of
    // the update stop it once it is empty.
    EXPECT_TRUE(state.stoppedEmitting);
    EXPECT_GE(system.GetActiveIndex(), 0);
    EXPECT_FALSE(state.proceduralInvalid) << "only emission with parameters marks the system";
    // The main module's defaults: lifetime 5, speed 5 along the emitter's forward axis,
    // size 1, white, at the origin of local space; every particle a seed of its own.
    ScriptParticle out[5];
    ASSERT_EQ(system.GetParticles(out, 5, -1, 0), 5);
    for (const ScriptParticle& p : out)
    {
        EXPECT_EQ(p.startLifetime, 5.0f);
        EXPECT_EQ(p.remainingLifetime, 5.0f);
        EXPECT_EQ(p.velocity, Vector3f(0.0f, 0.0f, 5.0f));
        EXPECT_EQ(p.position, Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(p.startSize.x, 1.0f);
        EXPECT_EQ(p.color, 0xFFFFFFFFu);
    }
    EXPECT_NE(out[0].randomSeed, out[1].randomSeed);

    // Once the particles have died the end of the update stops it.
    system.GetParticles().Resize(0);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(state.playState, kParticleSystemStopped);
    EXPECT_EQ(system.GetActiveIndex(), -1);
}

// Covers the particle limit, world-space placement and emission on an inactive object, each on a
// system of its own so that the settings of one part cannot reach the next.
TEST_F(ParticleSystemPlaybackTest, EmitStaysWithinTheLimitAndLeavesTheTransformDataAsItWas)
{
    ParticleSystem& system = *MakeSystem("fx");
    system.SetMaxNumParticles(3);
    // Five are asked for and three fit, so the request is cut down to the room left and not
    // refused as a whole.
    system.Emit(5);
    EXPECT_EQ(system.GetParticleCount(), 3);
    system.Emit(1);
    EXPECT_EQ(system.GetParticleCount(), 3) << "a full system emits nothing";
    // The same full system, now with a ring buffer, accepts both new particles: 3 + 2 = 5,
    // although the limit is still 3.
    system.GetReadOnlyState().ringBufferMode = 1;
    system.Emit(2);
    EXPECT_EQ(system.GetParticleCount(), 5) << "a ring buffer grows past the limit until the update replaces";

    // World space: the particles start at the emitter and head along its forward axis,
    // while the cached transform data stays the last update's.
    ParticleSystem& world = *MakeSystem("world");
    world.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    Transform* transform = TransformOf(world.GetGameObject());
    transform->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // A quarter turn about y carries the forward axis from +z to +x, so the default speed of 5
    // must show up as a velocity near (5, 0, 0). The sine and cosine are rounded, hence the
    // tolerance in the velocity checks.
    transform->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f * 3.14159265f));
    world.Emit(1);
    ScriptParticle p;
    ASSERT_EQ(world.GetParticles(&p, 1, -1, 0), 1);
    EXPECT_EQ(p.position, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(p.velocity.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.velocity.z, 0.0f, 1e-5f);
    // No update has run since the transform was moved, so the cached position is still the origin.
    // Emit has to work from the current transform without storing it here, because the cache
    // belongs to the last update.
    EXPECT_EQ(world.GetState().transform.emitterPosition, Vector3f(0.0f, 0.0f, 0.0f));

    // On an inactive game object the particles are added; the play state stays.
    ParticleSystem& hidden = *MakeSystem("hidden");
    hidden.GetGameObject()->Deactivate(kDefaultDeactivate);
    hidden.Emit(2);
    EXPECT_EQ(hidden.GetParticleCount(), 2);
    EXPECT_EQ(hidden.GetState().playState, kParticleSystemStopped);
}

// Checks which values a scripted emission takes from its parameters and which it fills in from the
// system, along with the state flags that such an emission sets.
TEST_F(ParticleSystemPlaybackTest, EmitFromParamsKeepsTheGivenValues)
{
    ParticleSystem& system = *MakeSystem("fx");
    ScriptParticle given = MakeRecord(7.0f, 1.0f, 2.0f);
    given.startSize = Vector3f(1.0f, 2.0f, 3.0f);
    given.rotation = Vector3f(0.5f, 0.0f, 0.0f);
    given.color = 0xFF0000FFu;
    ParticleEmitParams params = ParamsFrom(given);
    // The velocity flag is deliberately left off, so the first batch shows the fallback to the
    // start speed; it is turned on for the second batch below.
    params.positionSet = params.startSizeSet = params.rotationSet = params.startColorSet = params.startLifetimeSet = true;
    // A count of 0 is tried first with fully filled parameters, to show that the count alone
    // decides whether anything is emitted.
    system.EmitFromParams(params, 0);
    EXPECT_EQ(system.GetParticleCount(), 0);
    system.EmitFromParams(params, 3);

    const ParticleSystemState& state = system.GetState();
    EXPECT_TRUE(state.proceduralInvalid);
    // The size has three different axes and the rotation turns about x, so neither can be kept as
    // one number per particle. Both flags record that the system must now use separate axes.
    EXPECT_TRUE(state.size3DForced);
    EXPECT_TRUE(state.rotation3DForced);
    EXPECT_EQ(state.playState, kParticleSystemPlaying);
    EXPECT_TRUE(state.stoppedEmitting);
    // The largest of the three size components, 3 from (1, 2, 3), is what the state keeps.
    EXPECT_EQ(state.largestParticleSize, 3.0f);
    ScriptParticle out[3];
    ASSERT_EQ(system.GetParticles(out, 3, -1, 0), 3);
    for (const ScriptParticle& p : out)
    {
        EXPECT_EQ(p.position, Vector3f(7.0f, 0.0f, 0.0f));
        EXPECT_EQ(p.startSize, Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(p.rotation.x, 0.5f);
        EXPECT_EQ(p.color, 0xFF0000FFu);
        EXPECT_EQ(p.startLifetime, 2.0f);
        EXPECT_EQ(p.remainingLifetime, 2.0f) << "a new particle starts its whole lifetime";
        EXPECT_EQ(p.velocity, Vector3f(0.0f, 0.0f, 5.0f)) << "an unset velocity takes the start speed";
    }
    // Three particles fill lanes 0 to 2 of the first group of four. Lane 3 holds no particle but
    // must still carry a valid position, here the same x of 7.
    EXPECT_EQ(system.GetParticles().position[0][3], 7.0f) << "the group of four is padded";

    // A given velocity is kept as it is.
    params.velocitySet = true;
    params.particle.velocity = Vector3f(0.0f, 1.0f, 0.0f);
    system.EmitFromParams(params, 1);
    // The last argument is the index to start from. Three particles exist already, so index 3 is
    // the one just emitted.
    ASSERT_EQ(system.GetParticles(out, 1, -1, 3), 1);
    EXPECT_EQ(out[0].velocity, Vector3f(0.0f, 1.0f, 0.0f));
}

TEST_F(ParticleSystemPlaybackTest, StopActionsApplyWhenTheLastParticleHasDied)
{
    // One stop action with the effects expected of it. Every effect is checked in every case, so
    // an action that also triggers another one's effect fails.
    struct Case
    {
        int32_t stopAction;
        bool subEmitter;
        bool deactivated;
        // Destruction is expected as a queued delayed call, not as an immediate removal, which is
        // why the object can still be inspected after the stop.
        size_t delayedCalls;
        int messages;
    };
    const Case cases[] = {
        {kStopActionNone, false, false, 0, 0},
        {kStopActionDisable, false, true, 0, 0},
        {kStopActionDestroy, false, false, 1, 0},
        {kStopActionCallback, false, false, 0, 1},
        {kStopActionCallback, true, false, 0, 0}, // sub-emitters apply none
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = *MakeSystem("fx");
        StoppedListener* listener = Add<StoppedListener>(system.GetGameObject());
        system.GetReadOnlyState().stopAction = c.stopAction;
        // The delayed call queue is shared by all cases and the destroy case leaves its call
        // pending. Comparing against the count taken here keeps that leftover out of the later
        // cases.
        const size_t calls = m_Delayed->GetPendingCount();
        system.Emit(2);
        // Set after Emit, so that the emission itself runs alike in all cases and the flag matters
        // just for what the end of the update does.
        system.GetState().isSubEmitter = c.subEmitter;
        ParticleSystem::EndUpdateAll();
        EXPECT_EQ(system.GetState().playState, kParticleSystemPlaying) << "particles still live";

        // Emptying the array stands in for both particles dying. The stop and its action are
        // expected from the next EndUpdateAll, not from the resize.
        system.GetParticles().Resize(0);
        ParticleSystem::EndUpdateAll();
        EXPECT_EQ(system.GetState().playState, kParticleSystemStopped) << c.stopAction;
        EXPECT_EQ(system.GetActiveIndex(), -1);
        EXPECT_EQ(!system.GetGameObject()->IsActiveInHierarchy(), c.deactivated) << c.stopAction;
        EXPECT_EQ(m_Delayed->GetPendingCount() - calls, c.delayedCalls) << c.stopAction;
        EXPECT_EQ(listener->heard, c.messages) << c.stopAction;
    }

    // A value outside the four actions is reported.
    ParticleSystem& odd = *MakeSystem("odd");
    odd.Emit(1);
    odd.GetReadOnlyState().stopAction = 7;
    odd.GetParticles().Resize(0);
    // The capture is opened right before the update that should report the odd value, with the
    // system already playing and empty.
    LogCapture log;
    ParticleSystem::EndUpdateAll();
    EXPECT_TRUE(log.Contains("Unexpected ParticleSystemStopAction"));
}

// Builds one parent with three children that differ in one respect each: one is listed as a
// sub-emitter, one is plain and one is inactive. Only the plain child should follow the parent
// into play.
TEST_F(ParticleSystemPlaybackTest, PlayingAHierarchySkipsSubEmittersAndInactiveSystems)
{
    ParticleSystem& parent = *MakeSystem("parent");
    Transform* parentTransform = TransformOf(parent.GetGameObject());
    ParticleSystem& sub = *MakeSystem("sub", parentTransform);
    ParticleSystem& other = *MakeSystem("other", parentTransform);
    ParticleSystem& hidden = *MakeSystem("hidden", parentTransform);
    hidden.GetGameObject()->Deactivate(kDefaultDeactivate);
    parent.GetModules().sub.enabled = true;
    // Being a child does not make a system a sub-emitter; this entry in the parent's enabled
    // module does. The child named "other" hangs below the same transform without an entry and is
    // played.
    SubEmitterEntry entry;
    entry.emitter = PPtr<ParticleSystem>(&sub);
    parent.GetModules().sub.subEmitters.push_back(entry);

    ParticleSystem::PlayWithChildren(*parentTransform, false);
    EXPECT_EQ(parent.GetState().playState, kParticleSystemPlaying);
    EXPECT_EQ(other.GetState().playState, kParticleSystemStopped) << "without children only the system itself";

    ParticleSystem::PlayWithChildren(*parentTransform, true);
    EXPECT_EQ(other.GetState().playState, kParticleSystemPlaying);
    EXPECT_GE(other.GetActiveIndex(), 0);
    EXPECT_EQ(sub.GetState().playState, kParticleSystemStopped) << "its parent's particles make it emit";
    EXPECT_EQ(sub.GetActiveIndex(), -1);
    EXPECT_EQ(hidden.GetState().playState, kParticleSystemStopped);
}

// Walks one system through play, replay, stop and restart to pin down when the time, the start
// delay and the seed are renewed and when they are left alone.
TEST_F(ParticleSystemPlaybackTest, PlayRestartsTheCycleOnlyAfterAStop)
{
    ParticleSystem& system = *MakeSystem("fx");
    ParticleSystemReadOnlyState& header = system.GetReadOnlyState();
    ParticleSystemState& state = system.GetState();
    header.autoRandomSeed = false;
    header.randomSeed = 1234;
    // Reset gives the upper constant 3 and the next line the lower constant 1, so the drawn delay
    // has to fall between 1 and 3.
    header.startDelay.Reset(kMMCTwoConstants, 3.0f);
    header.startDelay.SetMinScalar(1.0f);

    system.Play();
    EXPECT_EQ(state.playState, kParticleSystemPlaying);
    EXPECT_FALSE(state.stoppedEmitting);
    EXPECT_FALSE(state.needsRestart);
    EXPECT_GE(system.GetActiveIndex(), 0);
    const float delay = state.startDelayRemaining;
    EXPECT_GE(delay, 1.0f);
    EXPECT_LE(delay, 3.0f);
    EXPECT_EQ(header.randomSeed, 1234) << "a fixed seed stays";

    // Written by hand to stand for elapsed time. A second Play on a playing system must leave it
    // at 2, while the restart after the stop must bring it back to 0.
    state.currentTime = 2.0f;
    system.Play();
    EXPECT_EQ(state.currentTime, 2.0f) << "playing again goes on";
    system.Stop(kStopEmittingAndClear);
    // Cleared so that the comparison after the restart can succeed only through a new draw and not
    // because the old delay was still there.
    state.startDelayRemaining = 0.0f;
    system.Play();
    EXPECT_EQ(state.currentTime, 0.0f);
    EXPECT_EQ(state.startDelayRemaining, delay) << "the same seed draws the same delay";

    // An automatic seed is drawn anew on every restart.
    header.autoRandomSeed = true;
    // This first restart takes a seed under the automatic setting; the second restart below is the
    // one compared with it.
    system.Stop(kStopEmittingAndClear);
    system.Play();
    const int32_t first = header.randomSeed;
    system.Stop(kStopEmittingAndClear);
    system.Play();
    EXPECT_NE(header.randomSeed, first);

    // The start delay's constant: the delay still to wait is drawn again.
    header.startDelay.Reset(kMMCScalar, 0.0f);
    // The curve was just reset to a single constant, so the new draw has no spread and must be
    // exactly 2.5.
    system.SetStartDelayConstant(2.5f);
    EXPECT_EQ(system.GetStartDelayConstant(), 2.5f);
    EXPECT_EQ(state.startDelayRemaining, 2.5f);

    // A system its parent drives only waits, playing.
    ParticleSystem& sub = *MakeSystem("sub");
    // The flag is set before Play, which must then mark the restart as still due and leave the
    // time at 1, in contrast to the restarts above that put it back to 0.
    sub.GetState().isSubEmitter = true;
    sub.GetState().currentTime = 1.0f;
    sub.Play();
    EXPECT_EQ(sub.GetState().playState, kParticleSystemPlaying);
    EXPECT_TRUE(sub.GetState().needsRestart);
    EXPECT_TRUE(sub.GetState().transformChanged);
    EXPECT_EQ(sub.GetState().currentTime, 1.0f);
    EXPECT_GE(sub.GetActiveIndex(), 0);
}

// Checks when a system registers for transform changes, and that moving a system in the hierarchy
// passes the playOnAwake setting down to it.
TEST_F(ParticleSystemPlaybackTest, PlayingSystemsFollowTheirTransformAndHandTheirPlayOnAwakeDown)
{
    ParticleSystem& parent = *MakeSystem("parent");
    EXPECT_FALSE(parent.HasTransformInterest());
    parent.Play();
    EXPECT_TRUE(parent.HasTransformInterest());
    ParticleSystem& emitted = *MakeSystem("emitted");
    emitted.Emit(1);
    EXPECT_TRUE(emitted.HasTransformInterest()) << "script emission plays the system too";

    // A system moved below a playing one takes its playOnAwake, and so does the one below it.
    parent.GetReadOnlyState().playOnAwake = true;
    ParticleSystem& child = *MakeSystem("child");
    // The grandchild is attached before its parent is moved, so a single SetParent has to carry
    // the setting down two levels.
    ParticleSystem& grandChild = *MakeSystem("grandChild", TransformOf(child.GetGameObject()));
    TransformOf(child.GetGameObject())->SetParent(TransformOf(parent.GetGameObject()));
    EXPECT_TRUE(child.GetReadOnlyState().playOnAwake);
    EXPECT_TRUE(grandChild.GetReadOnlyState().playOnAwake);

    parent.GetGameObject()->Deactivate(kDefaultDeactivate);
    EXPECT_FALSE(parent.HasTransformInterest());
}

// Checks the capacity reserved by Play. The expected numbers are the largest count alive at once,
// rounded up to a multiple of 32: 10 per second for 5 seconds is 50, giving 64; bursts of 30 and
// 40 together are 70, giving 96; 50000 gives 50016.
TEST_F(ParticleSystemPlaybackTest, PlayReservesRoomForTheParticlesItWillHold)
{
    struct Case
    {
        float rate;
        int32_t maxParticles;
        int32_t ringBufferMode;
        float secondBurstTime; // negative: no bursts
        size_t capacity;
    };
    const Case cases[] = {
        {10.0f, 1000, 0, -1.0f, 64},     // 10 per second over a lifetime of 5
        {10.0f, 20, 0, -1.0f, 32},       // within the particle limit
        {0.0f, 1000, 0, 1.0f, 96},       // bursts of 30 and 40 alive together
        {0.0f, 1000, 0, 9.0f, 64},       // the second comes after the first has died
        {1e5f, 1000, 0, -1.0f, 1024},
        {1e5f, 1000, 1, -1.0f, 50016},   // a ring buffer passes the limit, up to 50000
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = *MakeSystem("fx");
        ParticleSystemEmissionData& emission = system.GetModules().emission.GetData();
        emission.rateOverTime.Reset(kMMCScalar, c.rate);
        // Just the second burst is set up. The first keeps its defaults, which supply the 30
        // particles mentioned in the table.
        if (c.secondBurstTime >= 0.0f)
        {
            emission.burstCount = 2;
            emission.bursts[1].time = c.secondBurstTime;
            emission.bursts[1].countCurve.Reset(kMMCScalar, 40.0f);
        }
        system.SetMaxNumParticles(c.maxParticles);
        system.GetReadOnlyState().ringBufferMode = c.ringBufferMode;
        system.Play();
        EXPECT_EQ(system.GetParticles().GetCapacity(), c.capacity) << c.rate << " " << c.secondBurstTime;
    }
}

// The parent is scaled by 2 and the system by 3. Hierarchy mode must combine them to 6, local mode
// must use the 3 alone, and shape mode must leave the particles at 1 and give the 6 to the shape.
TEST_F(ParticleSystemPlaybackTest, TheEmitterScaleFollowsTheScalingMode)
{
    struct Case
    {
        int32_t scalingMode;
        Vector3f particleScale;
        Vector3f shapeScale;
    };
    const Vector3f one(1.0f, 1.0f, 1.0f);
    const Case cases[] = {
        {0, Vector3f(6.0f, 6.0f, 6.0f), one}, // hierarchy
        {1, Vector3f(3.0f, 3.0f, 3.0f), one}, // local
        {2, one, Vector3f(6.0f, 6.0f, 6.0f)}, // shape
    };
    GameObject* parent = MakeGameObject("parent");
    TransformOf(parent)->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    ParticleSystem& system = *MakeSystem("fx", TransformOf(parent));
    Transform* transform = TransformOf(system.GetGameObject());
    transform->SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    transform->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    for (const Case& c : cases)
    {
        system.GetReadOnlyState().scalingMode = c.scalingMode;
        // Called directly because no update runs in this test, so nothing else would recompute the
        // cached data after the mode changes.
        system.UpdateTransformData();
        const ParticleSystemTransformData& data = system.GetState().transform;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(data.particleScale[axis], c.particleScale[axis], 1e-5f) << c.scalingMode;
            EXPECT_NEAR(data.shapeScale[axis], c.shapeScale[axis], 1e-5f) << c.scalingMode;
        }
        // The position follows the hierarchy in all three modes: local x of 1 under a parent
        // scaled by 2 lands at 2, even when the particle scale ignores the parent.
        EXPECT_EQ(data.emitterPosition, Vector3f(2.0f, 0.0f, 0.0f));
        EXPECT_NEAR(data.localToWorld.Get(0, 0), c.scalingMode == 2 ? 1.0f : c.particleScale.x, 1e-5f);
        const Vector3f back = data.worldToLocal.MultiplyPoint3(Vector3f(2.0f, 0.0f, 0.0f));
        EXPECT_NEAR(back.x, 0.0f, 1e-5f) << "the world-to-local matrix inverts it";
    }
}

TEST_F(ParticleSystemPlaybackTest, ActivationPlaysOnAwakeAndDeactivationStopsAndClears)
{
    GameObject* gameObject = MakeGameObject("fx");
    ParticleSystem& system = *Add<ParticleSystem>(gameObject);
    gameObject->Activate();
    EXPECT_EQ(system.GetState().playState, kParticleSystemPlaying) << "playOnAwake is on by default";
    EXPECT_GE(system.GetActiveIndex(), 0);

    // Lights only the module holds go back to the free list when the stopped system is
    // cleared; one a camera still holds stays in use.
    LightsModule& module = system.GetModules().lights;
    SharedLightData* lights[3] = {new SharedLightData(), new SharedLightData(), new SharedLightData()};
    for (SharedLightData* light : lights)
        module.activeLights.push_back(light);
    // This extra reference plays the part of a camera that still uses the light, so the module
    // must not recycle it.
    lights[2]->AddRef();
    system.Emit(3);
    system.Clear();
    EXPECT_EQ(module.activeLights.size(), 3u) << "an emitting system keeps its lights";

    system.Emit(3);
    // Deactivation stops the system before clearing it, unlike the Clear above that met a playing
    // system. That is why the lights can be sorted into free and still-used ones this time.
    gameObject->Deactivate(kDefaultDeactivate);
    const ParticleSystemState& state = system.GetState();
    EXPECT_EQ(state.playState, kParticleSystemStopped);
    EXPECT_TRUE(state.stoppedEmitting);
    EXPECT_TRUE(state.needsRestart);
    EXPECT_EQ(system.GetParticleCount(), 0);
    EXPECT_EQ(system.GetActiveIndex(), -1);
    ASSERT_EQ(module.activeLights.size(), 1u);
    EXPECT_EQ(module.activeLights[0], lights[2]);
    ASSERT_EQ(module.freeLights.size(), 2u);
    EXPECT_EQ(module.freeLights[0], lights[0]);
    EXPECT_EQ(module.freeLights[1], lights[1]);
    // Gives back the reference taken above. The light stays in the module's active list, so the
    // test must not delete it here.
    lights[2]->Release();

    // Destruction takes the shape module out of its source list.
    ParticleListLink sources;
    // A list head local to the test. Destroying the game object must unlink the module from it, or
    // the head would be left pointing into freed memory.
    system.GetModules().shape.sourceLink.LinkBefore(sources);
    DestroyGameObject(gameObject);
    EXPECT_TRUE(sources.IsAlone());
}

// The collision module's random lanes must depend on the system's seed alone, so that a fixed seed
// gives repeatable results after a load and after each restart. The whole state of 16 words is
// compared.
TEST_F(ParticleSystemPlaybackTest, LoadingAndRestartingSeedTheCollisionLanesFromTheSystemsSeed)
{
    ParticleSystem& system = *MakeSystem("fx");
    ParticleSystemReadOnlyState& header = system.GetReadOnlyState();
    header.autoRandomSeed = false;
    header.randomSeed = 4321;
    // A reference to the live generator, so both loops below compare its current words.
    const RandomGenerator4& lanes = system.GetModules().collision.random;
    RandomGenerator4 expected;
    expected.SetSeed(4321u);

    system.OnLoaded(0);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(lanes.m_Words[k], expected.m_Words[k]) << "after the load, word " << k;

    // Draws move the lanes on; a restart of the emission seeds them again.
    system.GetModules().collision.random.SetSeed(1u);
    system.Play();
    system.Stop(kStopEmittingAndClear);
    system.Play();
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(lanes.m_Words[k], expected.m_Words[k]) << "after the restart, word " << k;
}
