/*
 * Checks the effect manager in two ways. Its step, dispatch-size and index-buffer arithmetic is
 * called directly with tables of numbers, while registration, frames, buffers and sorting run on a
 * real manager over a device that logs compute dispatches by kernel name. Test effects write into
 * that same log from their recorded commands, so a single list of strings shows how effect work
 * and the manager's own passes interleave. The fixture must install the device, the capabilities
 * and the manager before a test body runs, and the tests that need kernels then install shaders
 * before their first frame.
 */
#include "Modules/VFX/Public/VFXManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Modules/VFX/Public/VFXSystem.h"
#include "Modules/VFX/Public/VFXValues.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/VFX/VFXTestComputeShaders.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
// The remainder carries the difference between real and simulated time from frame to frame.
// Because the step count is rounded to nearest rather than down, that remainder may be negative as
// well as positive.
TEST(VFXManagerStepsTest, FixedStepsRoundToTheNearestStepAndAreCapped)
{
    const float step = 1.0f / 60.0f;
    const int maxSteps = VFXManager::ComputeMaxStepsPerFrame(0.05f, step);
    EXPECT_EQ(3, maxSteps);
    // A limit of 0.01 covers just 0.6 of a step, yet the result is one step, so a short limit does
    // not stop the simulation.
    EXPECT_EQ(1, VFXManager::ComputeMaxStepsPerFrame(0.01f, step));

    struct Case
    {
        float deltaTime;
        float remainder;
        float fixedDelta;
        float clampedDelta;
        float newRemainder;
    };
    // The third and fourth rows are consecutive frames of 0.024. The first is 1.44 steps, which
    // rounds to 1 and leaves about 0.0073; the second then holds about 0.0313, or 1.88 steps,
    // which rounds to 2. A negative delta yields no steps and no clamped time.
    const Case cases[] = {
        {0.05f, 0.0f, 3 * step, 0.05f, 0.0f},
        {0.2f, 0.0f, 3 * step, 0.05f, 0.0f}, // twelve steps due, three taken, the rest dropped
        {0.024f, 0.0f, step, 0.024f, 0.024f - step},
        {0.024f, 0.024f - step, 2 * step, 0.024f, 0.048f - 3 * step},
        {-0.05f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The maximum delta of 0.05 bounds the clamped delta, while maxSteps bounds the fixed one,
        // so both limits have to be passed in.
        const VFXFrameSteps steps = VFXManager::ComputeFrameSteps(c.deltaTime, c.remainder, step, 0.05f, maxSteps);
        EXPECT_NEAR(c.fixedDelta, steps.fixedDelta, 1e-6f) << c.deltaTime;
        EXPECT_NEAR(c.clampedDelta, steps.clampedDelta, 1e-6f) << c.deltaTime;
        EXPECT_NEAR(c.newRemainder, steps.remainder, 1e-6f) << c.deltaTime;
    }
    // Two frames of 0.024 give 0.048 of real time against three steps, 0.05 of simulated time, so
    // the simulation is 0.002 ahead and the next frame starts with that debt.
    EXPECT_NEAR(-0.002f, VFXManager::ComputeFrameSteps(0.024f, 0.024f - step, step, 0.05f, maxSteps).remainder, 1e-4f);
}

// The remainder feeds the next call, so a NaN or infinity let into it would spoil all later
// frames. Each row therefore runs a bad frame and then an ordinary one from whatever the bad one
// left behind.
TEST(VFXManagerStepsTest, AFrameOfNoFiniteLengthOrOfAgesDoesNotStopLaterSteps)
{
    const float step = 1.0f / 60.0f;
    const int maxSteps = VFXManager::ComputeMaxStepsPerFrame(0.05f, step);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        float deltaTime;
        float remainder;
        float fixedDelta;
        float clampedDelta;
    };
    // The bad frame itself: a non-finite delta is no time, a non-finite remainder is none.
    const Case cases[] = {
        {nan, 0.0f, 0.0f, 0.0f},
        {infinity, 0.0f, 0.0f, 0.0f},
        {-infinity, 0.0f, 0.0f, 0.0f},
        {0.024f, nan, step, 0.024f},
        {0.024f, infinity, step, 0.024f},
        {1e30f, 0.0f, 3 * step, 0.05f},
    };
    for (const Case& c : cases)
    {
        const VFXFrameSteps bad = VFXManager::ComputeFrameSteps(c.deltaTime, c.remainder, step, 0.05f, maxSteps);
        EXPECT_EQ(c.fixedDelta, bad.fixedDelta) << c.deltaTime << " " << c.remainder;
        EXPECT_EQ(c.clampedDelta, bad.clampedDelta) << c.deltaTime << " " << c.remainder;
        // Fatal on failure, because the follow-up frame below means nothing when it starts from a
        // non-finite remainder.
        ASSERT_TRUE(std::isfinite(bad.remainder)) << c.deltaTime << " " << c.remainder;
        // The next ordinary frame steps as if the bad one had not carried anything.
        const VFXFrameSteps next = VFXManager::ComputeFrameSteps(step, bad.remainder, step, 0.05f, maxSteps);
        // One step of time plus the leftover must still round to one step. After the 0.024 rows
        // the leftover is about 0.0073, so the sum is again 1.44 steps.
        EXPECT_NEAR(step, next.fixedDelta, 1e-6f) << c.deltaTime << " " << c.remainder;
    }
}

