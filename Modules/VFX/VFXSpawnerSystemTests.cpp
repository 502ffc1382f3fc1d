/*
 * Builds small effect assets in memory, runs spawner systems on them, and checks the spawn count
 * left in CPU buffer 0 or the errors logged. A test first adds values, systems and tasks to
 * m_Asset, then makes the owner, whose constructor builds the buffers and the value store from the
 * asset, and then goes through Build, Play and Update. That order matters: a value added once the
 * owner exists is missing from its store until Rebuild. Spawners run on one owner and mapped to
 * the same buffer index share that output.
 */
#include "Modules/VFX/Public/VFXSpawnerSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/VFXSystemOwnerFixture.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class VFXSpawnerSystemTest : public VFXObjectTest
{
protected:
    // The base SetUp runs first, so that the object model is ready before NewObject makes the
    // asset.
    void SetUp() override
    {
        VFXObjectTest::SetUp();
        m_Asset = NewObject<VisualEffectAsset>();
        // CPU buffer 0: the spawner's output (spawnCount, then a Vector3f "position");
        // buffer 1: an OnPlay trigger; buffer 2: no spawnCount.
        VisualEffectInfo& infos = m_Asset->GetInfos();
        // Each description is filled before the next emplace_back, since growing the array may
        // move the earlier ones and leave this reference dangling.
        VFXCPUBufferDesc& output = infos.m_CPUBuffers.emplace_back();
        output.layout.push_back(MakeVFXLayoutElement("spawnCount", VFXValueType::kFloat, 0));
        output.layout.push_back(MakeVFXLayoutElement("position", VFXValueType::kVector3f, 1));
        output.capacity = 1;
        // Strides count 32-bit words: one for spawnCount and three for the Vector3f that starts at
        // word 1.
        output.stride = 4;
        VFXCPUBufferDesc& trigger = infos.m_CPUBuffers.emplace_back();
        trigger.layout.push_back(MakeVFXLayoutElement("spawnCount", VFXValueType::kFloat, 0));
        trigger.capacity = 1;
        trigger.stride = 1;
        VFXCPUBufferDesc& other = infos.m_CPUBuffers.emplace_back();
        other.layout.push_back(MakeVFXLayoutElement("size", VFXValueType::kFloat, 0));
        other.capacity = 1;
        other.stride = 1;
    }
    // A Float or Vector2f value as an op-1 expression; returns its expression index.
    int32_t AddValue(int32_t type, std::initializer_list<float> defaults)
    {
        dynamic_array<VFXExpression>& expressions = m_Asset->GetInfos().m_Expressions.m_Expressions;
        const int32_t index = int32_t(expressions.size());
        // The expression's value starts at word m_NextWord of the value store, and its type goes
        // in the last data slot. Four Vector2f values in a row therefore start at words 0, 2, 4
        // and 6.
        expressions.push_back(MakeVFXExpression(1, m_NextWord, 0, 0, 0, type));
        m_NextWord += int32_t(VFXValueType::GetWordCountQuiet(type));
        const float* d = defaults.begin();
        if (type == VFXValueType::kFloat)
            m_Asset->GetInfos().m_PropertySheet.m_Float.push_back({d[0], uint32_t(index)});
        else if (type == VFXValueType::kVector2f)
            m_Asset->GetInfos().m_PropertySheet.m_Vector2f.push_back({Vector2f(d[0], d[1]), uint32_t(index)});
        else if (type == VFXValueType::kVector3f)
            m_Asset->GetInfos().m_PropertySheet.m_Vector3f.push_back({Vector3f(d[0], d[1], d[2]), uint32_t(index)});
        // The types without a branch above get an expression but no property sheet entry.
        return index;
    }
    // The reference points into the asset's system array, so finish adding tasks to it before
    // adding another spawner. The default mapping sends the output to CPU buffer 0, the one Run
    // reads.
    VFXSystemDesc& AddSpawner(std::initializer_list<std::pair<const char*, int32_t>> buffers = {{"spawner_output", 0}})
    {
        VFXSystemDesc& system = m_Asset->GetSystems().emplace_back();
        system.type = kVFXSystemSpawner;
        for (const auto& [name, index] : buffers)
            system.buffers.push_back(MakeVFXMapping(name, index));
        return system;
    }
    static VFXTaskDesc& AddTask(VFXSystemDesc& system, int32_t type, std::initializer_list<std::pair<const char*, int32_t>> values = {})
    {
        VFXTaskDesc& task = system.tasks.emplace_back();
        task.type = type;
        for (const auto& [name, index] : values)
            task.values.push_back(MakeVFXMapping(name, index));
        return task;
    }
    // Create hands over a raw pointer and does not call Init, so both steps are done here before
    // the caller takes ownership. The static cast holds because tests build spawner descriptions
    // only through this helper; a description that fails validation gives null.
    std::unique_ptr<VFXSpawnerSystem> Build(VFXSystemOwnerFixture& owner, uint32_t index = 0)
    {
        VFXSystem* system = VFXSystem::Create(owner, index);
        if (system == nullptr)
            return nullptr;
        system->Init();
        return std::unique_ptr<VFXSpawnerSystem>(static_cast<VFXSpawnerSystem*>(system));
    }
    // The whole particles a reader takes after each of the updates.
    std::vector<int> Run(VFXSpawnerSystem& spawner, VFXSystemOwnerFixture& owner, int frames, float deltaTime)
    {
        std::vector<int> taken;
        VFXCommandList list;
        for (int i = 0; i < frames; ++i)
        {
            // One list serves for both list arguments, as the tests look at the CPU buffer and not
            // at recorded commands.
            spawner.Update(owner.Frame(deltaTime), list, list);
            // The buffer is read but not cleared between updates, so a fraction such as 0.83 stays
            // for the next update and shows here as 0.
            taken.push_back(int(std::trunc(owner.SpawnCount(0))));
        }
        return taken;
    }

    VisualEffectAsset* m_Asset = nullptr;
    // Next free word of the value store; AddValue moves it on by the word count of each type.
    int32_t m_NextWord = 0;
};

