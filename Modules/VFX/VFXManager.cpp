/*
 * Drives the registered effects through a frame and owns the compute work they share. An update
 * turns the frame time into fixed steps, lets active effects record into an update list and a
 * render list, and runs the update list at once; the render list is sorted and waits for
 * ProcessCamera. Buffer copies, fills and sorts go through kernels whose indices are looked up
 * once and cached until the shaders change. Callbacks in the command lists are static and reach
 * the manager through GetVFXManager.
 */
#include "Modules/VFX/Public/VFXManager.h"

#include <algorithm>
#include <cmath>

#include "Modules/VFX/Public/VFXValues.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/VFX/VFXValueBinding.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"

TypeRecord VFXManager::s_Type;

namespace
{
// The order is that of the kernel indices, and the shader table in PrepareComputeKernels follows
// it too. A kernel added in one place has to be added at the same position in the other.
const char* const kKernelNames[kVFXKernelCount] = {"CSVFXIndirectArgs", "CSVFXCopyBuffer", "BitonicSort128",  "BitonicSort1024",         "BitonicSort4096",
                                                   "BitonicPrePass",    "MergePass",       "MergeFinalPass", "CSVFXInitDeadListBuffer", "CSVFXZeroInitBuffer"};
// The first eight kernels must exist for anything to run. The last two fill buffers and have a CPU
// fallback, so they may be missing.
constexpr int kRequiredKernels = 8;
// Differs from -1, which means looked up and not found, so that a missing kernel is not searched
// for again each frame.
constexpr int kNotLookedUp = -2;

// Parameter names of the manager's own dispatches, looked up at each use: the name
// registry may be reset between runs.
int32_t NameID(const char* name)
{
    return GetPropertyNameID(name);
}

// floor as the frame step count needs it: truncation, and for negative values truncation of
// x - 0.99999994.
int FloorSteps(float x)
{
    // Only NaN differs from itself; it counts as zero steps.
    if (!(x == x))
        return 0;
    // 2147483520 is the largest float below 2^31. Infinite and huge values are clamped to it,
    // because converting a float outside the int range is undefined.
    const float clamped = std::clamp(x, -2147483520.0f, 2147483520.0f);
    // For example 2.7 gives 2, while -1.5 becomes about -2.5 and truncates to -2.
    return clamped >= 0.0f ? int(clamped) : int(clamped - 0.99999994f);
}

void SetBuffer(ComputeShader& shader, int kernel, const char* name, ComputeBuffer* buffer)
{
    // A null buffer is bound as id 0.
    shader.SetBufferParam(kernel, NameID(name), buffer != nullptr ? int32_t(buffer->GetBufferID()) : 0, false);
}

// One fill kernel over count words of the buffer, as a two-dimensional dispatch.
void DispatchFill(ComputeShader& shader, int kernel, const char* bufferName, ComputeBuffer* buffer, uint32_t count)
{
    // For 1000 words this is 16 groups in one row. The kernel also gets the exact count, since the
    // groups cover 1024 items, and the row width in groups.
    const VFXDispatchSize size = VFXManager::ComputeDispatchSize(count);
    SetVFXComputeUint(shader, "size", count);
    SetVFXComputeUint(shader, "dispatchWidth", size.x);
    SetBuffer(shader, kernel, bufferName, buffer);
    shader.Dispatch(kernel, int(size.x), int(size.y), 1, nullptr);
}

// The CPU fallbacks build small blocks on the stack and larger ones from the temporary label.
template<typename Fill>
void WriteWords(ComputeBuffer* buffer, uint32_t words, Fill&& fill)
{
    constexpr uint32_t kStackWords = 500;
    uint32_t stackWords[kStackWords];
    // The array stays empty unless more than 500 words are needed.
    dynamic_array<uint32_t> heapWords(kMemTempAlloc);
    uint32_t* block = stackWords;
    if (words > kStackWords)
    {
        heapWords.resize_uninitialized(words);
        block = heapWords.data();
    }
    // The block is uninitialized up to here, so fill must supply a value for each index.
    for (uint32_t i = 0; i < words; ++i)
        block[i] = fill(i);
    buffer->SetData(block, size_t(words) * 4, 0);
}

// A plain function, so that the indirect arguments table can hold it as its copy callback. It does
// nothing while no manager exists.
void CopyWordsThroughManager(ComputeBuffer* destination, ComputeBuffer* source, uint32_t words)
{
    if (VFXManager* manager = GetVFXManager())
        manager->CopyBuffer(destination, 0, source, 0, words);
}
} // namespace