// A thread group handles 64 items, and one dimension may hold at most 65535 groups. Larger counts
// are spread over the smallest y that brings x back under that limit, with x rounded up so that no
// item is left out.
TEST(VFXManagerStepsTest, DispatchSizesCoverEveryItem)
{
    struct Case
    {
        uint32_t count;
        uint32_t x;
        uint32_t y;
    };
    // 70000 items need 1093.75 groups, rounded to 1094. 65536 groups is one too many for a single
    // row and becomes 32768 x 2. 131071 groups is one more than two full rows of 65535, so y is 3
    // and x is 131071 / 3 rounded up, 43691, which covers 131073 groups.
    const Case cases[] = {{64, 1, 1}, {65, 2, 1}, {70000, 1094, 1}, {64u * 65536u, 32768, 2}, {64u * 70000u, 35000, 2}, {64u * 70001u, 35001, 2}, {64u * 131071u, 43691, 3}};
    for (const Case& c : cases)
    {
        const VFXDispatchSize size = VFXManager::ComputeDispatchSize(c.count);
        EXPECT_EQ(c.x, size.x) << c.count;
        EXPECT_EQ(c.y, size.y) << c.count;
        // Rounding both dimensions may give spare groups but never too few. The product is widened
        // to 64 bits so that it cannot wrap and hide a shortfall.
        EXPECT_GE(uint64_t(size.x) * size.y * 64, c.count);
    }
}

// Both shared buffers use 16-bit indices, so the primitive counts are as large as 65536 vertices
// allow: 16384 quads of 4 vertices, or 8192 cubes of 8.
TEST(VFXManagerStepsTest, SharedIndexBuffers)
{
    std::vector<uint16_t> quads(kVFXQuadCount * 6);
    BuildVFXQuadIndices(quads.data(), kVFXQuadCount);
    EXPECT_EQ(196608u, quads.size() * sizeof(uint16_t));
    // Each quad is two triangles that share the edge between its vertices 1 and 2. The second quad
    // repeats the pattern with 4 added to each index.
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7}), std::vector<uint16_t>(quads.begin(), quads.begin() + 12));
    // The last quad starts at vertex 4 * 16383 = 65532 and ends on 65535, the highest value the
    // index type can hold.
    EXPECT_EQ(65535u, quads.back());
    std::vector<uint16_t> cubes(kVFXCubeCount * 36);
    BuildVFXCubeIndices(cubes.data(), kVFXCubeCount);
    EXPECT_EQ(589824u, cubes.size() * sizeof(uint16_t));
    // Entry 36 is the first index of the second cube, so it is the first cube's vertex 0 moved on
    // by 8 vertices. The last cube's base is 8 * 8191 = 65528, and its pattern ends on vertex 1.
    EXPECT_EQ(8u + 0u, cubes[36]);
    EXPECT_EQ(8u * 8191u + 1u, cubes.back());
}

