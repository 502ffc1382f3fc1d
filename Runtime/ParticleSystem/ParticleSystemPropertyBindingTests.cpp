#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemForceFieldPropertyBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"

using KolvexAnimation::BoundCurveRecord;

namespace
{
// Adds nothing to IAnimation. The tests only need a non-null module to be set, since that is what
// lets the bindings be created.
class BindingTestAnimation : public IAnimation
{
};

// The arguments of the latest registrar call for one class. The defaults, -1 and null, tell a
// class that was never registered from one that was.
struct BindingRegistration
{
    const TypeRecord* type = nullptr;
    int bindingType = -1;
    KolvexAnimation::IGenericBinding* binding = nullptr;
};
// Slot 0 is for ParticleSystem and slot 1 for any other type. They live at namespace scope because
// the registrar lambda captures nothing and so has no fixture to write to.
BindingRegistration s_BindingRegistrations[2];

class ParticleBindingTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterParticleSystemClass();
        RegisterParticleSystemForceFieldClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        InitializeParticleSystemManager();
        // The slots outlive the fixture, so whatever the previous test left in them is cleared
        // before the registrar can be called again.
        s_BindingRegistrations[0] = s_BindingRegistrations[1] = BindingRegistration();
        // Has to be installed before the two Register calls below, or their registrations would
        // not be recorded. Withdrawing a binding arrives here too, with a null binding.
        KolvexAnimation::SetPropertyBindingRegistrar([](const TypeRecord* type, int bindingType, KolvexAnimation::IGenericBinding* binding) {
            s_BindingRegistrations[type == ParticleSystem::GetTypeStatic() ? 0 : 1] = {type, bindingType, binding};
        });
        // Must come before the Register calls: with no animation module they create no binding,
        // and the getters the tests use would return null.
        SetIAnimation(&m_Animation);
        RegisterParticleSystemPropertyBinding();
        RegisterParticleSystemForceFieldPropertyBinding();
    }
    // Undoes SetUp in reverse. The bindings are withdrawn while the registrar is still installed,
    // and the manager goes last because it was set up before everything but the base fixture's own
    // state. The registration test has already unregistered both bindings by this point, so the
    // Unregister calls also have to cope with nothing being registered.
    void TearDown() override
    {
        UnregisterParticleSystemForceFieldPropertyBinding();
        UnregisterParticleSystemPropertyBinding();
        // The module set here is a member of the fixture, so the global pointer must be cleared
        // before the fixture is destroyed.
        SetIAnimation(nullptr);
        KolvexAnimation::SetPropertyBindingRegistrar(nullptr);
        GameObjectTest::TearDown();
        CleanupParticleSystemManager();
    }

    // Binds the attribute as the animation system does: the name gives the key, the key
    // the bound index.
    template<typename Binding>
    BoundCurveRecord Bind(const Binding& binding, const char* attribute, Object* target, const char* valueType = "float")
    {
        BoundCurveRecord record;
        record.target = target;
        EXPECT_TRUE(binding.GenerateBinding(attribute, false, record)) << attribute;
        // The record's own propertyIndex is passed as the output argument, so the key lands in the
        // field that later reads and writes look up. The returned type must match as well, which
        // is why callers pass "bool" for switches.
        EXPECT_EQ(binding.GetBoundValue(target, record, record.propertyIndex), GetCoreValueType(valueType)) << attribute;
        return record;
    }
    // The component is added before the object is activated. Tests do not destroy the result
    // themselves, unlike the force fields they make with NewObject.
    ParticleSystem* MakeSystem()
    {
        GameObject* gameObject = MakeGameObject("fx");
        ParticleSystem* system = Add<ParticleSystem>(gameObject);
        gameObject->Activate();
        return system;
    }

    BindingTestAnimation m_Animation;
};
} // namespace

