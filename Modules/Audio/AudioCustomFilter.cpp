/*
 * Runs a behaviour's audio filter script inside the FMOD mixer and owns the sample arrays that
 * such scripts work on. Each AudioCustomFilter creates a DSP whose user data is a bridge record;
 * the mixer calls ReadCallback, which copies the block into a shared managed array, calls the
 * script and copies the result out. The bridge mutex lets a filter detach while the mixer runs,
 * and the filter mutex guards the shared array. Around a kit reset, SaveScriptFilterBypassStates
 * must run before the close and RestoreScriptFilterBypassStates once the kit is back.
 */
#include "Modules/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Modules/Audio/AudioManagedObjects.h"
#include "Modules/Audio/AudioManager.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The DSP's user data: the filter (null once it let go) and the mutex that orders the
// read callback against the filter's clean-up.
struct CustomFilterBridge
{
    // Read and written under the mutex below once the DSP exists. The bridge can outlive the
    // filter, so a callback must test this for null before using it.
    AudioCustomFilter* filter;
    Mutex mutex;
};
// The larger of the struct's size and 80 bytes: a 64-byte bridge still gets 80, a 96-byte one gets
// 96.
constexpr size_t kBridgeRecordSize = sizeof(CustomFilterBridge) > 80 ? sizeof(CustomFilterBridge) : 80;

// Links nodes embedded in the filters, so it owns nothing. A filter stays listed from constructor
// to destructor, even while it has no DSP, which is how a reset finds it again.
List<AudioCustomFilter> s_LiveFilters;

// Undoes the placement new in Init: the destructor runs by hand, then the memory goes back under
// the label it was allocated with. It takes a void pointer so that it can be scheduled directly as
// a background job.
void FreeBridgeRecord(void* userData)
{
    CustomFilterBridge* bridge = static_cast<CustomFilterBridge*>(userData);
    bridge->~CustomFilterBridge();
    FreeLabeled(bridge, kMemAudio);
}

void LogFilterError(FMOD::RESULT result, int line, const char* callText)
{
    const char* file = "./Modules/Audio/Public/AudioCustomFilter.cpp";
    DebugStringToFile(FormatString("%s(%d) : Error executing %s (%s)", file, line, callText, FMOD::ResultText(result)).c_str(), file, line,
                      kLogModeError);
}

// No check is made here. The length must stay between 0 and the allocated capacity, or scripts
// could index past the storage.
void SetArrayLength(ScriptingArrayPtr array, int64_t length)
{
    // An array's length is the int64 at +24; the storage stays the same.
    *reinterpret_cast<int64_t*>(reinterpret_cast<char*>(array) + 24) = length;
}

// Makes one large array serve blocks of different sizes by rewriting its visible length: with a
// capacity of 6144, a request for 2048 returns the same array reporting 2048 elements. The
// capacity is passed in because the array's own length may already have been shortened. Returns
// null for an unresolved handle or a count outside 0 to capacity.
ScriptingArrayPtr ResolveArray(const ScriptObjectHandle& handle, int32_t capacity, int32_t count)
{
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(handle.Resolve());
    if (array == nullptr || count < 0 || count > capacity)
        return nullptr;
    if (Scripting::GetArrayLengthUnchecked(array) != count)
        SetArrayLength(array, count);
    return array;
}
} // namespace

ScriptFilterBuffers::ScriptFilterBuffers()
{
    Allocate();
}

// Takes neither mutex, so no callback or clip reader may still be using the arrays.
ScriptFilterBuffers::~ScriptFilterBuffers()
{
    ReleaseArray(m_ClipArray, m_ClipArrayCapacity);
    ReleaseArray(m_FilterArray, m_FilterArrayCapacity);
}

// The capacity must be the one the array was created with, since it is written back as the array's
// length.
void ScriptFilterBuffers::ReleaseArray(ScriptObjectHandle& handle, int32_t capacity)
{
    // The array goes back to its full length before the runtime may free it.
    if (ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(handle.Resolve()))
        SetArrayLength(array, capacity);
    ScriptObjectHandle::Release(handle);
}