// A device whose compute programs are named after their kernels and whose buffers keep
// what is written into them, with one log for dispatches and the test's own commands.
class VFXTestDevice : public RecordingGfxDevice
{
public:
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label) override
    {
        RecordingGfxDevice::CreateComputeProgram(code, codeSize, label);
        // The handle returned is this class's own, not the one from the base class, so that a
        // dispatch can look the name up again. Counting starts at 1, which leaves 0 unused.
        programs[++lastProgram] = label;
        return lastProgram;
    }
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override
    {
        RecordingGfxDevice::DispatchComputeProgram(program, x, y, z);
        // Entries look like "Copy.CSVFXCopyBuffer 1x1x1": the program's label, then the group
        // counts. The tests compare these strings exactly, so a change of format here breaks them.
        log.push_back(programs[program] + " " + std::to_string(x) + "x" + std::to_string(y) + "x" + std::to_string(z));
    }
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        RecordingGfxDevice::SetComputeBufferData(buffer, data, size, offset);
        // Offset and size are in bytes, and the range must lie within the buffer's storage. The
        // cast relies on the buffers of this device being NullGfxBuffer objects.
        std::memcpy(static_cast<NullGfxBuffer*>(buffer)->Bytes() + offset, data, size);
    }
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override
    {
        RecordingGfxDevice::SetComputeBufferCounterValue(buffer, value);
        counters[buffer] = value;
    }

    ComputeProgramHandle lastProgram = 0;
    std::map<ComputeProgramHandle, std::string> programs;
    // Last counter value set for each buffer, so a test can check the append counter apart from
    // the buffer's contents.
    std::map<GfxBuffer*, uint32_t> counters;
    std::vector<std::string> log;
};

// The recorded commands are plain static functions without access to the fixture, so they reach
// the log through this pointer. It is set in SetUp and cleared in TearDown.
VFXTestDevice* s_Device = nullptr;

// An effect that records one command per frame into its layer and asks for one
// indirect-arguments record.
class TestEffect : public IVFXEffect
{
public:
    bool IsActiveInHierarchy() const override { return active; }
    int32_t GetAssetInstanceID() const override { return assetID; }
    void PrepareUpdate() override { ++prepared; }
    void UpdateFrame(float fixedDelta, float, VFXCommandList& updateList, VFXCommandList& renderList) override
    {
        // One entry is added per update, so the size of this vector also tells how many frames
        // reached the effect.
        deltas.push_back(fixedDelta);
        // With allocate left true a record is taken in each update. With it false, one is taken
        // only if the table already has capacity.
        if (GetVFXManager()->GetIndirectArgs().GetCapacity() != 0 || allocate)
            GetVFXManager()->GetIndirectArgs().Allocate();
        // The layer fills the key bits from 16 up, so layer 1 has key 65536 and sorts after the
        // low-numbered keys of layer 0. The manager's indirect pass for a layer has to run between
        // the two.
        updateList.Record(layer << 16, &LogCommand, nullptr);
        renderList.Record(0, &LogCamera, nullptr);
    }
    void EndUpdate() override { ++ended; }
    bool NeedsEndUpdate() const override { return needsEndUpdate; }
    bool PreparesOnlyObjectsAndProcessors() const override { return preparesOnlyObjectsAndProcessors; }
    void ReleaseAndClearRenderer() override { ++released; }

    static void LogCommand(VFXSystem*, const void*) { s_Device->log.push_back("effect"); }
    static void LogCamera(VFXSystem*, const void*)
    {
        // Logs whether a current camera is set at the moment the command runs, which is not when
        // it was recorded.
        s_Device->log.push_back(GetVFXManager()->GetCurrentCamera() != nullptr ? "camera" : "no camera");
    }