TEST_F(ParticleBindingTest, TheTablesAreRegisteredForTheirClassesOnlyWithAnimation)
{
    ASSERT_NE(GetParticleSystemPropertyBinding(), nullptr);
    EXPECT_EQ(s_BindingRegistrations[0].bindingType, 27);
    EXPECT_EQ(s_BindingRegistrations[0].binding, GetParticleSystemPropertyBinding());
    EXPECT_EQ(s_BindingRegistrations[1].type, ParticleSystemForceField::GetTypeStatic());
    EXPECT_EQ(s_BindingRegistrations[1].bindingType, 39);
    EXPECT_TRUE(GetParticleSystemPropertyBinding()->IsValid());
    // A key shared by two names would make the sort fail, so a valid table of 339 entries means
    // 339 different keys.
    EXPECT_EQ(GetParticleSystemPropertyBinding()->GetEntryCount(), 339u); // every module's table, no key twice
    EXPECT_EQ(GetParticleSystemForceFieldPropertyBinding()->GetProperties().GetCount(), 26);

    // The first withdrawal happens with the module still set and must reach the registrar as a
    // null binding. Only then is the module removed, so the second round of Register calls shows
    // that nothing is created without it.
    UnregisterParticleSystemForceFieldPropertyBinding();
    UnregisterParticleSystemPropertyBinding();
    EXPECT_EQ(s_BindingRegistrations[0].binding, nullptr);
    SetIAnimation(nullptr);
    RegisterParticleSystemPropertyBinding();
    RegisterParticleSystemForceFieldPropertyBinding();
    EXPECT_EQ(GetParticleSystemPropertyBinding(), nullptr);
    EXPECT_EQ(GetParticleSystemForceFieldPropertyBinding(), nullptr);
}