// Each row is a description with a fault and the message expected for it, counted exactly once in
// a fresh log. The row mapped to buffer 5 is out of range because SetUp makes three buffers, and
// the row mapped to buffer 2 fails because that layout holds "size" alone. The last two rows
// expect the same message: a trigger input does not stand in for an output, nor does an empty
// mapping list.
TEST_F(VFXSpawnerSystemTest, ValidationNamesEachFault)
{
    struct Case
    {
        const char* message;
        int32_t type;
        int32_t taskType;
        std::vector<std::pair<const char*, int32_t>> buffers;
    };
    const Case cases[] = {
        {"Unexpected base type for VFXSpawnerSystem", 2, kVFXSpawnerConstantRate, {{"spawner_output", 0}}},
        {"Invalid system type: 3", 3, kVFXSpawnerConstantRate, {{"spawner_output", 0}}},
        {"Unexpected task in spawner at : 0", 0, kVFXTaskInitialize, {{"spawner_output", 0}}},
        {"Unexpected buffer output : spawner_input", 0, kVFXSpawnerConstantRate, {{"spawner_input", 0}}},
        {"BufferMapping is out of range : 5 (max 3)", 0, kVFXSpawnerConstantRate, {{"spawner_output", 5}}},
        {"VFXCPUBuffer except a spawnCount in the layout", 0, kVFXSpawnerConstantRate, {{"spawner_output", 2}}},
        {"Unable to retrieve expected spawner_output", 0, kVFXSpawnerConstantRate, {{"spawner_input_OnPlay", 1}}},
        {"Unable to retrieve expected spawner_output", 0, kVFXSpawnerConstantRate, {}},
    };
    for (const Case& c : cases)
    {
        // Clearing keeps the description under test at index 0, the index passed to Create below.
        m_Asset->GetSystems().clear();
        VFXSystemDesc& system = m_Asset->GetSystems().emplace_back();
        system.type = c.type;
        for (const auto& [name, index] : c.buffers)
            system.buffers.push_back(MakeVFXMapping(name, index));
        AddTask(system, c.taskType);
        VFXSystemOwnerFixture owner(*m_Asset);
        LogCapture log;
        // The factory sends only spawner descriptions to the spawner's own check.
        if (c.type == kVFXSystemMesh)
            EXPECT_FALSE(VFXSpawnerSystem::Validate(system, owner));
        else
            EXPECT_EQ(nullptr, VFXSystem::Create(owner, 0)) << c.message;
        EXPECT_EQ(1, log.Count(c.message)) << c.message;
    }
}