    bool active = true;
    bool allocate = true;
    bool needsEndUpdate = true;
    bool preparesOnlyObjectsAndProcessors = false;
    int32_t assetID = 0;
    uint32_t layer = 0;
    int prepared = 0;
    int ended = 0;
    int released = 0;
    std::vector<float> deltas;
};

class VFXManagerTest : public VFXObjectTest
{
protected:
    void RegisterTestClasses() override
    {
        VFXObjectTest::RegisterTestClasses();
        RegisterComputeShaderClass();
        RegisterVFXManagerClass();
    }
    // Order matters: the capabilities are reset before compute support is switched on, since a
    // later reset would discard the flag, and the device is in place before the manager is
    // created.
    void SetUp() override
    {
        VFXObjectTest::SetUp();
        RunStaticInitializers();
        ResetGraphicsCaps();
        GetGraphicsCaps().hasComputeShaders = true;
        m_Device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        s_Device = &m_Device;
        m_Manager = NewObject<VFXManager>();
        SetManagerInContext(kVFXManager, m_Manager);
    }
    // Graphics resources are released first, while the device they belong to is still installed.
    // The manager and the shaders are destroyed next, and only then are the device pointers
    // cleared and the base class torn down.
    void TearDown() override
    {
        m_Manager->ReleaseGraphicsResources();
        SetManagerInContext(kVFXManager, nullptr);
        Object::DestroyPersistentAware(m_Manager);
        for (ComputeShader* shader : m_Shaders)
            Object::DestroyPersistentAware(shader);
        s_Device = nullptr;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        ResetGraphicsCaps();
        VFXObjectTest::TearDown();
    }
    ComputeShader* MakeShader(const char* name, std::initializer_list<const char*> kernels)
    {
        ComputeShader* shader = MakeVFXTestComputeShader(name, kernels);
        // The fixture keeps the shader until TearDown destroys it, even after a test has replaced
        // it in the manager.
        m_Shaders.push_back(shader);
        return shader;
    }
    // The three shaders with the ten kernels; the copy shader may leave out the optional two.
    void InstallShaders(bool optionalKernels = true)
    {
        ComputeShader* indirect = MakeShader("Indirect", {"CSVFXIndirectArgs"});
        ComputeShader* copy = optionalKernels ? MakeShader("Copy", {"CSVFXCopyBuffer", "CSVFXInitDeadListBuffer", "CSVFXZeroInitBuffer"})
                                              : MakeShader("Copy", {"CSVFXCopyBuffer"});
        ComputeShader* sort = MakeShader("Sort", {"BitonicSort128", "BitonicSort1024", "BitonicSort4096", "BitonicPrePass", "MergePass", "MergeFinalPass"});
        m_Manager->SetShaders(indirect, copy, sort);
        // Clears whatever was dispatched earlier, so the log that a test examines starts after the
        // shaders were set.
        m_Device.log.clear();
    }
    // Reads back the first count 32-bit words of a buffer's contents. The caller must not ask for
    // more words than the buffer holds.
    static std::vector<uint32_t> Words(ComputeBuffer& buffer, size_t count)
    {
        const std::vector<uint8_t>& bytes = static_cast<NullGfxBuffer*>(buffer.GetGfxBuffer())->Contents();
        std::vector<uint32_t> words(count);
        std::memcpy(words.data(), bytes.data(), count * 4);
        return words;
    }

    VFXTestDevice m_Device;
    VFXManager* m_Manager = nullptr;
    std::vector<ComputeShader*> m_Shaders;
};