TEST_F(ParticleBindingTest, ParticleWritesClampSwitchAndRebuild)
{
    ParticleSystem& system = *MakeSystem();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    ParticleSystemModuleSet& m = system.GetModules();
    m.collision.m_Bounce.Reset(kMMCCurve, 1.0f); // a curve, so that its optimized form is rebuilt
    struct Case
    {
        const char* attribute;
        float written;
        // What a read returns after the write, which is the stored value once clamped and not the
        // value passed in.
        float read;
    };
    // The cases run in order on one system. For example, m_Bounce.scalar takes -3 as 0 and 5 as 2,
    // while orbitalOffsetY keeps -7.5 because it has no lower limit at 0.
    const Case cases[] = {
        {"CollisionModule.m_Bounce.scalar", -3.0f, 0.0f},
        {"CollisionModule.m_Bounce.scalar", 5.0f, 2.0f},
        {"CollisionModule.m_Dampen.minScalar", 1.5f, 1.0f},
        {"CollisionModule.radiusScale", 0.0f, 0.0001f},
        {"CollisionModule.maxKillSpeed", -1.0f, 0.0f},
        {"UVModule.fps", 0.0f, 0.0001f},
        {"UVModule.startFrame.scalar", 1.0f, 0.9999f},
        {"UVModule.speedRange.y", -2.0f, 0.0f},
        {"VelocityModule.orbitalOffsetY.minScalar", -7.5f, -7.5f},
        {"SizeModule.z.scalar", 3.0f, 3.0f},
        {"CustomDataModule.vector1_3.minScalar", 0.25f, 0.25f},
        {"CustomDataModule.color1.maxColor.b", 0.5f, 0.5f},
        {"ColorBySpeedModule.gradient.minColor.a", 0.75f, 0.75f},
        {"RotationBySpeedModule.range.x", -1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const BoundCurveRecord record = Bind(binding, c.attribute, &system);
        binding.SetFloatValue(record, c.written);
        // Exact comparison is right here: a clamped write stores the limit itself, so no rounding
        // comes between the two values.
        EXPECT_EQ(binding.GetFloatValue(record), c.read) << c.attribute << " " << c.written;
    }
    // Both m_Bounce writes went to a curve in curve mode, and the curve must still have its
    // optimized form afterwards.
    EXPECT_TRUE(m.collision.m_Bounce.IsOptimized());
    // In "vector1_3" the first digit picks the vector and the second its component. Checking the
    // member shows that the write did not just land somewhere the getter also reads.
    EXPECT_EQ(m.customData.vectors[1][3].GetMinScalar(), 0.25f);

    // A range write also raises the other component.
    m.colorBySpeed.range = Vector2f(1.0f, -4.0f);
    // Traced: x is written as -2 and clamped to 0, and y, which was not written, goes from -4 to 0
    // in the same call.
    binding.SetFloatValue(Bind(binding, "ColorBySpeedModule.range.x", &system), -2.0f);
    EXPECT_EQ(m.colorBySpeed.range, Vector2f(0.0f, 0.0f));

    // Switches: on outside +-0.001, read as 1 or 0.
    const BoundCurveRecord enabled = Bind(binding, "VelocityModule.enabled", &system, "bool");
    // The order makes each write after the first flip the switch: -1 turns it on, 0.0005 off,
    // 0.002 on and -0.0005 off. A write that did nothing would therefore be noticed.
    for (float value : {-1.0f, 0.0005f, 0.002f, -0.0005f})
    {
        binding.SetFloatValue(enabled, value);
        const bool on = value < -0.001f || value > 0.001f;
        EXPECT_EQ(m.velocity.enabled, on) << value;
        EXPECT_EQ(binding.GetFloatValue(enabled), on ? 1.0f : 0.0f);
    }
    // Checks only that the name binds and has type bool; nothing is written.
    Bind(binding, "CollisionModule.collidesWithDynamic", &system, "bool");
}

TEST_F(ParticleBindingTest, UnknownNamesAndObjectReferencesDoNotBind)
{
    ParticleSystem& system = *MakeSystem();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    BoundCurveRecord record;
    record.target = &system;
    EXPECT_FALSE(binding.GenerateBinding("VelocityModule.w.scalar", false, record));
    // The key is stored in the record even when no property has it, so the false return is the
    // caller's only sign from this call that the name is unknown.
    EXPECT_EQ(record.attributeHash, static_cast<uint32_t>(ParticleSystemPropertyKey("VelocityModule.w.scalar")));
    EXPECT_EQ(binding.GetBoundValue(&system, record, record.propertyIndex), nullptr);
    EXPECT_EQ(binding.GetFloatValue(record), 0.0f);
    binding.SetFloatValue(record, 4.0f); // ignored

    BoundCurveRecord reference;
    reference.target = &system;
    // The name alone decides this result, so asking for an object reference still succeeds. The
    // refusal comes later, from GetBoundValue, once the record is marked as an object reference.
    ASSERT_TRUE(binding.GenerateBinding("SizeModule.curve.scalar", true, reference));
    reference.isObjectReference = 1;
    int32_t index = -1;
    EXPECT_EQ(binding.GetBoundValue(&system, reference, index), nullptr);

    // A force field that is not a particle system reads 0 through the particle binding.
    ParticleSystemForceField* field = NewObject<ParticleSystemForceField>();
    // Binding does not look at the class of the target, so a force field binds to a particle
    // property. The mismatch shows only when the value is read, which then gives 0.
    const BoundCurveRecord foreign = Bind(binding, "SizeModule.curve.scalar", field);
    EXPECT_EQ(binding.GetFloatValue(foreign), 0.0f);
    // The field was made without a game object, so the test destroys it itself.
    Object::DestroyPersistentAware(field);
}

TEST_F(ParticleBindingTest, WritesCompleteThePendingUpdateFirst)
{
    ParticleSystem& system = *MakeSystem();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    // A default fence is enough to mark an update as pending; no real job has to run.
    system.SetPendingUpdate(JobFence());
    const BoundCurveRecord record = Bind(binding, "SizeModule.curve.scalar", &system);
    // The read has to come before the write, because the write clears the pending state that this
    // step checks.
    binding.GetFloatValue(record);
    EXPECT_TRUE(system.IsUpdatePending()); // reads do not wait
    binding.SetFloatValue(record, 2.0f);
    EXPECT_FALSE(system.IsUpdatePending());
}

TEST_F(ParticleBindingTest, ATableWithADuplicateKeyFailsToBuild)
{
    // Module and type are null because sorting looks at the keys only. Signed order gives -3, 5,
    // 9; compared as unsigned, -3 would be 4294967293 and come last.
    std::vector<ParticleSystemPropertyEntry> entries = {{5, nullptr, nullptr, 0}, {-3, nullptr, nullptr, 1}, {9, nullptr, nullptr, 2}};
    EXPECT_TRUE(ParticleSystemPropertyBinding::SortEntries(entries));
    EXPECT_EQ(entries[0].key, -3); // signed order
    entries.push_back({5, nullptr, nullptr, 3});
    // Must exist before the failing sort so that the logged error is counted.
    LogCapture capture;
    EXPECT_FALSE(ParticleSystemPropertyBinding::SortEntries(entries));
    EXPECT_EQ(capture.Count("Two particle system properties share one binding key"), 1);
}

TEST_F(ParticleBindingTest, ForceFieldWritesCopyASharedBlockFirst)
{
    ParticleSystemForceField* field = NewObject<ParticleSystemForceField>();
    const ParticleSystemForceFieldPropertyBinding& binding = *GetParticleSystemForceFieldPropertyBinding();

    const BoundCurveRecord drag = Bind(binding, "m_Parameters.m_Drag.minScalar", field);
    // With two constants the curve has separate low and high values, so writing minScalar as 0.25
    // must leave the scalar at 3.
    field->GetWritableParameters().m_DragCurve.Reset(kMMCTwoConstants, 3.0f);
    binding.SetFloatValue(drag, 0.25f);
    EXPECT_EQ(binding.GetFloatValue(drag), 0.25f);
    EXPECT_EQ(field->GetParameters().m_DragCurve.GetScalar(), 3.0f);

    const BoundCurveRecord bySize = Bind(binding, "m_Parameters.m_MultiplyDragByParticleSize", field, "bool");
    // The same dead band as the particle switches: 0.0005 lies within 0.001 of zero and reads as
    // off, while -0.5 is on although it is negative.
    binding.SetFloatValue(bySize, 0.0005f);
    EXPECT_FALSE(field->GetParameters().m_MultiplyDragByParticleSize);
    binding.SetFloatValue(bySize, -0.5f);
    EXPECT_TRUE(field->GetParameters().m_MultiplyDragByParticleSize);
    EXPECT_EQ(binding.GetFloatValue(bySize), 1.0f);

    const BoundCurveRecord randomnessX = Bind(binding, "m_Parameters.m_RotationRandomness.x", field);
    field->GetWritableParameters().m_RotationRandomness = Vector2f(0.1f, 0.2f);
    // Takes a reference to the block as a job would, so the field no longer owns it alone. The
    // next write has to go to a copy: the held block keeps (0.1, 0.2), and the field's new block
    // holds (0.9, 0.2), with y carried over.
    ParticleSystemForceFieldParameters* held = field->AcquireForJob();
    binding.SetFloatValue(randomnessX, 0.9f);
    EXPECT_NE(&field->GetParameters(), held);
    EXPECT_EQ(held->m_RotationRandomness, Vector2f(0.1f, 0.2f));
    EXPECT_EQ(field->GetParameters().m_RotationRandomness, Vector2f(0.9f, 0.2f));
    // Balances AcquireForJob. It comes after the last look at the held block, which the field no
    // longer uses and which may be freed here.
    held->Release();

    BoundCurveRecord shape;
    EXPECT_FALSE(binding.GenerateBinding("m_Parameters.m_Shape", false, shape));
    Object::DestroyPersistentAware(field);
}

TEST_F(ParticleBindingTest, EveryModuleHasItsTableAndKeysAreTheNamesCrc)
{
    const struct
    {
        const char* module;
        int32_t rows;
        int32_t expected;
    } tables[] = {
        {"Color", ColorModulePropertyBindings().GetRowCount(), 9},
        {"Emission", EmissionModulePropertyBindings().GetRowCount(), 54},
        {"Shape", ShapeModulePropertyBindings().GetRowCount(), 37},
        {"SizeBySpeed", SizeBySpeedModulePropertyBindings().GetRowCount(), 9},
        {"InheritVelocity", InheritVelocityModulePropertyBindings().GetRowCount(), 3},
        {"Noise", NoiseModulePropertyBindings().GetRowCount(), 25},
        {"Rotation", RotationModulePropertyBindings().GetRowCount(), 7},
        {"Trail", TrailModulePropertyBindings().GetRowCount(), 28},
        {"ExternalForces", ExternalForcesModulePropertyBindings().GetRowCount(), 2},
        {"Force", ForceModulePropertyBindings().GetRowCount(), 8},
        {"Lights", LightsModulePropertyBindings().GetRowCount(), 10},
        {"ClampVelocity", ClampVelocityModulePropertyBindings().GetRowCount(), 12},
        {"Initial", InitialModulePropertyBindings().GetRowCount(), 30},
        {"Trigger", TriggerModulePropertyBindings().GetRowCount(), 2},
    };
    int32_t total = 0;
    for (const auto& table : tables)
    {
        EXPECT_EQ(table.rows, table.expected) << table.module;
        total += table.rows;
    }
    // These 14 modules supply 236 of the table's 339 entries. The other seven supply the remaining
    // 103, so adding a row to a listed module changes its count here, this sum and the 339 above.
    EXPECT_EQ(total, 236);

    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    // Pins the hash itself. Animation data that stores keys can only be matched if a name keeps
    // hashing to the same number.
    EXPECT_EQ(ParticleSystemPropertyKey("RotationModule.x.scalar"), static_cast<int32_t>(0x5DDDA394u));
    const ParticleSystemPropertyEntry* entry = binding.Find(static_cast<int32_t>(0x5DDDA394u));
    ASSERT_NE(entry, nullptr);
    // Index 0 is the module's switch, so x.scalar is the first value after it.
    EXPECT_EQ(entry->index, 1);
    EXPECT_NE(dynamic_cast<const RotationModulePropertyBindings*>(entry->module), nullptr);
    const std::vector<ParticleSystemPropertyEntry>& entries = binding.GetEntries();
    // The strict comparison proves two things at once: the order the binary search relies on, and
    // that no key occurs twice.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1].key, entries[i].key) << "sorted as signed keys";
    // The system's three own settings come first in the initial table.
    for (const auto& [name, index] : {std::pair{"looping", 0}, std::pair{"simulationSpeed", 1}, std::pair{"startDelay", 2},
                                      std::pair{"InitialModule.startLifetime.scalar", 3}, std::pair{"InitialModule.gravityModifier.minScalar", 29}})
    {
        // The initial table has 30 rows, so index 29 is its last one. Checking both ends catches a
        // row inserted or moved in between.
        const ParticleSystemPropertyEntry* found = binding.Find(ParticleSystemPropertyKey(name));
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->index, index) << name;
    }
}