VFXManager::VFXManager(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode), m_Effects(kMemVFX)
{
    std::fill(m_KernelIndex, m_KernelIndex + kVFXKernelCount, kNotLookedUp);
    m_IndirectArgs.SetCopyFunction(&CopyWordsThroughManager);
}

VFXManager::~VFXManager()
{
    // ReleaseGraphicsResources clears this pointer after deleting the buffer, so a release before
    // destruction does not lead to a second delete.
    if (m_ZeroCountBuffer != nullptr)
        delete m_ZeroCountBuffer;
}

template<typename Fields>
void VFXManager::TransferFields(Fields& fields)
{
    fields.Reference("m_IndirectShader", m_IndirectShader);
    fields.Reference("m_CopyBufferShader", m_CopyBufferShader);
    fields.Reference("m_SortShader", m_SortShader);
    fields.String("m_RenderPipeSettingsPath", m_RenderPipeSettingsPath);
    fields.Basic("m_FixedTimeStep", m_FixedTimeStep);
    fields.Basic("m_MaxDeltaTime", m_MaxDeltaTime);
    // The step cap is derived and not stored, so it is computed after both time values have been
    // read.
    if constexpr (Fields::kReading)
        m_MaxStepsPerFrame = ComputeMaxStepsPerFrame(m_MaxDeltaTime, m_FixedTimeStep);
}

NUVRO_DEFINE_FIELD_TRANSFERS(VFXManager)

void VFXManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data may name other shaders, and a kernel index is valid just for the shader it came
    // from. The next PrepareComputeKernels looks them up again.
    std::fill(m_KernelIndex, m_KernelIndex + kVFXKernelCount, kNotLookedUp);
}

// Replaces the three shaders and forgets the kernel indices found in the old ones.
void VFXManager::SetShaders(ComputeShader* indirect, ComputeShader* copyBuffer, ComputeShader* sort)
{
    m_IndirectShader = indirect;
    m_CopyBufferShader = copyBuffer;
    m_SortShader = sort;
    std::fill(m_KernelIndex, m_KernelIndex + kVFXKernelCount, kNotLookedUp);
}

// Changes both times together with the cap derived from them; setting either field alone would
// leave the cap stale.
void VFXManager::SetTimeSettings(float fixedTimeStep, float maxDeltaTime)
{
    m_FixedTimeStep = fixedTimeStep;
    m_MaxDeltaTime = maxDeltaTime;
    m_MaxStepsPerFrame = ComputeMaxStepsPerFrame(maxDeltaTime, fixedTimeStep);
}

void VFXManager::RegisterEffect(IVFXEffect* effect)
{
    m_Effects.push_back(effect);
    // The two counters let an update skip whole walks over the effects. UnregisterEffect subtracts
    // by asking the same questions, so an effect has to give the same answers from registration to
    // removal.
    m_EffectsNeedingEndUpdate += effect->NeedsEndUpdate() ? 1 : 0;
    m_EffectsPreparingMore += effect->PreparesOnlyObjectsAndProcessors() ? 0 : 1;
    // Graphics start before any effect exists, so the missing capability is reported when
    // the first effect needs it, once.
    if (!m_ReportedMissingCompute && !GetGraphicsCaps().hasComputeShaders)
    {
        m_ReportedMissingCompute = true;
        CheckComputeSupport();
    }
}