TEST_F(VFXManagerTest, NothingRunsWithoutEffectsOrRequiredKernels)
{
    InstallShaders();
    m_Manager->UpdateWithDeltaTime(0.05f);
    EXPECT_EQ(0u, m_Manager->GetFrameIndex());

    TestEffect effect;
    m_Manager->RegisterEffect(&effect);
    // m_Shaders follows the creation order in InstallShaders, so 1 is the copy shader and 2 the
    // sort shader. Only the indirect shader is taken away, and that alone must stop the frame
    // before any effect is prepared.
    m_Manager->SetShaders(nullptr, m_Shaders[1], m_Shaders[2]);
    m_Manager->UpdateWithDeltaTime(0.05f);
    EXPECT_EQ(0u, m_Manager->GetFrameIndex());
    EXPECT_EQ(-1, m_Manager->GetKernelIndex(kVFXKernelIndirectArgs));
    EXPECT_EQ(0, effect.prepared);
}

TEST_F(VFXManagerTest, FrameRunsEffectsThenOneIndirectPassPerLayer)
{
    InstallShaders();
    TestEffect first;
    TestEffect second;
    second.layer = 1;
    TestEffect inactive;
    inactive.active = false;
    m_Manager->RegisterEffect(&first);
    m_Manager->RegisterEffect(&second);
    m_Manager->RegisterEffect(&inactive);

    // The frame is 1.44 steps long and runs one. The leftover makes the second frame 1.88 steps,
    // which is why the deltas checked further down are one step and then two.
    m_Manager->UpdateWithDeltaTime(0.024f);
    EXPECT_EQ(1u, m_Manager->GetFrameIndex());
    // The second record grows the table as it is allocated, and the grown table carries its
    // extra output over with a GPU copy; the recorded commands run afterwards, layer by layer.
    EXPECT_EQ((std::vector<std::string>{"Copy.CSVFXCopyBuffer 1x1x1", "effect", "Indirect.CSVFXIndirectArgs 1x1x1", "effect", "Indirect.CSVFXIndirectArgs 1x1x1"}),
              m_Device.log);
    EXPECT_EQ(1, first.prepared);
    EXPECT_EQ(1, first.ended);
    EXPECT_EQ(0, inactive.prepared);
    m_Manager->UpdateWithDeltaTime(0.024f);
    EXPECT_NEAR(1.0f / 60.0f, first.deltas[0], 1e-7f);
    EXPECT_NEAR(2.0f / 60.0f, first.deltas[1], 1e-7f);

    // Every rendering camera runs the whole render list with itself as the current camera.
    m_Device.log.clear();
    // This is the device's address rather than a Camera object. The effects' render command just
    // compares the pointer with null, so being non-null is enough for this test.
    Camera* camera = reinterpret_cast<Camera*>(&m_Device);
    m_Manager->ProcessCamera(camera);
    m_Manager->ProcessCamera(camera);
    // Two active effects times two cameras give four entries. Two frames have run by now, so the
    // count also shows that the render list is rebuilt each frame, and that running it for one
    // camera does not empty it.
    EXPECT_EQ((std::vector<std::string>{"camera", "camera", "camera", "camera"}), m_Device.log);
    EXPECT_EQ(nullptr, m_Manager->GetCurrentCamera());

    m_Manager->UnregisterEffect(&second);
    // The inactive effect still counts as registered although frames skip it.
    EXPECT_EQ(2u, m_Manager->GetEffectCount());
}