void ScriptFilterBuffers::Allocate()
{
    if (IsAudioDisabled())
        return;
    // The kit is asked before the mutexes are taken: the mixer thread holds the kit's
    // lock while a filter callback waits for the filter mutex.
    unsigned blockLength = 0;
    int outputChannels = 0;
    int maxInputChannels = 0;
    if (FMOD::System* system = GetFMODSystem())
    {
        system->getDSPBufferSize(&blockLength, nullptr);
        system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    }
    // Sized for the wider side, as a filter sees its input channels, which may outnumber the
    // outputs: a 1024-frame block with 2 outputs and 6 input channels needs 6144 floats. Without a
    // kit the result is 0, and ReadCallback then skips every block that holds samples.
    int32_t filterCapacity = static_cast<int32_t>(blockLength) * std::max(outputChannels, maxInputChannels);
    // Both mutexes are held while the arrays are swapped, so no user sees a released array or a
    // capacity that belongs to another one. Code that needs both should take them in this order.
    Mutex::AutoLock filterLock(m_FilterMutex);
    Mutex::AutoLock clipLock(m_ClipMutex);
    ReleaseArray(m_ClipArray, m_ClipArrayCapacity);
    ReleaseArray(m_FilterArray, m_FilterArrayCapacity);
    m_ClipArrayCapacity = kClipArrayCapacity;
    m_FilterArrayCapacity = filterCapacity;
    ScriptingClassPtr single = GetCoreScriptingClasses().single;
    if (single == nullptr)
        return;
    // The strong handles keep the arrays alive between callbacks, when no script refers to them.
    // The 4 is the size of one float element.
    ScriptObjectHandle::AcquireStrong(m_ClipArray, reinterpret_cast<ScriptingObjectPtr>(Scripting::NewArray(single, 4, m_ClipArrayCapacity)));
    ScriptObjectHandle::AcquireStrong(m_FilterArray, reinterpret_cast<ScriptingObjectPtr>(Scripting::NewArray(single, 4, m_FilterArrayCapacity)));
}

// The caller must hold the filter mutex from before this call until it has finished with the
// samples, because the next request changes the length of the same array.
ScriptingArrayPtr ScriptFilterBuffers::GetFilterArray(int32_t count)
{
    return ResolveArray(m_FilterArray, m_FilterArrayCapacity, count);
}

ScriptingArrayPtr ScriptFilterBuffers::GetClipArray(int32_t count)
{
    // A reader asking for more floats than the array holds gets a new array of its size,
    // kept for the requests after it (the caller holds the clip mutex).
    if (count > m_ClipArrayCapacity && m_ClipArray.Resolve() != nullptr)
    {
        ScriptingClassPtr single = GetCoreScriptingClasses().single;
        if (single == nullptr)
            return nullptr;
        ScriptingArrayPtr larger = Scripting::NewArray(single, 4, count);
        if (larger == nullptr)
            return nullptr;
        // The old array is dropped only after the new one exists, so a failed allocation leaves
        // the previous array and capacity usable.
        ReleaseArray(m_ClipArray, m_ClipArrayCapacity);
        ScriptObjectHandle::AcquireStrong(m_ClipArray, reinterpret_cast<ScriptingObjectPtr>(larger));
        m_ClipArrayCapacity = count;
    }
    return ResolveArray(m_ClipArray, m_ClipArrayCapacity, count);
}

AudioCustomFilter::AudioCustomFilter(NovaBehaviour* behaviour) : m_Behaviour(behaviour)
{
    s_LiveFilters.push_back(m_LiveNode);
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
    m_LiveNode.RemoveFromList();
}

// Tries again when an earlier Init had no kit or failed to create the unit. The result can still
// be null, so callers must check it.
FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

// Can be called repeatedly: an existing DSP is kept, and only the enabled flag and the script
// domain are refreshed.
void AudioCustomFilter::Init()
{
    if (IsAudioDisabled())
        return;
    FMOD::System* system = GetFMODSystem();
    if (m_DSP == nullptr && system != nullptr)
    {
        // The shared sample arrays are made here, on the main thread.
        GetAudioManager().GetScriptFilterBuffers();
        FMOD::DSP_DESCRIPTION dspdesc;
        // Zeroing leaves every callback that is not set below null.
        std::memset(&dspdesc, 0, sizeof(dspdesc));
        dspdesc.read = &AudioCustomFilter::ReadCallback;
        dspdesc.release = &AudioCustomFilter::ReleaseCallback;
        void* storage = AllocateLabeled(kBridgeRecordSize, kMemAudio, alignof(CustomFilterBridge), __FILE__, __LINE__);
        CustomFilterBridge* bridge = new (storage) CustomFilterBridge();
        bridge->filter = this;
        // On success the DSP carries the bridge from here on and ReleaseCallback disposes of it;
        // if createDSP fails, the record is freed below.
        dspdesc.userdata = bridge;
        FMOD::RESULT result = GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP);
        if (result != FMOD::OK)
        {
            LogFilterError(result, 134, "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)");
            m_DSP = nullptr;
            FreeBridgeRecord(bridge);
        }
        else
            // Silent until its behaviour is enabled.
            m_DSP->setBypass(true);
    }
    // Cached as an atomic so that the mixer thread can test it without calling into the behaviour.
    if (m_Behaviour != nullptr)
        m_BehaviourEnabled.store(m_Behaviour->GetEnabled());
    m_ScriptDomain = Scripting::GetDomain();
}