// At a rate of 10, a step of 1/60 adds about 0.167, so five updates show 0 and the sixth reaches
// 1. The next step of 0.1 adds one more and again shows 1, not 2, so the whole particle already
// taken must be dropped while the fraction is kept.
TEST_F(VFXSpawnerSystemTest, ConstantRateCarriesTheFraction)
{
    const int32_t rate = AddValue(VFXValueType::kFloat, {10.0f});
    AddTask(AddSpawner(), kVFXSpawnerConstantRate, {{"Rate", rate}});
    VFXSystemOwnerFixture owner(*m_Asset);
    std::unique_ptr<VFXSpawnerSystem> spawner = Build(owner);
    ASSERT_NE(nullptr, spawner);
    EXPECT_EQ((std::vector<int>{0, 0}), Run(*spawner, owner, 2, 1.0f / 60.0f)); // stopped: nothing
    // Exact comparison works here because adding a float to itself is exact in binary.
    EXPECT_EQ(2.0f / 60.0f, spawner->GetState().GetTotalTime());               // time runs while stopped
    spawner->Play(owner.Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    // Play sets the clock back to zero, discarding the time gathered while stopped.
    EXPECT_EQ(0.0f, spawner->GetState().GetTotalTime());
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 1}), Run(*spawner, owner, 6, 1.0f / 60.0f));
    EXPECT_EQ((std::vector<int>{1}), Run(*spawner, owner, 1, 0.1f));
}

// Mapping buffer 1 as spawner_input_OnPlay lets its spawnCount start this spawner without a call
// to Play. A count of 0.9 is below the threshold and leaves it stopped; 1.0 starts it, and the
// burst is expected in that same update.
TEST_F(VFXSpawnerSystemTest, ChainedPlayFiresAtOneWholeSpawn)
{
    const int32_t count = AddValue(VFXValueType::kVector2f, {5.0f, 5.0f});
    const int32_t delay = AddValue(VFXValueType::kVector2f, {0.0f, 0.0f});
    AddTask(AddSpawner({{"spawner_output", 0}, {"spawner_input_OnPlay", 1}}), kVFXSpawnerBurst, {{"Count", count}, {"Delay", delay}});
    VFXSystemOwnerFixture owner(*m_Asset);
    std::unique_ptr<VFXSpawnerSystem> spawner = Build(owner);
    ASSERT_NE(nullptr, spawner);
    owner.SetSpawnCount(1, 0.9f);
    EXPECT_EQ((std::vector<int>{0}), Run(*spawner, owner, 1, 0.1f));
    EXPECT_FALSE(spawner->GetState().IsPlaying());
    owner.SetSpawnCount(1, 1.0f);
    EXPECT_EQ((std::vector<int>{5}), Run(*spawner, owner, 1, 0.1f)); // the trigger's count is not copied
    EXPECT_TRUE(spawner->GetState().IsPlaying());
    // The trigger is set back to zero so that the next updates do not count as new plays, which
    // would fire the burst again.
    owner.SetSpawnCount(1, 0.0f);
    EXPECT_EQ((std::vector<int>{0, 0}), Run(*spawner, owner, 2, 0.1f)); // one burst per play
}