TEST_F(ParticleBindingTest, TheKeyIndexAnswersAsTheSearchDoes)
{
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    const std::vector<ParticleSystemPropertyEntry>& entries = binding.GetEntries();
    ASSERT_FALSE(entries.empty());
    // Find is the reference here: it depends only on the sorted order, while FindIndexed depends
    // on every key having been placed in one of its two slots.
    for (const ParticleSystemPropertyEntry& entry : entries)
    {
        const ParticleSystemPropertyBinding::ResolvedProperty indexed = binding.FindIndexed(entry.key);
        EXPECT_EQ(indexed.module, entry.module) << entry.key;
        EXPECT_EQ(indexed.index, entry.index) << entry.key;
        // The keys beside a present one are absent unless they belong to its neighbours.
        for (const int64_t near : {int64_t(entry.key) - 1, int64_t(entry.key) + 1})
        {
            // The neighbours are computed in 64 bits so that stepping past the smallest or largest
            // key does not overflow; such values are then skipped, as they are no keys.
            if (near < INT32_MIN || near > INT32_MAX)
                continue;
            const int32_t key = static_cast<int32_t>(near);
            const ParticleSystemPropertyEntry* searched = binding.Find(key);
            EXPECT_EQ(binding.FindIndexed(key).module, searched != nullptr ? searched->module : nullptr) << key;
        }
    }
    // Empty slots hold a key that no property has, so a look-up can match a slot by key and must
    // still report no module.
    for (const int32_t absent : {0, INT32_MIN, INT32_MAX, -1, ParticleSystemPropertyKey("VelocityModule.w.scalar")})
        EXPECT_EQ(binding.FindIndexed(absent).module, nullptr) << absent;
    // Spread keys, most of them absent: those landing on taken slots are told apart by
    // the whole key.
    size_t absentChecked = 0;
    // Multiplying by an odd number modulo 2^32 maps different k to different keys, so the 28572
    // steps give as many distinct keys spread over the whole range.
    for (uint32_t k = 0; k < 200000; k += 7)
        if (binding.Find(static_cast<int32_t>(k * 2654435761u)) == nullptr)
        {
            EXPECT_EQ(binding.FindIndexed(static_cast<int32_t>(k * 2654435761u)).module, nullptr);
            ++absentChecked;
        }
    // Guards against the loop passing without having compared anything.
    EXPECT_GT(absentChecked, 0u);
}