void VFXManager::UnregisterEffect(IVFXEffect* effect)
{
    // Removes each occurrence of the pointer. An effect that is not in the list leaves removed at
    // 0 and the counters untouched.
    IVFXEffect** kept = std::remove(m_Effects.begin(), m_Effects.end(), effect);
    const size_t removed = size_t(m_Effects.end() - kept);
    m_Effects.erase(kept, m_Effects.end());
    if (removed != 0 && effect->NeedsEndUpdate())
    {
        DebugAssert(m_EffectsNeedingEndUpdate >= removed);
        m_EffectsNeedingEndUpdate -= removed;
    }
    if (removed != 0 && !effect->PreparesOnlyObjectsAndProcessors())
    {
        DebugAssert(m_EffectsPreparingMore >= removed);
        m_EffectsPreparingMore -= removed;
    }
}

void VFXManager::AddAssetHolder(IVFXEffect* effect)
{
    // Unlike the effect list, this one refuses duplicates, so adding a holder twice is harmless.
    if (std::find(m_AssetHolders.begin(), m_AssetHolders.end(), effect) == m_AssetHolders.end())
        m_AssetHolders.push_back(effect);
}

void VFXManager::RemoveAssetHolder(IVFXEffect* effect)
{
    m_AssetHolders.erase(std::remove(m_AssetHolders.begin(), m_AssetHolders.end(), effect), m_AssetHolders.end());
}

void VFXManager::ReleaseEffectsOfAsset(const VisualEffectAsset& asset)
{
    const int32_t id = asset.GetInstanceID();
    // Walks by index and reads the size anew at each step, so the loop holds no iterator if the
    // list changes during a release.
    for (size_t i = 0; i < m_Effects.size(); ++i)
        if (m_Effects[i]->GetAssetInstanceID() == id)
            m_Effects[i]->ReleaseAndClearRenderer();
    // A disabled effect keeps its systems and buffers until it is enabled again; releasing
    // leaves the holder list, so walk a copy.
    const dynamic_array<IVFXEffect*> holders(m_AssetHolders);
    // The copy was made after the first walk, so effects that already left the holder list there
    // are not released a second time.
    for (IVFXEffect* effect : holders)
        if (effect->GetAssetInstanceID() == id)
            effect->ReleaseAndClearRenderer();
}

int VFXManager::ComputeMaxStepsPerFrame(float maxDeltaTime, float fixedTimeStep)
{
    // The small addition keeps an exact multiple from falling just short: 0.05 at a step of 1/60
    // gives about 3.0006 and so 3 steps, where rounding could otherwise leave 2.
    const float x = float((double(maxDeltaTime) + 1e-5) / double(fixedTimeStep));
    const int n = FloorSteps(x);
    // A cap below one step, such as 0.01 at 1/60, still allows one step; with 0 the effects would
    // never advance.
    return n == 0 ? 1 : n;
}

VFXFrameSteps VFXManager::ComputeFrameSteps(float deltaTime, float remainder, float fixedTimeStep, float maxDeltaTime, int maxStepsPerFrame)
{
    // A NaN or infinite frame counts as no time at all; otherwise the carried remainder
    // would stay non-finite and no effect would get a step again.
    if (!std::isfinite(deltaTime))
        deltaTime = 0.0f;
    if (!std::isfinite(remainder))
        remainder = 0.0f;
    const float accumulated = deltaTime + remainder;
    // Rounds to the nearest step count instead of down, so the remainder may be negative. With a
    // step of 0.02 and 0.035 accumulated, 1.75 rounds to 2 steps, fixedDelta is 0.04 and -0.005 is
    // carried to the next frame.
    const int n = FloorSteps(accumulated / fixedTimeStep + 0.5f);
    VFXFrameSteps steps;
    // Uses the uncapped count, so steps above the cap are lost rather than carried: with n at 10
    // and a cap of 3, seven steps are dropped.
    steps.remainder = accumulated - fixedTimeStep * float(n);
    // What is carried is the part of a step the rounding left. More than a step is left only
    // when the step count saturated (a frame of ages): dropped like the steps beyond the cap,
    // so that later frames are not held at the cap by it.
    if (!(std::fabs(steps.remainder) <= fixedTimeStep))
        steps.remainder = 0.0f;
    steps.fixedDelta = fixedTimeStep * float(n < 0 ? 0 : std::min(n, maxStepsPerFrame));
    // The variable delta ignores the remainder; it is the frame time limited to the range from 0
    // to maxDeltaTime.
    steps.clampedDelta = deltaTime < 0.0f ? 0.0f : std::min(deltaTime, maxDeltaTime);
    return steps;
}

