/*
 * Unit tests that build particle systems on game objects, set header, module and state fields
 * directly, run one operation and compare the results. The record tests write a system to bytes,
 * or make an older record by hand, and read it back through a type tree into another system, so
 * that clamping, seed handling and version conversion show in the copy. The particle tests push
 * script records in and read them, or the arrays beneath, back out. No frame is stepped here: a
 * play state comes from a direct assignment or from the call under test. Systems start stopped
 * with play on awake off, which many of the expectations rely on.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// TEST_F takes the suite name from the fixture's type name, so the alias lets these tests report
// as ParticleSystemTest while they use the shared component fixture.
typedef ParticleSystemComponentTest ParticleSystemTest;

// Reads another system's record into system: the record names the other system's game
// object as its owner, so system's own is put back.
template<typename Read>
void KeepingOwner(ParticleSystem& system, Read read)
{
    // Fetched before the read, because afterwards the system no longer knows its own game object.
    GameObject* owner = system.GetGameObject();
    // An ASSERT inside the callable returns from the callable alone, so the owner is put back even
    // when the read fails.
    read();
    system.SetGameObjectInternal(owner);
}

// Collects the direct children in sibling order and does not descend, so a module counts as one
// name whatever fields it holds.
std::vector<std::string> ChildNames(const TypeTreeIterator& node)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    return names;
}

// Reads a hand-made record of an older version: `describe` builds the stored fields
// below the root, which carries `version`.
template<typename Describe>
void ReadStored(ParticleSystem& system, int version, Describe describe, const dynamic_array<uint8_t>& bytes)
{
    // The tree holds just the fields that the callable describes. Their order and sizes must match
    // the bytes the caller wrote, since the bytes carry no names to match them by.
    TypeTree tree;
    {
        // The builder has a block of its own, so it is gone before the finished tree is used for
        // the read.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "ParticleSystem", nullptr, 0);
        // Set while the root field is open, so that the version belongs to the root; a module
        // record opened inside it sets its own.
        build.SetVersion(version);
        describe(build);
        build.EndField();
    }
    // A failed ASSERT leaves this helper but not the test that called it; the test is marked as
    // failed and goes on to its own checks.
    ASSERT_TRUE(ReadObjectChecked(system, tree, bytes));
}

dynamic_array<uint8_t> StoredBytes(StreamWriteTransfer& writer)
{
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}
} // namespace

TEST_F(ParticleSystemTest, ANewSystemHasTheMainEmissionAndShapeModulesEnabled)
{
    ParticleSystem& system = *MakeSystem("fx");
    std::vector<std::string> enabled;
    // The visit follows record order, so the comparison below checks the order of the three names
    // as well as the set of enabled modules.
    system.GetModules().ForEachModuleInRecordOrder([&](const char* name, ParticleSystemModule& module) {
        if (module.enabled)
            enabled.push_back(name);
    });
    EXPECT_EQ(enabled, std::vector<std::string>({"InitialModule", "ShapeModule", "EmissionModule"}));
    const ParticleSystemState& state = system.GetState();
    EXPECT_EQ(state.playState, kParticleSystemStopped);
    EXPECT_TRUE(state.needsRestart);
    EXPECT_FALSE(state.stoppedEmitting);
    // An index of -1 means that the system is not in the manager's list of active systems.
    EXPECT_EQ(system.GetActiveIndex(), -1);
    EXPECT_EQ(ParticleSystem::GetTypeStatic()->persistentTypeID, 198);
    EXPECT_EQ(ParticleSystemRenderer::GetTypeStatic()->persistentTypeID, 199);

    // The force module's frame generator and a constructed collision module's four lanes
    // start at the seed-0 state; the system's activation reseeds the collision lanes from
    // its seed (lane k from seed + 367 k).
    const RandomGenerator::State force = system.GetModules().force.GetFrameGenerator().GetState();
    EXPECT_EQ(force.x, 0u);
    EXPECT_EQ(force.y, 1u);
    // Each word is the one before it times 1812433253, plus 1, modulo 2^32. From 0 that gives 1,
    // then 1812433254, then 1900727103.
    EXPECT_EQ(force.z, 1812433254u);
    EXPECT_EQ(force.w, 1900727103u);
    // A bare module that belongs to no system, so no activation has reseeded its lanes.
    const CollisionModule constructed;
    const uint32_t* words = constructed.random.m_Words;
    for (int lane = 0; lane < 4; ++lane)
    {
        // The sixteen words are grouped by state word and not by lane: entries 0 to 3 are the
        // first word of the four lanes, 4 to 7 the second, and so on. Lane 2 therefore uses
        // entries 2, 6, 10 and 14.
        EXPECT_EQ(words[lane], 0u);
        EXPECT_EQ(words[4 + lane], 1u);
        EXPECT_EQ(words[8 + lane], 1812433254u);
        EXPECT_EQ(words[12 + lane], 1900727103u);
    }
    // Unsigned, so that adding the lane offsets wraps instead of overflowing for a large or
    // negative seed.
    const uint32_t seed = static_cast<uint32_t>(system.GetReadOnlyState().randomSeed);
    // The first word of a state is the seed itself, so these four entries are enough to tell the
    // lane seeds: lane 2 must hold seed + 734.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(system.GetModules().collision.random.m_Words[lane], seed + 367u * static_cast<uint32_t>(lane)) << lane;
}

TEST_F(ParticleSystemTest, TheRecordListsTheHeaderThenTheModulesWithTrailsBehindLights)
{
    ParticleSystem& system = *MakeSystem("fx");
    TypeTree tree;
    BuildTypeTreeForObject(system, tree, 0);
    std::vector<std::string> names = ChildNames(tree.Root());
    // Seventeen header fields followed by twenty-two modules. The order is part of the stored
    // format, so moving a name here means that the layout of the record has changed.
    const std::vector<std::string> header = {"lengthInSec", "simulationSpeed", "stopAction", "cullingMode", "ringBufferMode",
        "ringBufferLoopRange", "looping", "prewarm", "playOnAwake", "useUnscaledTime", "autoRandomSeed",
        "useRigidbodyForVelocity", "startDelay", "moveWithTransform", "moveWithCustomTransform", "scalingMode", "randomSeed",
        "InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule", "ColorModule", "UVModule",
        "VelocityModule", "InheritVelocityModule", "ForceModule", "ExternalForcesModule", "ClampVelocityModule", "NoiseModule",
        "SizeBySpeedModule", "RotationBySpeedModule", "ColorBySpeedModule", "CollisionModule", "TriggerModule", "SubModule",
        "LightsModule", "TrailModule", "CustomDataModule"};
    // Has to stop the test on failure: with fewer names, the subtraction below would give an
    // iterator before the start of the vector.
    ASSERT_GE(names.size(), header.size());
    // Drops whatever the tree lists ahead of the system's own fields and compares the last 39
    // names.
    names.erase(names.begin(), names.end() - static_cast<std::ptrdiff_t>(header.size()));
    EXPECT_EQ(names, header);
    EXPECT_EQ(tree.Root().GetNode().m_Version, ParticleSystem::kVersion);
    const TypeTreeIterator initial = tree.Root().FindChildByPath("InitialModule");
    EXPECT_STREQ(initial.GetTypeName(), "InitialModule");
    EXPECT_EQ(ChildNames(initial), std::vector<std::string>({"enabled", "startLifetime", "startSpeed", "startColor", "startSize",
        "startSizeY", "startSizeZ", "startRotationX", "startRotationY", "startRotation", "randomizeRotationDirection",
        "maxNumParticles", "size3D", "rotation3D", "gravityModifier"}));
    // The range is marked for flow style, which puts a small value on a single line in text form.
    EXPECT_NE(tree.Root().FindChildByPath("ringBufferLoopRange").GetNode().m_MetaFlag & kFlowStyleMetaFlag, 0u);
}

TEST_F(ParticleSystemTest, OutOfRangeValuesAreClampedByEveryPass)
{
    ParticleSystem& source = *MakeSystem("source");
    ParticleSystemReadOnlyState& h = source.GetReadOnlyState();
    // Assigned to the fields and not through setters, since SetDuration would already turn 0.01
    // into 0.05 and leave nothing for the passes to clamp.
    h.lengthInSec = 0.01f;
    h.simulationSpeed = 250.0f;
    h.stopAction = 7;
    h.ringBufferLoopRange = Vector2f(-1.0f, 2.0f);
    source.GetModules().initial.maxNumParticles = -5;
    source.GetModules().initial.startLifetime.Reset(kMMCScalar, 0.0f);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(source, bytes, 0);
    TypeTree tree;
    BuildTypeTreeForObject(source, tree, 0);
    // The write clamps the values it has written, too.
    EXPECT_EQ(source.GetReadOnlyState().lengthInSec, 0.05f);

    // The same bytes go through both ways of reading, the plain one and the one checked against
    // the type tree, and both must clamp alike.
    for (bool checked : {false, true})
    {
        // A new system for each pass, so that values clamped by the first cannot make the second
        // one succeed.
        ParticleSystem& copy = *MakeSystem("copy");
        KeepingOwner(copy, [&] {
            if (checked)
                ASSERT_TRUE(ReadObjectChecked(copy, tree, bytes));
            else
                ReadObjectFromBytes(copy, bytes, 0);
        });
        const ParticleSystemReadOnlyState& r = copy.GetReadOnlyState();
        EXPECT_EQ(r.lengthInSec, 0.05f) << checked;
        EXPECT_EQ(r.simulationSpeed, 100.0f);
        // The stored 7 lies above the highest stop action and comes back as 3, the upper limit,
        // not as a default.
        EXPECT_EQ(r.stopAction, 3);
        EXPECT_EQ(r.ringBufferLoopRange, Vector2f(0.0f, 1.0f));
        EXPECT_EQ(copy.GetModules().initial.maxNumParticles, 0);
        // A start lifetime of zero is raised to a small positive value, so a division by it stays
        // finite.
        EXPECT_EQ(copy.GetModules().initial.startLifetime.GetScalar(), 0.0001f);
        // A read changes the modules, so the earlier answer on whether the system is procedural no
        // longer counts.
        EXPECT_TRUE(copy.GetState().proceduralInvalid);
    }

    struct Case
    {
        float duration, expectedDuration, speed, expectedSpeed;
    };
    // The first two rows go past each limit once: duration is held to 0.05 to 100000 and speed to
    // 0 to 100. The third row lies inside both and must pass through unchanged.
    const Case cases[] = {{1e9f, 100000.0f, -1.0f, 0.0f}, {0.01f, 0.05f, 250.0f, 100.0f}, {2.0f, 2.0f, 3.0f, 3.0f}};
    for (const Case& c : cases)
    {
        ParticleSystemReadOnlyState state;
        state.SetDuration(c.duration);
        state.SetSimulationSpeed(c.speed);
        EXPECT_EQ(state.lengthInSec, c.expectedDuration);
        EXPECT_EQ(state.simulationSpeed, c.expectedSpeed);
    }
    source.SetMaxNumParticles(-3);
    EXPECT_EQ(source.GetModules().initial.GetMaxNumParticles(), 0);
}

TEST_F(ParticleSystemTest, AnAutomaticSeedIsWrittenAsZeroAndNotReadBack)
{
    ParticleSystem& source = *MakeSystem("source");
    source.GetReadOnlyState().autoRandomSeed = true;
    source.GetReadOnlyState().randomSeed = 77;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(source, bytes, 0);
    TypeTree tree;
    BuildTypeTreeForObject(source, tree, 0);
    ParticleSystem& copy = *MakeSystem("copy");
    // 5 differs from both the written 0 and the source's 77, so its survival shows that the read
    // took neither.
    copy.GetReadOnlyState().randomSeed = 5;
    KeepingOwner(copy, [&] { ASSERT_TRUE(ReadObjectChecked(copy, tree, bytes)); });
    EXPECT_EQ(copy.GetReadOnlyState().randomSeed, 5);
    // The zero goes into the bytes alone; writing leaves the seed of the live system as it was.
    EXPECT_EQ(source.GetReadOnlyState().randomSeed, 77);

    // Bytes of the seed: the last header field, just before the first module record.
    source.GetReadOnlyState().autoRandomSeed = false;
    dynamic_array<uint8_t> fixedBytes;
    WriteObjectToBytes(source, fixedBytes, 0);
    // The tree built before the change still fits, because switching the flag alters values and
    // not the layout of the record.
    KeepingOwner(copy, [&] { ASSERT_TRUE(ReadObjectChecked(copy, tree, fixedBytes)); });
    EXPECT_FALSE(copy.GetReadOnlyState().autoRandomSeed);
    EXPECT_EQ(copy.GetReadOnlyState().randomSeed, 77);
}

TEST_F(ParticleSystemTest, OldRecordsAreConverted)
{
    // Version 3: a stored seed of 0 means an automatic seed.
    for (int32_t storedSeed : {0, 12})
    {
        ParticleSystem& system = *MakeSystem("v3");
        system.GetReadOnlyState().autoRandomSeed = storedSeed != 0; // the opposite of the expected result
        StreamWriteTransfer write;
        write.Write<int32_t>(storedSeed);
        ReadStored(system, 3, [](TypeTreeTransfer& build) { build.TransferBasic("randomSeed", "int", nullptr, 4); },
                   StoredBytes(write));
        EXPECT_EQ(system.GetReadOnlyState().autoRandomSeed, storedSeed == 0) << storedSeed;
        EXPECT_EQ(system.GetReadOnlyState().randomSeed, storedSeed);
    }

    // Version 1: no scaling mode stored, the delay a float, the former field name "speed".
    {
        ParticleSystem& system = *MakeSystem("v1");
        StreamWriteTransfer write;
        write.Write<float>(3.0f);
        write.Write<float>(1.5f);
        ReadStored(system, 1,
                   [](TypeTreeTransfer& build) {
                       build.TransferBasic("speed", "float", nullptr, 4);
                       build.TransferBasic("startDelay", "float", nullptr, 4);
                   },
                   StoredBytes(write));
        const ParticleSystemReadOnlyState& h = system.GetReadOnlyState();
        // A record of this age has no scaling mode, so the conversion supplies 2 in its place.
        EXPECT_EQ(h.scalingMode, 2);
        // The plain float becomes a constant curve holding the same 1.5 seconds.
        EXPECT_EQ(h.startDelay.GetState(), kMMCScalar);
        EXPECT_EQ(h.startDelay.GetScalar(), 1.5f);
        EXPECT_TRUE(system.GetState().transformChanged);
    }

    // Version 1 main module: a positive legacy inherit velocity enables the module.
    for (float inherit : {0.3f, 0.0f})
    {
        ParticleSystem& system = *MakeSystem("inherit");
        StreamWriteTransfer write;
        write.Write<uint8_t>(1);
        // The bool takes one byte and the padding moves the next float to a four-byte boundary. It
        // has to match the Align in the described tree, or the two floats would be read from the
        // wrong offsets.
        write.Align();
        write.Write<float>(inherit);
        write.Write<float>(-2.0f);
        ReadStored(system, 1,
                   [](TypeTreeTransfer& build) {
                       build.BeginField("InitialModule", "InitialModule", nullptr, 0);
                       // The module record carries a version of its own, separate from the one
                       // ReadStored puts on the root.
                       build.SetVersion(1);
                       build.TransferBasic("enabled", "bool", nullptr, 1);
                       build.Align();
                       build.TransferBasic("inheritVelocity", "float", nullptr, 4);
                       build.TransferBasic("gravityModifier", "float", nullptr, 4);
                       build.EndField();
                   },
                   StoredBytes(write));
        const InheritVelocityModule& module = system.GetModules().inheritVelocity;
        EXPECT_EQ(module.enabled, inherit > 0.0f) << inherit;
        if (inherit > 0.0f)
        {
            EXPECT_EQ(module.curve.GetScalar(), 0.3f);
        }
        // Gravity, stored as a plain float, must arrive as a constant in both cases, whether or
        // not the velocity before it was moved to the other module.
        EXPECT_EQ(system.GetModules().initial.gravityModifier.GetScalar(), -2.0f);
        EXPECT_EQ(system.GetModules().initial.gravityModifier.GetState(), kMMCScalar);
    }

    // Version 4: the simulation space was a bool; without it the system simulates locally.
    struct SpaceCase
    {
        bool stored;
        uint8_t value;
        int32_t expected;
    };
    // The old flag meant moving with the transform: 1 becomes local space and 0 becomes world
    // space. The third row leaves the field out and must give local.
    for (const SpaceCase& c : {SpaceCase{true, 1, kSimulationSpaceLocal}, SpaceCase{true, 0, kSimulationSpaceWorld},
                               SpaceCase{false, 0, kSimulationSpaceLocal}})
    {
        ParticleSystem& system = *MakeSystem("v4");
        // Starts from the custom space, which no case expects, so a value left untouched by the
        // read cannot pass.
        system.GetReadOnlyState().moveWithTransform = kSimulationSpaceCustom;
        StreamWriteTransfer write;
        if (c.stored)
            write.Write<uint8_t>(c.value);
        // Gives the record one field and one byte even in the case that stores no flag.
        write.Write<uint8_t>(0);
        ReadStored(system, 4,
                   [&](TypeTreeTransfer& build) {
                       if (c.stored)
                           build.TransferBasic("moveWithTransform", "bool", nullptr, 1);
                       build.TransferBasic("pad", "UInt8", nullptr, 1);
                   },
                   StoredBytes(write));
        EXPECT_EQ(system.GetReadOnlyState().moveWithTransform, c.expected) << c.stored << int(c.value);
    }

    // Version 5: the culling mode follows the procedural test.
    for (bool procedural : {true, false})
    {
        ParticleSystem& system = *MakeSystem("v5");
        // Noise is the switch for the test: enabled, it makes the system non-procedural; disabled,
        // the system stays procedural.
        system.GetModules().noise.enabled = !procedural;
        StreamWriteTransfer write;
        write.Write<int32_t>(0);
        // Stores only the stop action, so the culling mode has to come from the conversion: pause
        // and catch up for a procedural system, always simulate otherwise.
        ReadStored(system, 5, [](TypeTreeTransfer& build) { build.TransferBasic("stopAction", "int", nullptr, 4); },
                   StoredBytes(write));
        EXPECT_EQ(system.GetReadOnlyState().cullingMode, procedural ? kCullingPauseAndCatchup : kCullingAlwaysSimulate);
        EXPECT_EQ(system.GetState().procedural, procedural);
    }
}

TEST_F(ParticleSystemTest, ConsistencyKeepsPrewarmWithLoopingAndWithoutDelay)
{
    struct Case
    {
        bool looping, prewarm, expectPrewarm;
        float expectDelay;
    };
    // Prewarm without looping is dropped and the delay of 2 stays. With both set, prewarm wins and
    // the delay falls to 0. Looping alone changes nothing.
    const Case cases[] = {{false, true, false, 2.0f}, {true, true, true, 0.0f}, {true, false, false, 2.0f}};
    for (const Case& c : cases)
    {
        ParticleSystem& system = *MakeSystem("fx");
        ParticleSystemReadOnlyState& h = system.GetReadOnlyState();
        h.looping = c.looping;
        h.prewarm = c.prewarm;
        // Begins as a curve, so the constant state checked below can only be the work of
        // CheckConsistency.
        h.startDelay.Reset(kMMCCurve, 2.0f);
        system.CheckConsistency();
        EXPECT_EQ(h.prewarm, c.expectPrewarm);
        EXPECT_EQ(h.startDelay.GetScalar(), c.expectDelay);
        if (c.expectDelay == 0.0f)
        {
            EXPECT_EQ(h.startDelay.GetState(), kMMCScalar);
        }
    }
}

TEST_F(ParticleSystemTest, ResetAddsARendererAndDrawsASeed)
{
    ParticleSystem& system = *MakeSystem("fx");
    // These four values all differ from what a reset must leave, so each check below fails if its
    // field is skipped.
    system.GetReadOnlyState().autoRandomSeed = false;
    system.GetReadOnlyState().randomSeed = 0;
    system.GetReadOnlyState().lengthInSec = 9.0f;
    system.GetModules().trail.enabled = true;
    // The manager's generator and a local one start from the same seed, so the first number drawn
    // locally predicts the seed that Reset takes from the manager.
    GetParticleSystemManager()->GetRandom().SetSeed(3);
    RandomGenerator expected(3);
    system.Reset();
    EXPECT_EQ(static_cast<uint32_t>(system.GetReadOnlyState().randomSeed), expected.Get());
    EXPECT_TRUE(system.GetReadOnlyState().autoRandomSeed);
    EXPECT_EQ(system.GetReadOnlyState().lengthInSec, 5.0f);
    EXPECT_FALSE(system.GetModules().trail.enabled);
    EXPECT_NE(system.GetGameObject()->QueryComponent<ParticleSystemRenderer>(), nullptr);
    system.Reset(); // a second reset adds no second renderer
    size_t renderers = 0;
    for (size_t i = 0; i < system.GetGameObject()->GetComponentCount(); ++i)
        renderers += system.GetGameObject()->GetComponentAt(i)->GetTypeInfo() == ParticleSystemRenderer::GetTypeStatic();
    EXPECT_EQ(renderers, 1u);
}

TEST_F(ParticleSystemTest, GettingParticlesStaysWithinTheLivingOnes)
{
    ParticleSystem& system = *MakeSystem("fx");
    std::vector<ScriptParticle> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(MakeRecord(float(i)));
    system.SetParticles(five.data(), 5, 0);
    ASSERT_EQ(system.GetParticleCount(), 5);

    struct Case
    {
        int32_t capacity, size, offset, expected;
        float firstX;
    };
    // A size of -1 asks for all particles from the offset on, and the capacity limits the result
    // further. With five living, size 2 at offset 1 copies particles 1 and 2, offset 4 leaves one,
    // and offset 5 or more leaves none.
    const Case cases[] = {{8, -1, 0, 5, 0.0f}, {3, -1, 0, 3, 0.0f}, {8, 2, 1, 2, 1.0f}, {8, -1, 4, 1, 4.0f},
                          {8, -1, 5, 0, 0.0f}, {8, -1, 9, 0, 0.0f}, {8, 0, 0, 0, 0.0f}};
    for (const Case& c : cases)
    {
        // All eight slots are filled with -1 whatever capacity is passed, so a copy that runs past
        // its limit shows up as a changed marker inside the buffer.
        std::vector<ScriptParticle> out(8, MakeRecord(-1.0f));
        EXPECT_EQ(system.GetParticles(out.data(), c.capacity, c.size, c.offset), c.expected) << c.offset << " " << c.size;
        if (c.expected > 0)
        {
            EXPECT_EQ(out[0].position.x, c.firstX);
        }
        // At most five are expected out of eight slots, so this index stays in range.
        EXPECT_EQ(out[c.expected].position.x, -1.0f); // nothing beyond the copied ones
    }
    EXPECT_TRUE(system.GetParticles().Has(ParticleSystemParticles::kAxisOfRotation));
    EXPECT_EQ(system.GetParticles().GetIntegerArrayCount(), 2);
}

TEST_F(ParticleSystemTest, SettingParticlesReplacesThemAndKillsTheDeadOnes)
{
    ParticleSystem& system = *MakeSystem("fx");
    std::vector<ScriptParticle> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(MakeRecord(float(i)));
    // Ten go in first, so that any left over from the larger set would show in the count after the
    // smaller one.
    system.SetParticles(ten.data(), 10, 0);
    // The second record has no lifetime left. The third has 5 seconds left against a start
    // lifetime of 2, which is more than it can have.
    const ScriptParticle three[3] = {MakeRecord(10.0f), MakeRecord(11.0f, 0.0f), MakeRecord(12.0f, 5.0f)};
    system.SetParticles(three, 3, 0);
    ASSERT_EQ(system.GetParticleCount(), 2); // the one without remaining lifetime died
    ScriptParticle out[2];
    ASSERT_EQ(system.GetParticles(out, 2, -1, 0), 2);
    EXPECT_EQ(out[0].position.x, 10.0f);
    EXPECT_EQ(out[1].position.x, 12.0f);
    EXPECT_FLOAT_EQ(out[1].remainingLifetime, 2.0f); // clamped to the start lifetime
    EXPECT_TRUE(system.GetState().proceduralInvalid);
    // The bounds follow the new particles at once, without a simulation step.
    EXPECT_EQ(system.GetState().boundsMax.x, 12.0f);

    // An offset past the count fills the gap with the first record instead of leaving
    // live slots unwritten.
    const ScriptParticle late = MakeRecord(7.0f);
    // Two particles live in slots 0 and 1. Writing one record at offset 4 makes the count 5, with
    // slot 4 as the record itself and slots 2 and 3 as the filled gap.
    system.SetParticles(&late, 1, 4);
    ASSERT_EQ(system.GetParticleCount(), 5);
    ScriptParticle all[5];
    ASSERT_EQ(system.GetParticles(all, 5, -1, 0), 5);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(all[i].position.x, 7.0f) << i;
}

TEST_F(ParticleSystemTest, LegacyEmitAppendsOrOnlyGrowsTheLargestSize)
{
    ParticleSystem& system = *MakeSystem("fx");
    ScriptParticle dead = MakeRecord(1.0f, 0.0f);
    dead.startSize = Vector3f(4.0f, 2.0f, 1.0f);
    system.EmitParticle(dead);
    EXPECT_EQ(system.GetParticleCount(), 0);
    // The largest of the three axes counts, here 4, and it is recorded although the particle
    // itself is not added.
    EXPECT_EQ(system.GetState().largestParticleSize, 4.0f);
    EXPECT_EQ(system.GetState().playState, kParticleSystemStopped);

    ScriptParticle live = MakeRecord(2.0f);
    live.flags = ScriptParticle::kFlag3DRotation;
    system.EmitParticle(live);
    EXPECT_EQ(system.GetParticleCount(), 1);
    EXPECT_EQ(system.GetState().playState, kParticleSystemPlaying);
    // Emitting by hand sets the system playing so that the particle is simulated, but does not
    // start its own emission.
    EXPECT_TRUE(system.GetState().stoppedEmitting);
    EXPECT_TRUE(system.GetState().rotation3DForced);
    EXPECT_TRUE(system.GetParticles().Uses3DRotation());
    EXPECT_GE(system.GetActiveIndex(), 0);
    // Index 0 is the x axis and 3 the last slot of the first group, though only one particle
    // lives. The free slots repeat its value, so code that handles four at a time reads defined
    // numbers.
    EXPECT_EQ(system.GetParticles().position[0][3], 2.0f); // the group of four is padded
}

TEST_F(ParticleSystemTest, StopAndClearLeaveTheirStates)
{
    ParticleSystem& empty = *MakeSystem("empty");
    // Set by hand, because EmitParticle would start the system but also leave a living particle in
    // it.
    empty.GetState().playState = kParticleSystemPlaying;
    // With no particles to wait for, a stop of the emission alone ends the system at once.
    empty.Stop(kStopEmitting);
    EXPECT_EQ(empty.GetState().playState, kParticleSystemStopped);
    EXPECT_TRUE(empty.GetState().needsRestart);

    ParticleSystem& busy = *MakeSystem("busy");
    const ScriptParticle one = MakeRecord(1.0f);
    busy.EmitParticle(one);
    busy.Stop(kStopEmitting);
    EXPECT_EQ(busy.GetState().playState, kParticleSystemPlaying); // living particles run out
    EXPECT_EQ(busy.GetParticleCount(), 1);
    busy.Stop(kStopEmittingAndClear);
    EXPECT_EQ(busy.GetState().playState, kParticleSystemStopped);
    EXPECT_EQ(busy.GetParticleCount(), 0);

    // A clear of an emitting system keeps it playing.
    ParticleSystem& playing = *MakeSystem("playing");
    playing.GetState().playState = kParticleSystemPlaying;
    playing.EmitParticle(one);
    // EmitParticle has just marked the emission as stopped, so the flag is cleared after it to
    // make this a system that still emits.
    playing.GetState().stoppedEmitting = false;
    playing.Clear();
    EXPECT_EQ(playing.GetParticleCount(), 0);
    EXPECT_EQ(playing.GetState().playState, kParticleSystemPlaying);
}

TEST_F(ParticleSystemTest, HierarchyStopsReachSubEmittersOnlyThroughTheirParent)
{
    for (int32_t behavior : {kStopEmitting, kStopEmittingAndClear})
    {
        ParticleSystem& parent = *MakeSystem("parent");
        Transform* parentTransform = TransformOf(parent.GetGameObject());
        ParticleSystem& child = *MakeSystem("child", parentTransform);
        ParticleSystem& other = *MakeSystem("other", parentTransform);
        parent.GetModules().sub.enabled = true;
        SubEmitterEntry entry;
        // The entry makes the child a sub-emitter of the parent; its sibling stays an ordinary
        // child, reached through the hierarchy.
        entry.emitter = PPtr<ParticleSystem>(&child);
        parent.GetModules().sub.subEmitters.push_back(entry);
        const ScriptParticle one = MakeRecord(1.0f);
        child.EmitParticle(one);
        other.EmitParticle(one);

        ParticleSystem::StopWithChildren(*parentTransform, true, behavior);
        EXPECT_TRUE(parent.GetState().stoppedEmitting);
        EXPECT_TRUE(other.GetState().stoppedEmitting);
        EXPECT_EQ(other.GetParticleCount(), behavior == kStopEmitting ? 1 : 0);
        // With behaviour 1 the sub-emitter is left alone; with 0 it is stopped and cleared.
        EXPECT_EQ(child.GetParticleCount(), behavior == kStopEmitting ? 1 : 0) << behavior;
        EXPECT_EQ(child.GetState().needsRestart, true);
    }
}

TEST_F(ParticleSystemTest, PlayOnAwakeGoesDownToChildrenWithSystems)
{
    ParticleSystem& top = *MakeSystem("top");
    Transform* topTransform = TransformOf(top.GetGameObject());
    ParticleSystem& child = *MakeSystem("child", topTransform);
    // A game object without a particle system ends the walk, so the system beneath it keeps its
    // setting even though it is a descendant of the top one.
    GameObject* plain = MakeGameObject("plain", topTransform);
    ParticleSystem& belowPlain = *MakeSystem("belowPlain", TransformOf(plain));
    ParticleSystem& grandChild = *MakeSystem("grandChild", TransformOf(child.GetGameObject()));
    // The systems are made with playOnAwake off.
    top.SetPlayOnAwakeInHierarchy(true);
    EXPECT_TRUE(top.GetReadOnlyState().playOnAwake);
    EXPECT_TRUE(child.GetReadOnlyState().playOnAwake);
    EXPECT_TRUE(grandChild.GetReadOnlyState().playOnAwake);
    EXPECT_FALSE(belowPlain.GetReadOnlyState().playOnAwake);
}

TEST_F(ParticleSystemTest, TheModulesAskForTheArraysTheyNeed)
{
    ParticleSystem& system = *MakeSystem("fx");
    ParticleSystemModuleSet& modules = system.GetModules();
    ParticleSystemParticles& particles = system.GetParticles();
    // Gives a baseline: with the default modules neither optional array exists, so the ones found
    // later come from the settings changed here.
    system.EnsureRequiredArrays();
    EXPECT_FALSE(particles.Has(ParticleSystemParticles::kCurrentSize));
    EXPECT_FALSE(particles.Has(ParticleSystemParticles::kSpeedMultiplier));

    modules.size.enabled = true;
    modules.size.separateAxes = true;
    modules.velocity.enabled = true; // the constant 1 multiplies nothing
    modules.inheritVelocity.enabled = true;
    modules.inheritVelocity.curve.Reset(kMMCCurve, 1.0f);
    system.EnsureRequiredArrays();
    EXPECT_TRUE(particles.Has(ParticleSystemParticles::kCurrentSize));
    EXPECT_TRUE(particles.Uses3DSize());
    EXPECT_FALSE(particles.Has(ParticleSystemParticles::kSpeedMultiplier));
    EXPECT_TRUE(particles.Has(ParticleSystemParticles::kInheritedVelocity));

    modules.velocity.speedModifier.Reset(kMMCScalar, 2.0f);
    modules.size.separateAxes = false;
    // The needs are worked out afresh from the current settings on each call, so it has to run
    // again after a change; use of separate size axes can be withdrawn as well as added.
    system.EnsureRequiredArrays();
    EXPECT_TRUE(particles.Has(ParticleSystemParticles::kSpeedMultiplier));
    EXPECT_FALSE(particles.Uses3DSize()); // no longer asked for

    // The need can also come from the renderer on the same game object: drawing meshes takes a
    // rotation axis for each particle.
    Add<ParticleSystemRenderer>(system.GetGameObject())->renderMode = ParticleSystemRenderer::kRenderMesh;
    system.EnsureRequiredArrays();
    EXPECT_TRUE(particles.Has(ParticleSystemParticles::kAxisOfRotation));
}

TEST_F(ParticleSystemTest, CompletingAllPendingUpdatesVisitsEveryActiveSystem)
{
    ParticleSystem& first = *MakeSystem("first");
    ParticleSystem& second = *MakeSystem("second");
    ParticleSystemManager& manager = *GetParticleSystemManager();
    manager.AddActive(first);
    manager.AddActive(second);
    // Adding a system twice must leave a single entry, otherwise removing it once would leave a
    // stale pointer in the list.
    manager.AddActive(first);
    ASSERT_EQ(manager.GetActive().size(), 2u);
    // The fence is empty, so there is no job to wait for and only the pending mark is tested.
    first.SetPendingUpdate(JobFence());
    second.SetPendingUpdate(JobFence());
    manager.CompleteAllPendingUpdates();
    EXPECT_FALSE(first.IsUpdatePending());
    EXPECT_FALSE(second.IsUpdatePending());

    manager.RemoveActive(first);
    EXPECT_EQ(first.GetActiveIndex(), -1);
    // The second system moves into the freed place and its stored index follows from 1 to 0, so it
    // can still be found and removed by index.
    EXPECT_EQ(second.GetActiveIndex(), 0);
    EXPECT_EQ(manager.GetActive()[0], &second);
}

TEST_F(ParticleSystemTest, RenderColorsAreTintedAndConvertedToLinear)
{
    ParticleSystem& system = *MakeSystem("fx");
    // Red is in the lowest byte and alpha in the highest. 0x800A80FF has red 255, green 128, blue
    // 10 and alpha 128, which puts a channel on either side of the bend in the sRGB curve.
    const uint32_t inputs[] = {0x00000000u, 0xFFFFFFFFu, 0x800A80FFu, 0x40C8C8C8u, 0x12345678u};
    std::vector<ScriptParticle> records;
    for (uint32_t color : inputs)
    {
        ScriptParticle record = MakeRecord(0.0f);
        record.color = color;
        records.push_back(record);
    }
    system.SetParticles(records.data(), 5, 0);
    // Five particles take two groups of four, so there is room for eight colours.
    uint32_t colors[8] = {};
    ParticleSystem::ComputeRenderColors(system.GetModules(), system.GetParticles(), colors, nullptr, false);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(colors[i], inputs[i]);

    // Linear space: every colour channel through the sRGB curve (fast power, within one
    // step of the exact value), alpha unchanged.
    ParticleSystem::ComputeRenderColors(system.GetModules(), system.GetParticles(), colors, nullptr, true);
    for (int i = 0; i < 5; ++i)
    {
        for (int shift : {0, 8, 16})
        {
            const double c = ((inputs[i] >> shift) & 0xFF) / 255.0;
            // Small values take the straight part and the rest the power curve. A byte of 10 is
            // 0.039, giving 0.003 and so 1; a byte of 128 is 0.502, giving 0.216 and so 55.
            const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            const int expected = static_cast<int>(linear * 255.0 + 0.5);
            EXPECT_NEAR(static_cast<int>((colors[i] >> shift) & 0xFF), expected, 1) << i << " " << shift;
        }
        EXPECT_EQ(colors[i] >> 24, inputs[i] >> 24);
    }
    // Black and white must come out exactly; the tolerance of one step above does not extend to
    // the ends of the range.
    EXPECT_EQ(colors[0], 0x00000000u);
    EXPECT_EQ(colors[1], 0xFFFFFFFFu);

    // The colour module tints the copy, not the particles.
    ColorModule& tint = system.GetModules().color;
    tint.enabled = true;
    tint.gradient.Reset(kMMGColor);
    tint.gradient.maxColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    ParticleSystem::ComputeRenderColors(system.GetModules(), system.GetParticles(), colors, nullptr, false);
    // The input is 200 in each colour channel, multiplied by 1, 0.5 and 0. The mask leaves alpha
    // out of the comparison.
    EXPECT_EQ(colors[3] & 0x00FFFFFFu, 0x000064C8u); // (200, 100, 0)
    EXPECT_EQ(system.GetParticles().color[3], inputs[3]);
}

TEST_F(ParticleSystemTest, TheTextureSheetWritesEachParticlesFrame)
{
    ParticleSystem& system = *MakeSystem("fx");
    // Ages 0, 50 and 75 percent.
    std::vector<ScriptParticle> records = {MakeRecord(0.0f, 2.0f, 2.0f), MakeRecord(0.0f, 1.0f, 2.0f), MakeRecord(0.0f, 0.5f, 2.0f)};
    system.SetParticles(records.data(), 3, 0);
    UVModule& uv = system.GetModules().uv;
    uv.tilesX = 4;
    uv.tilesY = 2;
    uv.startFrame.Reset(kMMCScalar, 0.5f);
    uv.frameOverTime.Reset(kMMCCurve, 1.0f); // the ramp from 0 to 1 over the lifetime
    uint32_t colors[4];
    float frames[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    ParticleSystem::ComputeRenderColors(system.GetModules(), system.GetParticles(), colors, frames, false);
    EXPECT_EQ(frames[0], -1.0f) << "a disabled texture sheet writes nothing";

    uv.enabled = true;
    // A caller that wants colours alone passes no frame array, which has to work with the sheet
    // enabled too.
    ParticleSystem::ComputeRenderColors(system.GetModules(), system.GetParticles(), colors, nullptr, false);
    ParticleSystem::ComputeRenderColors(system.GetModules(), system.GetParticles(), colors, frames, false);
    // (start + over time) wrapped into [0, 1): the share of the sheet's 8 tiles.
    EXPECT_NEAR(frames[0], 0.5f, 1e-4f);
    // 0.5 + 0.5 is a full turn and wraps to 0, but rounding may leave it just under 1. Taking 1
    // off the upper half treats both results as the same point.
    EXPECT_NEAR(frames[1] < 0.5f ? frames[1] : frames[1] - 1.0f, 0.0f, 1e-4f);
    // 0.5 + 0.75 is 1.25, which wraps to 0.25.
    EXPECT_NEAR(frames[2], 0.25f, 1e-4f);
}

TEST_F(ParticleSystemTest, TilesAndWorldBoundsForTheRenderer)
{
    ParticleSystem& system = *MakeSystem("fx");
    int32_t x = 0, y = 0;
    system.GetModules().uv.tilesX = 4;
    system.GetModules().uv.tilesY = 2;
    // While the module is disabled its tile counts are ignored and the sheet counts as one tile.
    system.GetTextureSheetTiles(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    system.GetModules().uv.enabled = true;
    system.GetTextureSheetTiles(x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);

    ParticleSystemState& state = system.GetState();
    state.boundsMin = Vector3f(-1.0f, 0.0f, 2.0f);
    state.boundsMax = Vector3f(3.0f, 2.0f, 4.0f);
    state.transform.localToWorld.SetIdentity();
    state.transform.localToWorld.Get(0, 3) = 10.0f; // moved along x
    state.transform.localToWorld.Get(0, 0) = 2.0f;  // and scaled
    Vector3f center, extents;
    system.GetWorldBounds(center, extents);
    // The box has centre (1, 1, 3) and extents (2, 1, 1). Along x the centre becomes 1 * 2 + 10 =
    // 12 and the extent 2 * 2 = 4, as the offset moves the box without widening it.
    EXPECT_EQ(center, Vector3f(12.0f, 1.0f, 3.0f));
    EXPECT_EQ(extents, Vector3f(4.0f, 1.0f, 1.0f));
    // Particles simulated in world space have bounds that are already in world space, so the
    // matrix must not be applied to them again.
    system.GetReadOnlyState().moveWithTransform = kSimulationSpaceWorld;
    system.GetWorldBounds(center, extents);
    EXPECT_EQ(center, Vector3f(1.0f, 1.0f, 3.0f));
    EXPECT_EQ(extents, Vector3f(2.0f, 1.0f, 1.0f));
}