TEST_F(ParticleBindingTest, ModuleWritesKeepTheRecordsRanges)
{
    ParticleSystem& system = *MakeSystem();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    ParticleSystemModuleSet& m = system.GetModules();
    // The burst writes below address slots by position, so the test starts from a count of 0 to
    // show that a slot need not be in use to be written.
    ASSERT_EQ(m.emission.GetData().burstCount, 0);
    struct Case
    {
        const char* attribute;
        float written;
        float read;
    };
    // Whole-number properties drop the fraction and then stay in range: 3.9 gives 3 and 9.7 gives
    // 8. NaN gives 0. For 1e20 the expected 2147483648 is the float nearest to INT32_MAX, which a
    // float cannot hold exactly. The three m_BurstCount cases leave the count at 3, so slots 4, 5
    // and 7 are beyond it.
    const Case cases[] = {
        {"EmissionModule.m_BurstCount", 9.7f, 8.0f},
        {"EmissionModule.m_BurstCount", -2.0f, 0.0f},
        {"EmissionModule.m_BurstCount", 3.9f, 3.0f},
        {"EmissionModule.m_Bursts.Array.data[5].probability", 1.5f, 1.0f},
        {"EmissionModule.m_Bursts.Array.data[7].cycleCount", 2.9f, 2.0f},
        {"EmissionModule.m_Bursts.Array.data[7].cycleCount", std::nanf(""), 0.0f},
        {"EmissionModule.m_Bursts.Array.data[0].cycleCount", 1e20f, 2147483648.0f},
        {"EmissionModule.m_Bursts.Array.data[2].repeatInterval", 0.0f, 0.0001f},
        {"EmissionModule.m_Bursts.Array.data[4].countCurve.minScalar", -3.0f, 0.0f},
        {"EmissionModule.rateOverTime.scalar", 2e7f, 1e7f},
        {"InitialModule.startLifetime.minScalar", 0.0f, 0.0001f},
        {"InitialModule.startRotation.scalar", 2000.0f, 1745.3292f},
        {"InitialModule.startSize.scalar", -1.0f, 0.0f},
        {"InitialModule.randomizeRotationDirection", 4.0f, 1.0f},
        {"ShapeModule.arc.value", 400.0f, 360.0f},
        {"ShapeModule.angle", 95.0f, 90.0f},
        {"ShapeModule.radius.value", 0.0f, 0.0001f},
        {"ShapeModule.m_MeshMaterialIndex", -3.5f, 0.0f},
        {"ShapeModule.m_Position.y", -12.0f, -12.0f},
        {"NoiseModule.octaveScale", 9.0f, 4.0f},
        {"NoiseModule.frequency", 0.0f, 0.0001f},
        {"NoiseModule.strengthY.scalar", -2e5f, -1e5f},
        {"TrailModule.lifetime.scalar", 3.0f, 1.0f},
        {"TrailModule.widthOverTrail.minScalar", -1.0f, 0.0f},
        {"TrailModule.colorOverTrail.maxColor.g", 7.0f, 7.0f},
        {"LightsModule.ratio", 1.5f, 1.0f},
        {"LightsModule.rangeCurve.scalar", -2.0f, 0.0f},
        {"ClampVelocityModule.dampen", -1.0f, 0.0f},
        {"ClampVelocityModule.drag.scalar", -1.0f, 0.0f},
        {"TriggerModule.radiusScale", 0.0f, 0.0001f},
        {"InheritVelocityModule.m_Curve.scalar", 3e5f, 1e5f},
        {"SizeBySpeedModule.range.y", -1.0f, 0.0f},
        {"ExternalForcesModule.multiplier", -3.0f, -3.0f},
        {"ColorModule.gradient.maxColor.r", 2.0f, 2.0f},
        {"simulationSpeed", 500.0f, 100.0f},
        {"startDelay", -1.0f, -1.0f}, // kept as given
    };
    for (const Case& c : cases)
    {
        const BoundCurveRecord record = Bind(binding, c.attribute, &system);
        binding.SetFloatValue(record, c.written);
        EXPECT_EQ(binding.GetFloatValue(record), c.read) << c.attribute << " " << c.written;
    }
    EXPECT_EQ(m.emission.GetData().bursts[5].probability, 1.0f) << "a slot beyond the count in use";
    EXPECT_EQ(m.initial.startLifetime.GetMinScalar(), 0.0001f);

    // Writing one box axis clamps all three.
    m.shape.boxThickness = Vector3f(-1.0f, 0.5f, 3.0f);
    // Traced from (-1, 0.5, 3): y is written as 2 and clamped to 1, x is raised to 0 and z lowered
    // to 1, although only y was addressed.
    binding.SetFloatValue(Bind(binding, "ShapeModule.boxThickness.y", &system), 2.0f);
    EXPECT_EQ(m.shape.boxThickness, Vector3f(0.0f, 1.0f, 1.0f));

    // Switches read 1 or 0; damping is on for anything but 0.
    const struct
    {
        const char* attribute;
        float written;
        bool on;
    } switches[] = {
        {"RotationModule.enabled", 0.0005f, false},   {"RotationModule.enabled", -0.002f, true},
        {"NoiseModule.damping", 0.0005f, true},       {"NoiseModule.damping", 0.0f, false},
        {"TrailModule.dieWithParticles", 0.0f, false}, {"TrailModule.dieWithParticles", 1.0f, true},
        {"LightsModule.useParticleColor", 0.0f, false}, {"ShapeModule.m_UseMeshColors", 0.0f, false},
        {"ForceModule.randomizePerFrame", 5.0f, true}, {"looping", 0.0f, false},
        {"looping", 0.5f, true},
    };
    // The rows are not alike near zero: 0.0005 leaves RotationModule.enabled off but turns damping
    // on. The two looping cases run off and then on, so looping ends up on.
    for (const auto& c : switches)
    {
        const BoundCurveRecord record = Bind(binding, c.attribute, &system, "bool");
        binding.SetFloatValue(record, c.written);
        EXPECT_EQ(binding.GetFloatValue(record), c.on ? 1.0f : 0.0f) << c.attribute << " " << c.written;
    }
    // The attribute is called useParticleColor but the member it writes is color.
    EXPECT_FALSE(m.lights.color);
    EXPECT_TRUE(system.GetLooping());
}