VFXDispatchSize VFXManager::ComputeDispatchSize(uint32_t count)
{
    // The sum is made in 64 bits because adding 63 to a count near 2^32 would wrap.
    const uint32_t groups = uint32_t((uint64_t(count) + 63) / 64);
    // Keeps x within the 65535 groups a dispatch may have along one axis. For 10,000,000 items
    // there are 156250 groups, so y is 3 and x is 52084, which covers 156252 groups. A count of 0
    // gives x = 0 and y = 1.
    const uint32_t y = groups / 65535 + 1;
    // Rounded up so that x * y groups cover every item.
    return {(groups + y - 1) / y, y};
}

bool VFXManager::CheckComputeSupport() const
{
    const bool supported = GetGraphicsCaps().hasComputeShaders;
    // Without effects the lack of support is returned but not logged.
    if (!supported && !m_Effects.empty())
        ErrorString("VFX Rendering requires compute shaders. No rendering will occur");
    return supported;
}

// True means the first eight indices are usable; the two fill kernels may still be -1 and their
// users must check. It stops at the first missing required kernel, leaving later ones not looked
// up, and a failed lookup stays cached until the shaders are set or loaded again.
bool VFXManager::PrepareComputeKernels()
{
    // The shaders are resolved only for kernels not looked up yet: every frame asks.
    const PPtr<ComputeShader>* shaders[kVFXKernelCount] = {&m_IndirectShader, &m_CopyBufferShader, &m_SortShader, &m_SortShader,       &m_SortShader,
                                                           &m_SortShader,     &m_SortShader,       &m_SortShader, &m_CopyBufferShader, &m_CopyBufferShader};
    for (int k = 0; k < kVFXKernelCount; ++k)
    {
        if (m_KernelIndex[k] == kNotLookedUp)
        {
            const int32_t name = NameID(kKernelNames[k]);
            ComputeShader* shader = *shaders[k];
            m_KernelIndex[k] = shader != nullptr && shader->HasKernel(name) ? shader->FindKernel(name) : -1;
        }
        if (k < kRequiredKernels && m_KernelIndex[k] < 0)
            return false;
    }
    return true;
}

bool VFXManager::IsComputeReady()
{
    // The cheap tests come first, so no shader is resolved while there are no effects.
    return GetGraphicsCaps().hasComputeShaders && !m_Effects.empty() && PrepareComputeKernels();
}

void VFXManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    UpdateWithDeltaTime(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

// Runs the phases in a fixed order: prepare, update and record, upload, execute, end. If compute
// is not ready nothing changes, neither the frame index nor the carried remainder.
void VFXManager::UpdateWithDeltaTime(float deltaTime)
{
    if (!IsComputeReady())
        return;
    ++m_FrameIndex;
    const VFXFrameSteps steps = ComputeFrameSteps(deltaTime, m_TimeRemainder, m_FixedTimeStep, m_MaxDeltaTime, m_MaxStepsPerFrame);
    m_TimeRemainder = steps.remainder;
    // The last frame's render commands stay in place up to this point, since cameras are processed
    // after the update that recorded them.
    m_UpdateCommands.Clear();
    m_RenderCommands.Clear();
    m_IndirectArgs.ResetCount();

    // Effects may unregister while they update; the walks go by index over the live list.
    // Preparing resolves object references and drops cached processors: with neither held
    // anywhere, it changes nothing for effects that do only that.
    const bool prepare = m_EffectsPreparingMore != 0 || VFXValueContainer::GetCountHoldingObjects() != 0 || VFXCachedProcessor::GetFilledCount() != 0;
    for (size_t i = 0; prepare && i < m_Effects.size(); ++i)
        if (m_Effects[i]->IsActiveInHierarchy())
            m_Effects[i]->PrepareUpdate();
    for (size_t i = 0; i < m_Effects.size(); ++i)
        if (m_Effects[i]->IsActiveInHierarchy())
            m_Effects[i]->UpdateFrame(steps.fixedDelta, steps.clampedDelta, m_UpdateCommands, m_RenderCommands);

    // The upload needs the entries gathered while the effects updated, and has to precede the
    // passes that read them in Execute.
    m_IndirectArgs.Upload();
    if (m_IndirectArgs.GetCount() != 0)
    {
        // Each layer gets one indirect arguments pass under the largest key the layer can have,
        // behind its other commands in key order. Layer 2 gives key 0x2FFFF.
        const uint32_t highest = m_UpdateCommands.GetHighestLayer();
        for (uint32_t layer = 0; layer <= highest; ++layer)
            m_UpdateCommands.Record((layer << 16) | 0xFFFFu, &VFXManager::RunIndirectArgsPass, nullptr);
    }
    m_UpdateCommands.Execute();
    // Sorted once here and executed later, by ProcessCamera.
    m_RenderCommands.Sort();
    // The counter is tested at each step, so the walk ends early once no effect needs it.
    for (size_t i = 0; m_EffectsNeedingEndUpdate != 0 && i < m_Effects.size(); ++i)
        if (m_Effects[i]->IsActiveInHierarchy())
            m_Effects[i]->EndUpdate();
}

void VFXManager::ProcessCamera(Camera* camera)
{
    if (!IsComputeReady())
        return;
    // The current camera is set just while the render commands run, so that their callbacks can
    // ask for it; outside that time it is null.
    m_CurrentCamera = camera;
    m_RenderCommands.Execute();
    m_CurrentCamera = nullptr;
}

// Has the signature of a command callback but uses neither argument; the table and the kernel come
// from the manager. It relies on the kernel lookup that precedes each execution of the lists.
void VFXManager::RunIndirectArgsPass(VFXSystem*, const void*)
{
    VFXManager* manager = GetVFXManager();
    ComputeShader* shader = manager != nullptr ? manager->m_IndirectShader.Get() : nullptr;
    if (shader == nullptr)
        return;
    VFXIndirectArgsTable& table = manager->m_IndirectArgs;
    const int kernel = manager->m_KernelIndex[kVFXKernelIndirectArgs];
    SetVFXComputeUint(*shader, "maxNb", table.GetCount());
    SetVFXComputeUint(*shader, "offset", 0);
    SetBuffer(*shader, kernel, "inputCpuBuffer", table.GetInputCpuBuffer());
    SetBuffer(*shader, kernel, "inputGpuBuffer", table.GetInputGpuBuffer());
    SetBuffer(*shader, kernel, "outputAdditional", table.GetAdditionalBuffer());
    SetBuffer(*shader, kernel, "outputIndirectArgs", table.GetIndirectArgsBuffer());
    // One group handles 64 entries, rounded up: 65 entries take 2 groups.
    shader->Dispatch(kernel, int((table.GetCount() + 63) / 64), 1, 1, nullptr);
}

// Offsets and length are counted in words. Nothing is copied, and nothing reported, when a
// required kernel is missing.
void VFXManager::CopyBuffer(ComputeBuffer* destination, uint32_t destinationOffset, ComputeBuffer* source, uint32_t sourceOffset, uint32_t words)
{
    ComputeShader* shader = m_CopyBufferShader;
    if (!PrepareComputeKernels() || shader == nullptr || words == 0)
        return;
    const int kernel = m_KernelIndex[kVFXKernelCopyBuffer];
    SetBuffer(*shader, kernel, "dstBuffer", destination);
    SetBuffer(*shader, kernel, "srcBuffer", source);
    // Long copies go in several dispatches of at most 65535 groups of 64 words each.
    constexpr uint32_t kWordsPerDispatch = 65535u * 64u;
    // The limit is 4194240 words, so a copy of 5,000,000 words takes one full dispatch and a
    // second one of 805760 words, with both offsets moved on by the words already done.
    for (uint32_t done = 0; done < words; done += kWordsPerDispatch)
    {
        const uint32_t size = std::min(words - done, kWordsPerDispatch);
        SetVFXComputeUint(*shader, "dstOffset", destinationOffset + done);
        SetVFXComputeUint(*shader, "srcOffset", sourceOffset + done);
        SetVFXComputeUint(*shader, "size", size);
        shader->Dispatch(kernel, int((size + 63) / 64), 1, 1, nullptr);
    }
}

// Fills the list with the free particle indices and sets the buffer's counter to match.
void VFXManager::InitDeadListBuffer(ComputeBuffer* buffer, uint32_t count)
{
    if (!PrepareComputeKernels() || buffer == nullptr)
        return;
    const int kernel = m_KernelIndex[kVFXKernelInitDeadListBuffer];
    // Up to 64 entries, or without the kernel, the CPU writes the list in descending order: a
    // count of 4 gives 3, 2, 1, 0. Taking entries from the end then hands out index 0 first.
    if (kernel < 0 || count <= 64)
        WriteWords(buffer, count, [count](uint32_t i) { return count - 1 - i; });
    else
        DispatchFill(*m_CopyBufferShader, kernel, "dstStructBuffer", buffer, count);
    // Needed after either path, because the counter is what says how many entries are available.
    buffer->SetCounterValue(count);
}

void VFXManager::ZeroInitBuffer(ComputeBuffer* buffer, uint32_t words)
{
    if (!PrepareComputeKernels() || buffer == nullptr)
        return;
    const int kernel = m_KernelIndex[kVFXKernelZeroInitBuffer];
    // A single group's worth of words, or a missing kernel, is written from the CPU.
    if (kernel < 0 || words <= 64)
    {
        WriteWords(buffer, words, [](uint32_t) { return 0u; });
        return;
    }
    DispatchFill(*m_CopyBufferShader, kernel, "dstBuffer", buffer, words);
}

// Records the sort without running it, so the buffers have to live until the list executes. Up to
// 4096 elements go straight from input to output. Larger counts are sorted in blocks into scratch
// and then merged back and forth between scratch and input, which overwrites input when there are
// two or more merges; the last merge writes output. The keys from firstKey to firstKey plus the
// number of merges are used.
void VFXManager::SortParticles(VFXCommandList& list, uint32_t firstKey, ComputeBuffer* input, ComputeBuffer* scratch, ComputeBuffer* output, uint32_t count,
                               ComputeBuffer* deadCount)
{
    if (count == 0 || !PrepareComputeKernels())
        return;
    // Without a dead count the kernels read a buffer holding 0, so no element counts as dead.
    if (deadCount == nullptr)
        deadCount = GetZeroCountBuffer();
    // One group sorts a block of up to 4096 elements, so 10000 elements need 3. The split into
    // rows follows ComputeDispatchSize.
    const uint32_t blocks = uint32_t((uint64_t(count) + 4095) / 4096);
    const uint32_t blocksY = blocks / 65535 + 1;
    const uint32_t blocksX = (blocks + blocksY - 1) / blocksY;
    if (count <= 4096)
    {
        // Picks the smallest kernel that fits: 128 elements use the first, 129 the second and 1025
        // the third.
        const VFXKernel kernel = count <= 128 ? kVFXKernelBitonicSort128 : count <= 1024 ? kVFXKernelBitonicSort1024 : kVFXKernelBitonicSort4096;
        list.Record(firstKey, &VFXManager::RunSort, nullptr, VFXSortParameters{input, output, deadCount, m_KernelIndex[kernel], blocksX, blocksY, count, -1});
        return;
    }
    list.Record(firstKey, &VFXManager::RunSort, nullptr,
                VFXSortParameters{input, scratch, deadCount, m_KernelIndex[kVFXKernelBitonicPrePass], blocksX, blocksY, count, -1});
    uint32_t passes = 0;
    // Counts how often 4096 must double to reach count: 10000 takes 2 passes. The size is 64 bits
    // wide, since a 32-bit one would wrap to 0 for counts above 2^31 and the loop would not end.
    for (uint64_t size = 4096; size < count; size <<= 1)
        ++passes;
    const VFXDispatchSize merge = ComputeDispatchSize(count);
    ComputeBuffer* from = scratch;
    ComputeBuffer* to = input;
    for (uint32_t i = 0; i < passes; ++i)
    {
        const bool last = i + 1 == passes;
        // Each merge reads what the one before wrote, hence the rising keys. For 10000 elements
        // the first merges runs of 4096 from scratch into input, the second merges runs of 8192
        // from input into output.
        list.Record(firstKey + 1 + i, &VFXManager::RunSort, nullptr,
                    VFXSortParameters{from, last ? output : to, deadCount, m_KernelIndex[last ? kVFXKernelMergeFinalPass : kVFXKernelMergePass], merge.x, merge.y,
                                      count, int32_t(4096u << i)});
        std::swap(from, to);
    }
}

void VFXManager::RunSort(VFXSystem*, const void* parameters)
{
    VFXManager* manager = GetVFXManager();
    ComputeShader* shader = manager != nullptr ? manager->m_SortShader.Get() : nullptr;
    if (shader == nullptr || parameters == nullptr)
        return;
    VFXSortParameters sort;
    // The parameters arrive as raw bytes; copying them out makes no demand on the pointer's
    // alignment.
    std::memcpy(&sort, parameters, sizeof(sort));
    SetVFXComputeUint(*shader, "dispatchWidth", sort.dispatchX);
    SetVFXComputeUint(*shader, "elementCount", sort.elementCount);
    // -1 marks a block sort, which has no run length to pass; merges carry theirs here.
    if (sort.subArraySize != -1)
        shader->SetVectorParam(NameID("subArraySize"), 4, &sort.subArraySize, false);
    SetBuffer(*shader, sort.kernel, "inputSequence", sort.input);
    SetBuffer(*shader, sort.kernel, "sortedSequence", sort.output);
    SetBuffer(*shader, sort.kernel, "deadElementCount", sort.deadCount);
    shader->Dispatch(sort.kernel, int(sort.dispatchX), int(sort.dispatchY), 1, nullptr);
}

// Writes two triangles per quad over four vertices; quad 1 gives 4, 6, 5 and 5, 6, 7. The caller
// supplies room for 6 indices per quad, and 16-bit indices reach at most 16384 quads before they
// wrap.
void BuildVFXQuadIndices(uint16_t* indices, uint32_t quadCount)
{
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        const uint16_t v = uint16_t(q * 4);
        const uint16_t quad[6] = {v, uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 3)};
        std::memcpy(indices + q * 6, quad, sizeof(quad));
    }
}