// The end pass is all or nothing: one registered effect that needs it makes it run for the others
// too, and when the last such effect leaves it stops for everyone.
TEST_F(VFXManagerTest, TheEndPassReachesEveryEffectWhileOneThatNeedsItIsRegistered)
{
    InstallShaders();
    TestEffect needing;
    TestEffect quiet;
    quiet.needsEndUpdate = false;
    TestEffect stranger;
    enum Action
    {
        kRegister,
        kUnregister
    };
    // The rows build on each other and must stay in this order. After the fourth row the entries
    // are needing, quiet, needing, giving two calls and one; unregistering needing then removes
    // both of its entries at once. Removing the stranger must leave the bookkeeping untouched.
    const struct
    {
        const char* what;
        Action action;
        TestEffect* effect;
        int needingEnds, quietEnds; // calls in the frame after the step: one per entry
    } steps[] = {
        {"an effect that needs it", kRegister, &needing, 1, 0},
        {"an effect never registered leaves", kUnregister, &stranger, 1, 0},
        {"one that does not is reached too", kRegister, &quiet, 1, 1},
        {"the one that needs it twice", kRegister, &needing, 2, 1},
        {"leaving takes both entries", kUnregister, &needing, 0, 0},
        {"back once", kRegister, &needing, 1, 1},
        {"the quiet one leaves", kUnregister, &quiet, 1, 0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.action == kRegister)
            m_Manager->RegisterEffect(step.effect);
        else
            m_Manager->UnregisterEffect(step.effect);
        // The counters accumulate over all rows, so each row compares differences rather than
        // totals.
        const int needingBefore = needing.ended;
        const int quietBefore = quiet.ended;
        m_Manager->UpdateWithDeltaTime(0.02f);
        EXPECT_EQ(needing.ended - needingBefore, step.needingEnds);
        EXPECT_EQ(quiet.ended - quietBefore, step.quietEnds);
    }
}