// Finds the filter through the DSP's user data, so a caller needs only the unit. Once the filter
// has detached, just the DSP's own bypass changes. The bridge mutex is released before setBypass,
// so the kit is not called with it held.
FMOD::RESULT SetScriptFilterBypass(FMOD::DSP& dsp, bool bypass)
{
    void* userData = nullptr;
    if (dsp.getUserData(&userData) == FMOD::OK && userData != nullptr)
    {
        CustomFilterBridge* bridge = static_cast<CustomFilterBridge*>(userData);
        Mutex::AutoLock lock(bridge->mutex);
        if (bridge->filter != nullptr)
            bridge->filter->m_BehaviourEnabled.store(!bypass);
    }
    return dsp.setBypass(bypass);
}

// The order matters: stop the source, detach the bridge, then release the DSP. Taking the bridge
// mutex waits for a running ReadCallback, script included, and later callbacks find a null filter.
// A second call finds no DSP and only clears pointers.
void AudioCustomFilter::Cleanup()
{
    if (m_DSP != nullptr)
    {
        if (m_PlayingSource != nullptr)
        {
            m_PlayingSource->StopWithOneShots();
            m_PlayingSource = nullptr;
        }
        void* userData = nullptr;
        if (m_DSP->getUserData(&userData) == FMOD::OK && userData != nullptr)
        {
            CustomFilterBridge* bridge = static_cast<CustomFilterBridge*>(userData);
            Mutex::AutoLock lock(bridge->mutex);
            bridge->filter = nullptr;
        }
        // The bridge lock has ended by now. It must not be held here, because the release can lead
        // to ReleaseCallback, which disposes of the record containing that mutex.
        FMOD::RESULT result = m_DSP->release();
        if (result != FMOD::OK)
            LogFilterError(result, 165, "m_DSP->release()");
        m_DSP = nullptr;
    }
    m_PlayingListener = nullptr;
    m_ScriptDomain = nullptr;
}

// Runs on the mixer thread and holds the bridge mutex to the end, so the filter cannot detach
// while its script runs. The early exits that return OK leave outbuffer unwritten.
FMOD::RESULT AudioCustomFilter::ReadCallback(FMOD::DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned length, int inchannels,
                                             int outchannels)
{
    void* userData = nullptr;
    FMOD::RESULT result = state->instance->getUserData(&userData);
    if (result != FMOD::OK)
        return result;
    if (userData == nullptr)
        return FMOD::OK;
    CustomFilterBridge* bridge = static_cast<CustomFilterBridge*>(userData);
    Mutex::AutoLock bridgeLock(bridge->mutex);
    AudioCustomFilter* filter = bridge->filter;
    if (filter == nullptr || filter->m_Behaviour == nullptr || !filter->m_BehaviourEnabled.load())
        return FMOD::OK;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || inchannels <= 0)
        return FMOD::OK;
    ScriptFilterBuffers* buffers = manager->PeekScriptFilterBuffers();
    if (buffers == nullptr)
        return FMOD::OK;
    // Multiplied in 64 bits so that a large block cannot wrap around; after the capacity check the
    // value is known to fit an int32.
    int64_t wanted = static_cast<int64_t>(length) * inchannels;
    // Never more than the shared array holds, never more channels than the output has.
    if (wanted > buffers->GetFilterArrayCapacity())
        return FMOD::OK;
    int32_t count = static_cast<int32_t>(wanted);
    int copyChannels = std::min(inchannels, outchannels);
    auto copyBack = [&](const float* samples) {
        if (copyChannels == inchannels)
        {
            std::memcpy(outbuffer, samples, sizeof(float) * static_cast<size_t>(count));
            return;
        }
        // Drops the surplus input channels frame by frame. With 6 in and 2 out, frame 10 reads
        // samples 60 and 61 and writes outputs 20 and 21.
        for (unsigned frame = 0; frame < length; ++frame)
            for (int c = 0; c < copyChannels; ++c)
                outbuffer[frame * static_cast<unsigned>(outchannels) + static_cast<unsigned>(c)] =
                    samples[frame * static_cast<unsigned>(inchannels) + static_cast<unsigned>(c)];
    };

    NovaBehaviour& behaviour = *filter->m_Behaviour;
    // The mixer thread is attached to the script domain before any managed array is resolved or
    // any script is called.
    ScriptingThreadAttachScope scope(filter->m_ScriptDomain);
    // The array is shared by all filters, so this lock spans the copy in, the script call and the
    // copy out. It also keeps Allocate from replacing the array meanwhile.
    Mutex::AutoLock filterLock(buffers->GetFilterMutex());
    ScriptingArrayPtr array = buffers->GetFilterArray(count);
    if (array == nullptr)
        return FMOD::OK;
    // The script edits this storage in place, so the same pointer supplies the input and
    // afterwards holds the result for copyBack.
    float* samples = static_cast<float*>(Scripting::GetArrayElementAddress(array, 0, sizeof(float)));
    std::memcpy(samples, inbuffer, sizeof(float) * static_cast<size_t>(count));
    // The script's result is taken only when it ran without an exception.
    if (behaviour.CallAudioFilterRead(array, inchannels))
        copyBack(samples);
    return FMOD::OK;
}