// Needs room for 36 indices per cube. A cube has 8 vertices, so the table's entries are shifted by
// 8 per cube and cube 1 starts with 8, 10, 11; 16 bits suffice for 8192 cubes.
void BuildVFXCubeIndices(uint16_t* indices, uint32_t cubeCount)
{
    static constexpr uint8_t kCube[36] = {0, 2, 3, 0, 3, 1, 1, 4, 0, 1, 5, 4, 2, 0, 4, 2, 4, 6, 5, 6, 4, 5, 7, 6, 6, 3, 2, 6, 7, 3, 7, 1, 3, 7, 5, 1};
    for (uint32_t c = 0; c < cubeCount; ++c)
        for (uint32_t t = 0; t < 36; ++t)
            indices[c * 36 + t] = uint16_t(c * 8 + kCube[t]);
}

namespace
{
GfxBuffer* CreateIndexBuffer(uint32_t count, void (*build)(uint16_t*, uint32_t), uint32_t indicesPerItem)
{
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    // Left uninitialized, so indicesPerItem must equal what build writes per item, 6 for quads and
    // 36 for cubes.
    indices.resize_uninitialized(size_t(count) * indicesPerItem);
    build(indices.data(), count);
    GfxBufferDesc desc;
    desc.size = indices.size() * sizeof(uint16_t);
    desc.target = kGfxBufferTargetIndex;
    desc.stride = sizeof(uint16_t);
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    device.InitializeBuffer(buffer, indices.data(), 0);
    return buffer;
}
} // namespace