// An effect that prepares only objects and processors has nothing to do while no container holds
// an object reference and no task has cached a processor. The pass can then be skipped, but the
// frame's update must still happen.
TEST_F(VFXManagerTest, ThePreparationPassRunsOnlyWhileAnEffectCouldChangeAnythingInIt)
{
    InstallShaders();
    // These counts are static and not tied to this fixture, so anything left over from elsewhere
    // would make the first row fail for an unrelated reason.
    ASSERT_EQ(VFXValueContainer::GetCountHoldingObjects(), 0u);
    ASSERT_EQ(VFXCachedProcessor::GetFilledCount(), 0u);
    TestEffect plain;
    plain.preparesOnlyObjectsAndProcessors = true;
    TestEffect other;
    VFXValueContainer values;
    values.GetWordArray().resize_initialized(2, 0u);
    VisualEffectAsset* processor = NewObject<VisualEffectAsset>();
    VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
    // The task merely refers to the processor here. The cache is filled by ResolveProcessor in a
    // later row, which is what the filled count follows.
    asset->GetSystems().emplace_back().tasks.emplace_back().processor = PPtr<NamedObject>(processor);
    m_Manager->RegisterEffect(&plain);
    // Each change acts on the state left by the rows before it. When the other effect joins, plain
    // is prepared as well, because the pass runs over all effects once one of them needs it. The
    // last row fills the cache again before destroying the asset, so the filled count has to drop
    // through the destruction itself.
    const struct
    {
        const char* what;
        std::function<void()> change;
        int plainPrepared, otherPrepared; // in the frame after the change
    } steps[] = {
        {"nothing held anywhere", [] {}, 0, 0},
        {"a container gains an object reference", [&] { values.SetObject(0, processor->GetInstanceID()); }, 1, 0},
        {"a reference to nothing still is one", [&] { values.SetObject(0, 0); }, 1, 0},
        {"the container lets its references go", [&] { values.Clear(); }, 0, 0},
        {"a task caches its processor", [&] { VFXSystem::ResolveProcessor(asset->GetSystem(0).tasks[0]); }, 1, 0},
        {"the asset drops it", [&] { asset->InvalidateTaskProcessors(); }, 0, 0},
        {"an effect that prepares more joins", [&] { m_Manager->RegisterEffect(&other); }, 1, 1},
        {"and leaves", [&] { m_Manager->UnregisterEffect(&other); }, 0, 0},
        {"an asset destroyed while it holds a processor", [&] {
             VFXSystem::ResolveProcessor(asset->GetSystem(0).tasks[0]);
             Object::DestroyPersistentAware(asset);
         }, 0, 0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        const int plainBefore = plain.prepared;
        const int otherBefore = other.prepared;
        const size_t updatesBefore = plain.deltas.size();
        m_Manager->UpdateWithDeltaTime(0.02f);
        EXPECT_EQ(plain.prepared - plainBefore, step.plainPrepared);
        EXPECT_EQ(other.prepared - otherBefore, step.otherPrepared);
        // The update runs in each row, including those where preparation was skipped.
        EXPECT_EQ(plain.deltas.size(), updatesBefore + 1);
    }
    // The asset was already destroyed by the last row, so the processor is the one object left to
    // destroy.
    Object::DestroyPersistentAware(processor);
}

TEST_F(VFXManagerTest, DeadListAndZeroFillUseTheCpuForSmallBuffers)
{
    InstallShaders(false);
    TestEffect effect;
    m_Manager->RegisterEffect(&effect);
    ComputeBuffer deadList(100, 4, kComputeBufferAppend);
    m_Manager->InitDeadListBuffer(&deadList, 3);
    // The list holds the free indices in descending order. Consuming an append buffer takes from
    // the end, so index 0 is handed out first, and the counter must equal the number of entries
    // written.
    EXPECT_EQ((std::vector<uint32_t>{2, 1, 0}), Words(deadList, 3));
    EXPECT_EQ(3u, m_Device.counters[deadList.GetGfxBuffer()]);
    // Without the optional kernel a long list is written from the CPU too.
    m_Manager->InitDeadListBuffer(&deadList, 100);
    EXPECT_EQ(99u, Words(deadList, 1)[0]);
    EXPECT_TRUE(m_Device.log.empty());

    m_Manager->CheckConsistency();
    // A shader that is present but lacks the kernel gives -2, whereas a shader that is not set at
    // all gives -1, as in the test with the null indirect shader.
    EXPECT_EQ(-2, m_Manager->GetKernelIndex(kVFXKernelZeroInitBuffer));
    InstallShaders(true);
    m_Manager->InitDeadListBuffer(&deadList, 100);
    m_Manager->ZeroInitBuffer(&deadList, 10);
    m_Manager->ZeroInitBuffer(&deadList, 65);
    // Both 100 and 65 items need two groups of 64. The fill of 10 words is missing from the log
    // because it is small enough to be written from the CPU.
    EXPECT_EQ((std::vector<std::string>{"Copy.CSVFXInitDeadListBuffer 2x1x1", "Copy.CSVFXZeroInitBuffer 2x1x1"}), m_Device.log);
    // The first word was 99 after the earlier list, and the 10-word fill, which made no dispatch,
    // is what overwrites it with zero.
    EXPECT_EQ(0u, Words(deadList, 1)[0]);
}

// A small count is sorted by one kernel straight from input to output. Larger counts are first
// sorted in blocks of 4096, and merge passes then double the sorted length until a final pass
// covers the whole count and writes the output.
TEST_F(VFXManagerTest, SortPlansPrepassAndMergePasses)
{
    InstallShaders();
    TestEffect effect;
    m_Manager->RegisterEffect(&effect);
    // One element each is enough, since the test examines the planned passes and the dispatch
    // sizes, not sorted data.
    ComputeBuffer input(1, 4, 0);
    ComputeBuffer scratch(1, 4, 0);
    ComputeBuffer output(1, 4, 0);
    struct Pass
    {
        ComputeBuffer* from;
        ComputeBuffer* to;
        int kernel;
        int32_t subArraySize;
    };
    struct Case
    {
        uint32_t count;
        std::vector<Pass> passes;
    };
    const int prepass = 3; // BitonicPrePass in the sort shader
    const int merge = 4;   // MergePass
    const int final = 5;   // MergeFinalPass
    // For 20000 items the sorted runs grow from 4096 to 8192 to 16384, and the final pass joins
    // those. The merges alternate between scratch and input, so the input buffer is overwritten on
    // the way. Passes that do not merge carry -1 as their sub-array size.
    const Case cases[] = {
        {100, {{&input, &output, 0, -1}}},
        {5000, {{&input, &scratch, prepass, -1}, {&scratch, &output, final, 4096}}},
        {20000, {{&input, &scratch, prepass, -1}, {&scratch, &input, merge, 4096}, {&input, &scratch, merge, 8192}, {&scratch, &output, final, 16384}}},
    };
    for (const Case& c : cases)
    {
        VFXCommandList list;
        m_Manager->SortParticles(list, 10, &input, &scratch, &output, c.count, nullptr);
        // Fatal on a mismatch, because the loop below indexes the list by the expected number of
        // passes.
        ASSERT_EQ(c.passes.size(), list.GetCommandCount()) << c.count;
        for (size_t i = 0; i < c.passes.size(); ++i)
        {
            VFXSortParameters sort;
            std::memcpy(&sort, list.GetParameters(i), sizeof(sort));
            // Keys count up from the one passed in, so the passes keep their order when the list
            // is run by key. A pass reads what the previous one wrote, so they cannot be swapped.
            EXPECT_EQ(10u + i, list.GetEntry(i).key);
            EXPECT_EQ(c.passes[i].from, sort.input) << c.count << " " << i;
            EXPECT_EQ(c.passes[i].to, sort.output) << c.count << " " << i;
            EXPECT_EQ(c.passes[i].kernel, sort.kernel) << c.count << " " << i;
            EXPECT_EQ(c.passes[i].subArraySize, sort.subArraySize);
            // The null passed as the last argument is replaced by the manager's zero-count buffer,
            // so the sort has a dead count to read even when the caller has none.
            EXPECT_EQ(m_Manager->GetZeroCountBuffer(), sort.deadCount);
        }
        list.Execute();
    }
    EXPECT_EQ("Sort.BitonicSort128 1x1x1", m_Device.log[0]);
    // Entry 0 is the single pass for 100 items, and entries 1 and 2 are the prepass and final pass
    // for 5000. 5000 / 64 is 78.125, rounded up to 79 groups.
    EXPECT_EQ("Sort.MergeFinalPass 79x1x1", m_Device.log[2]);
}

TEST_F(VFXManagerTest, MissingComputeIsReportedOnceAnEffectRegisters)
{
    GetGraphicsCaps().hasComputeShaders = false;
    TestEffect effect;
    LogCapture log;
    // Initialising graphics without compute support logs no error by itself; the message waits for
    // the first registration and is not repeated for the second.
    m_Manager->OnGraphicsInitialized();
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    m_Manager->RegisterEffect(&effect);
    m_Manager->RegisterEffect(&effect);
    EXPECT_EQ(1, log.Count("VFX Rendering requires compute shaders. No rendering will occur"));
    m_Manager->UpdateWithDeltaTime(0.05f);
    EXPECT_EQ(0u, m_Manager->GetFrameIndex());
}

TEST_F(VFXManagerTest, SettingsRoundTripAndDeriveTheStepLimit)
{
    m_Manager->SetTimeSettings(0.02f, 0.1f);
    const std::vector<unsigned char> bytes = WriteVFXObject(*m_Manager);
    VFXManager* read = NewObject<VFXManager>();
    ASSERT_TRUE(ReadVFXObject(*read, bytes));
    EXPECT_EQ(0.02f, read->GetFixedTimeStep());
    // 0.1 / 0.02 gives five steps. The value is checked on the object that was read, so the limit
    // must be right after loading without another call to SetTimeSettings.
    EXPECT_EQ(5, read->GetMaxStepsPerFrame());
    // The fixture's TearDown knows only m_Manager, so this second manager has to be destroyed
    // here.
    Object::DestroyPersistentAware(read);
}

TEST_F(VFXManagerTest, EffectsOfADestroyedAssetAreReleased)
{
    VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
    TestEffect user;
    // The manager matches effects to a destroyed asset by this instance ID. The other effect keeps
    // ID 0 and must be left alone.
    user.assetID = asset->GetInstanceID();
    TestEffect other;
    m_Manager->RegisterEffect(&user);
    m_Manager->RegisterEffect(&other);
    Object::DestroyPersistentAware(asset);
    EXPECT_EQ(1, user.released);
    EXPECT_EQ(0, other.released);
}
} // namespace