TEST_F(ParticleBindingTest, CurveWritesRebuildAtOnceAndIndicesPastTheTableDoNothing)
{
    ParticleSystem& system = *MakeSystem();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    MinMaxCurve& z = system.GetModules().rotation.curve;
    z.Reset(kMMCCurve, 1.0f);
    // Sampled while the scalar is still 1, so it is the plain curve value that the write of 3
    // should triple.
    const float before = z.Evaluate(0.5f, 0.0f);
    binding.SetFloatValue(Bind(binding, "RotationModule.curve.scalar", &system), 3.0f);
    EXPECT_TRUE(z.IsOptimized());
    // If the optimized form were left stale, this would still return the old value. A small
    // tolerance is allowed because scaling inside the curve and scaling the sample may round
    // differently.
    EXPECT_NEAR(z.Evaluate(0.5f, 0.0f), 3.0f * before, 1e-5f);

    // A module's bindings hold only their row table and the placements, so a separate object works
    // on the system without the registered binding.
    const RotationModulePropertyBindings rotation;
    // The rotation table has 7 rows, indices 0 to 6, so 7 is the first index past the end and -1
    // the first before the start.
    EXPECT_EQ(rotation.GetFloatValue(system, 7), 0.0f);
    EXPECT_EQ(rotation.GetFloatValue(system, -1), 0.0f);
    rotation.SetFloatValue(system, 7, 5.0f);
    EXPECT_EQ(z.GetScalar(), 3.0f);
    // Row 5 is curve.scalar, which still holds the 3 written through the registered binding.
    EXPECT_EQ(rotation.GetFloatValue(system, 5), 3.0f);
}