FMOD::RESULT AudioCustomFilter::ReleaseCallback(FMOD::DSP_STATE* state)
{
    void* userData = nullptr;
    FMOD::RESULT result = state->instance->getUserData(&userData);
    if (result != FMOD::OK)
        return result;
    if (userData == nullptr)
        return FMOD::OK;
    // Cleared before the record is handed over, so the DSP no longer points at memory that is
    // about to be freed.
    state->instance->setUserData(nullptr);
    // The record is freed on a background worker, never on the kit's thread.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(&FreeBridgeRecord, userData);
    else
        FreeBridgeRecord(userData);
    return FMOD::OK;
}

void SaveScriptFilterBypassStates()
{
    for (ListNode<AudioCustomFilter>* node = s_LiveFilters.first(); node != nullptr && node != s_LiveFilters.end(); node = node->GetNext())
    {
        AudioCustomFilter* customFilter = node->GetData();
        FMOD::DSP* dsp = customFilter->GetDSP();
        if (dsp == nullptr)
            continue;
        // The state has to be read before Cleanup, which releases the DSP. Cleanup leaves the
        // filter in the list, so the walk can go on from this node.
        FMOD_CHECKED(dsp->getBypass(&customFilter->m_SavedBypassState));
        customFilter->m_RestoreAfterReset = true;
        // The kit's close frees every unit: the filter lets go of its DSP first.
        customFilter->Cleanup();
    }
}

void RestoreScriptFilterBypassStates()
{
    for (ListNode<AudioCustomFilter>* node = s_LiveFilters.first(); node != nullptr && node != s_LiveFilters.end(); node = node->GetNext())
    {
        AudioCustomFilter* customFilter = node->GetData();
        if (!customFilter->m_RestoreAfterReset)
            continue;
        // Cleared before the DSP is requested, so a filter whose unit cannot be created is not
        // picked up again by a later restore.
        customFilter->m_RestoreAfterReset = false;
        FMOD::DSP* dsp = customFilter->GetOrCreateDSP();
        if (dsp == nullptr)
            continue;
        // A new DSP starts bypassed, so the saved state must be written over that. The enabled
        // flag needs no update here, as Init has just read it from the behaviour.
        FMOD_CHECKED(dsp->setBypass(customFilter->m_SavedBypassState));
    }
}

// Counts every constructed filter, whether or not it currently has a DSP.
size_t GetLiveAudioCustomFilterCount()
{
    return s_LiveFilters.size();
}

// Walks the list and compares by address, returning null when the behaviour has no filter. The
// list keeps ownership out of it: the result is valid only while that filter lives.
AudioCustomFilter* FindAudioCustomFilter(const NovaBehaviour& behaviour)
{
    for (ListNode<AudioCustomFilter>* node = s_LiveFilters.first(); node != nullptr && node != s_LiveFilters.end(); node = node->GetNext())
        if (node->GetData()->GetBehaviour() == &behaviour)
            return node->GetData();
    return nullptr;
}