TEST_F(VFXSpawnerSystemTest, DelayedBurstAndPeriodicBurstTiming)
{
    const int32_t count = AddValue(VFXValueType::kVector2f, {5.0f, 5.0f});
    const int32_t delay = AddValue(VFXValueType::kVector2f, {1.0f, 1.0f});
    const int32_t period = AddValue(VFXValueType::kVector2f, {0.5f, 0.5f});
    const int32_t bursts = AddValue(VFXValueType::kVector2f, {2.0f, 2.0f});
    AddTask(AddSpawner(), kVFXSpawnerBurst, {{"Count", count}, {"Delay", delay}});
    AddTask(AddSpawner(), kVFXSpawnerPeriodicBurst, {{"nb", bursts}, {"period", period}});
    VFXSystemOwnerFixture owner(*m_Asset);
    std::unique_ptr<VFXSpawnerSystem> burst = Build(owner, 0);
    burst->Play(owner.Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 5}), Run(*burst, owner, 5, 0.25f));

    // Two periods pass in each later update of a second: both bursts are taken.
    std::unique_ptr<VFXSpawnerSystem> periodic = Build(owner, 1);
    // Both spawners write CPU buffer 0, so the 5 left by the first is cleared before the second
    // one starts.
    owner.SetSpawnCount(0, 0.0f);
    periodic->Play(owner.Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    EXPECT_EQ((std::vector<int>{0, 4, 4}), Run(*periodic, owner, 3, 1.0f));
}

// The range is given as 30 to 10 to check that reversed bounds still work. A step of 0.1 turns
// those rates into 3 and 1, the limits tested below, with a small margin for float rounding.
TEST_F(VFXSpawnerSystemTest, VariableRateAndRandomRanges)
{
    const int32_t rates = AddValue(VFXValueType::kVector2f, {30.0f, 10.0f}); // min above max
    const int32_t period = AddValue(VFXValueType::kVector2f, {0.0f, 0.0f});
    AddTask(AddSpawner(), kVFXSpawnerVariableRate, {{"nb", rates}, {"period", period}});
    VFXSystemOwnerFixture owner(*m_Asset);
    std::unique_ptr<VFXSpawnerSystem> spawner = Build(owner);
    spawner->Play(owner.Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    VFXCommandList list;
    for (int i = 0; i < 4; ++i)
    {
        // Zeroed before each update so that a fraction kept from the last one cannot push the
        // count past the upper limit.
        owner.SetSpawnCount(0, 0.0f);
        spawner->Update(owner.Frame(0.1f), list, list);
        EXPECT_GE(owner.SpawnCount(0), 1.0f - 1e-5f);
        EXPECT_LE(owner.SpawnCount(0), 3.0f + 1e-5f);
    }
}

// Of the three tasks, the plain Vector3f is copied, the matrix is reported as an invalid type, and
// the unknown task type cannot be created. The expected task count of 2 shows that the matrix task
// is still kept while the unknown one is dropped.
TEST_F(VFXSpawnerSystemTest, SetAttributeCopiesPlainValuesOnly)
{
    const int32_t position = AddValue(VFXValueType::kVector3f, {1.0f, 2.0f, 3.0f});
    dynamic_array<VFXExpression>& expressions = m_Asset->GetInfos().m_Expressions.m_Expressions;
    const int32_t matrix = int32_t(expressions.size());
    // Added by hand, since AddValue has no matrix branch; word 20 lies past the three words the
    // position takes.
    expressions.push_back(MakeVFXExpression(1, 20, 0, 0, 0, VFXValueType::kMatrix4x4f));
    VFXSystemDesc& spawner = AddSpawner();
    AddTask(spawner, kVFXSpawnerSetAttribute, {{"position", position}});
    AddTask(spawner, kVFXSpawnerSetAttribute, {{"position", matrix}});
    AddTask(spawner, 0x10000007);
    VFXSystemOwnerFixture owner(*m_Asset);
    // The capture starts before Build because the messages checked below are expected from
    // building the tasks.
    LogCapture log;
    std::unique_ptr<VFXSpawnerSystem> system = Build(owner);
    EXPECT_EQ(1, log.Count("Invalid VFXValueType: 12"));
    EXPECT_EQ(1, log.Count("Failed to create spawner task"));
    EXPECT_EQ(2u, system->GetTaskCount());
    system->Play(owner.Frame(0.0f), m_Asset->GetEventAttributeTemplate());
    VFXCommandList list;
    system->Update(owner.Frame(0.1f), list, list);
    const uint32_t* words = owner.GetCPUBuffer(0)->GetElement(0);
    // Word 0 of the element is spawnCount, so x of the position is word 1 and z is word 3.
    EXPECT_EQ(VFXFloatBits(1.0f), words[1]);
    EXPECT_EQ(VFXFloatBits(3.0f), words[3]);
}
} // namespace