TEST_F(ParticleBindingTest, TheSystemsOwnSettingsCompleteThePendingUpdateToo)
{
    ParticleSystem& system = *MakeSystem();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    for (const char* name : {"looping", "simulationSpeed", "startDelay"})
    {
        // Set again for each name, because the write of the previous round has cleared it.
        system.SetPendingUpdate(JobFence());
        const BoundCurveRecord record = Bind(binding, name, &system, std::string(name) == "looping" ? "bool" : "float");
        binding.SetFloatValue(record, 1.0f);
        EXPECT_FALSE(system.IsUpdatePending()) << name;
    }
}

TEST_F(ParticleBindingTest, BindingAndModuleWritesAndReadsMatchTheRowsOwnSetterAndGetter)
{
    // Three systems written alike: through the binding's key index, through the module
    // bindings, and through the rows' own setters and getters, which the first two must
    // match bit for bit wherever they reach the member themselves.
    ParticleSystem& bound = *MakeSystem();
    ParticleSystem& moduleWritten = *MakeSystem();
    ParticleSystem& reference = *MakeSystem();
    ParticleSystem* const systems[] = {&bound, &moduleWritten, &reference};
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    // Curves of each write form in curve mode, so that a write that skips its rebuild
    // leaves a stale optimized form behind.
    const auto curvesOf = [](ParticleSystem& system) {
        // The pointers lead into the system's own module set, so they are valid only while that
        // system exists.
        ParticleSystemModuleSet& m = system.GetModules();
        return std::vector<MinMaxCurve*>{&m.size.curve, &m.velocity.orbitalX, &m.collision.m_Bounce, &m.uv.startFrame,
                                         &m.initial.startLifetime, &m.emission.GetData().rateOverTime, &m.noise.remapY,
                                         &m.trail.widthOverTrail};
    };
    for (ParticleSystem* system : systems)
        for (MinMaxCurve* curve : curvesOf(*system))
            curve->Reset(kMMCTwoCurves, 1.0f);
    // Compares bytes because == would call NaN different from itself and -0 equal to 0, and both
    // values are written below.
    const auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; };
    const auto rowOf = [](const ParticleSystemPropertyEntry& entry) -> const ParticleSystemPropertyRow& {
        // The cast is to a reference, so an entry whose module has no row table throws here
        // instead of handing on a null pointer.
        return dynamic_cast<const ParticleSystemModuleRowBindings&>(*entry.module).GetRow(entry.index);
    };
    const std::vector<ParticleSystemPropertyEntry>& entries = binding.GetEntries();
    // Chosen to reach the edges: below and above the numeric limits, the sign of zero, the
    // switches' dead band, a fraction to drop, and NaN, for which every ordered comparison is
    // false. The systems are not reset between values, so each pass starts from the state the last
    // one left in all three.
    for (const float value : {-200000.0f, -0.0f, 0.0005f, 0.5f, 3.5f, 2e7f, std::nanf("")})
    {
        for (const ParticleSystemPropertyEntry& entry : entries)
        {
            BoundCurveRecord record;
            record.target = &bound;
            // Set directly rather than through Bind, because an entry has a key but no name. The
            // target and this key are all that a read or write needs.
            record.propertyIndex = entry.key;
            binding.SetFloatValue(record, value);
            entry.module->SetFloatValue(moduleWritten, entry.index, value);
            rowOf(entry).set(reference, value);
            const float expected = rowOf(entry).get(reference);
            EXPECT_TRUE(sameBits(binding.GetFloatValue(record), expected))
                << "key " << entry.key << " index " << entry.index << " after writing " << value;
            EXPECT_TRUE(sameBits(entry.module->GetFloatValue(moduleWritten, entry.index), expected))
                << "key " << entry.key << " index " << entry.index << " after writing " << value;
        }
        // Every property still agrees after the whole pass: no write reached another's member.
        for (const ParticleSystemPropertyEntry& entry : entries)
        {
            // The check after each write sees only the property just written. Going over the table
            // again finds a later write that strayed into a member already checked.
            const float expected = rowOf(entry).get(reference);
            EXPECT_TRUE(sameBits(rowOf(entry).get(bound), expected)) << "key " << entry.key << " after writing " << value;
            EXPECT_TRUE(sameBits(rowOf(entry).get(moduleWritten), expected)) << "key " << entry.key << " after writing " << value;
        }
        const std::vector<MinMaxCurve*> referenceCurves = curvesOf(reference);
        for (ParticleSystem* system : {&bound, &moduleWritten})
        {
            const std::vector<MinMaxCurve*> curves = curvesOf(*system);
            for (size_t i = 0; i < curves.size(); ++i)
            {
                // Compared with the reference system rather than with true, since the row's own
                // setter defines what state a curve should be in after each value.
                EXPECT_EQ(curves[i]->IsOptimized(), referenceCurves[i]->IsOptimized()) << "curve " << i << " after " << value;
                // Having an optimized form does not show that it is current, so the curves are
                // also sampled. A missed rebuild would give the value from an earlier scalar.
                EXPECT_TRUE(sameBits(curves[i]->Evaluate(0.3f, 0.6f), referenceCurves[i]->Evaluate(0.3f, 0.6f)))
                    << "curve " << i << " after writing " << value;
            }
        }
    }
}