// Created on first use and kept until ReleaseGraphicsResources; callers borrow the pointer and
// must not hold it past that.
GfxBuffer* VFXManager::GetQuadIndexBuffer()
{
    if (m_QuadIndexBuffer == nullptr)
        m_QuadIndexBuffer = CreateIndexBuffer(kVFXQuadCount, &BuildVFXQuadIndices, 6);
    return m_QuadIndexBuffer;
}

GfxBuffer* VFXManager::GetCubeIndexBuffer()
{
    if (m_CubeIndexBuffer == nullptr)
        m_CubeIndexBuffer = CreateIndexBuffer(kVFXCubeCount, &BuildVFXCubeIndices, 36);
    return m_CubeIndexBuffer;
}

// One raw word holding 0, shared by the sorts that come without a dead count.
ComputeBuffer* VFXManager::GetZeroCountBuffer()
{
    if (m_ZeroCountBuffer == nullptr)
    {
        m_ZeroCountBuffer = new ComputeBuffer(1, 4, kComputeBufferRaw);
        const uint32_t zero = 0;
        m_ZeroCountBuffer->SetData(&zero, 4, 0);
    }
    return m_ZeroCountBuffer;
}

void VFXManager::ReleaseGraphicsResources()
{
    m_IndirectArgs.Release(true, true);
    if (m_QuadIndexBuffer != nullptr)
        GetGfxDevice().DeleteBuffer(m_QuadIndexBuffer);
    if (m_CubeIndexBuffer != nullptr)
        GetGfxDevice().DeleteBuffer(m_CubeIndexBuffer);
    // With the pointers cleared, the next getter call builds the buffers again.
    m_QuadIndexBuffer = m_CubeIndexBuffer = nullptr;
    delete m_ZeroCountBuffer;
    m_ZeroCountBuffer = nullptr;
    // Recorded commands hold buffer pointers, so they are dropped along with the resources.
    m_UpdateCommands.Clear();
    m_RenderCommands.Clear();
    m_IndirectArgs.ResetCount();
}

void VFXManager::OnGraphicsInitialized()
{
    // Allocates the table for 32 entries up front, and nothing at all where compute shaders are
    // unsupported.
    if (CheckComputeSupport())
        m_IndirectArgs.Resize(32);
}

VFXManager* GetVFXManager()
{
    // The cast relies on this slot holding a VFXManager. The slot can be empty, so callers in this
    // code test the result for null.
    return static_cast<VFXManager*>(GetManagerFromContext(kVFXManager));
}

// Registers the class under GlobalGameManager with s_Type as its type record; the caller supplies
// the hooks.
void RegisterVFXManagerClass(TypeCallback installHooks, TypeCallback removeHooks)
{
    RegisterObjectClass({&VFXManager::s_Type, GlobalGameManager::GetTypeStatic(), "VFXManager", "", "VFX", 937362698, sizeof(VFXManager),
                         &ProduceObjectOfType<VFXManager>, installHooks, nullptr, removeHooks});
}
