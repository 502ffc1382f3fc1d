// The running side of the audio manager: registries, the frame and fixed-step work,
// pause spans kept out of the DSP time, scheduled starts, device changes, the reset of
// the sound system and the configuration-changed notice.

#include <cstring>

#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioPlayableOutput.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Cached script class lookup. The flag is separate from the pointer so that a lookup that found
// nothing is remembered too and not repeated on each call.
struct AudioSettingsMethods
{
    bool resolved = false;
    ScriptingClassPtr klass = nullptr;
};
AudioSettingsMethods s_AudioSettings;

// Reads exactly 16 bytes, so the caller must pass a full identifier and not null. An identifier of
// zeros stands for the default driver in SetActiveOutputDriver.
bool IsZeroGUID(const uint8_t* guid)
{
    for (int i = 0; i < 16; ++i)
        if (guid[i] != 0)
            return false;
    return true;
}

// Visits entries in list order. The visitor may unlink the entry it was given but not the one
// after it, which is already held. An entry appended while the last one is being visited is not
// reached in this pass.
template<typename Entry, typename Visit>
void ForEachEntry(List<Entry>& list, Visit&& visit)
{
    // The next node is read first: a member may unlink itself while it is visited.
    ListNode<Entry>* node = list.first();
    while (node != nullptr && node != list.end())
    {
        ListNode<Entry>* next = node->GetNext();
        visit(*node->GetData());
        node = next;
    }
}
} // namespace

// Drops the cached class so that the next script call looks it up again; needed whenever the class
// pointer may have gone stale.
void ForgetAudioSettingsScriptClass()
{
    s_AudioSettings = AudioSettingsMethods();
}

namespace
{
ScriptingClassPtr AudioSettingsClass()
{
    if (!s_AudioSettings.resolved)
    {
        // Set before the lookup, so a failed search also counts as done until
        // ForgetAudioSettingsScriptClass clears it.
        s_AudioSettings.resolved = true;
        s_AudioSettings.klass = Scripting::FindClass("NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSettings");
    }
    return s_AudioSettings.klass;
}
} // namespace

// Does nothing when the class or the method is absent. The instance is passed to the script as its
// wrapper and also recorded as the context of the call.
void CallAudioSettingsScriptMethodWithObject(const char* name, int instanceID)
{
    ScriptingClassPtr klass = AudioSettingsClass();
    if (klass == nullptr)
        return;
    ScriptMethodCall call(klass, name);
    if (call.GetMethod() == nullptr)
        return;
    call.AddObject(Scripting::GetScriptingWrapperForInstanceID(instanceID));
    call.contextInstanceID = instanceID;
    call.Invoke();
}

void CallAudioSettingsScriptMethod(const char* name, bool withArgument, bool argument)
{
    // This check also fills the cache, which is why the class can be read straight from it
    // afterwards.
    if (AudioSettingsClass() == nullptr)
        return;
    ScriptMethodCall call(s_AudioSettings.klass, name);
    if (call.GetMethod() == nullptr)
        return;
    if (withArgument)
        call.AddBool(argument);
    call.Invoke();
}

void AudioManager::AddSource(AudioSourceEntry& source)
{
    m_Sources.push_back(source.m_SourceNode);
}

// A source has two list nodes, one for playing and one for scheduled starts. Both are unlinked,
// otherwise StartScheduledSources could still visit a source that has been removed.
void AudioManager::RemoveSource(AudioSourceEntry& source)
{
    source.m_SourceNode.RemoveFromList();
    source.m_ScheduledNode.RemoveFromList();
    source.m_ScheduledTime = 0;
}

// The sign of the time selects its meaning when StartScheduledSources runs: positive is a point on
// the DSP time line in seconds, negative is a delay from now, and 0 starts without a delay.
void AudioManager::ScheduleSource(AudioSourceEntry& source, double time)
{
    source.m_ScheduledTime = time;
    m_ScheduledSources.push_back(source.m_ScheduledNode);
}

void AudioManager::AddListener(AudioListenerEntry& listener)
{
    m_Listeners.push_back(listener.m_ListenerNode);
}

void AudioManager::RemoveListener(AudioListenerEntry& listener)
{
    listener.m_ListenerNode.RemoveFromList();
}

// The listener added last wins. end() is the list's sentinel, so the node before it is the last
// one, which exists only because the empty case was handled above.
AudioListenerEntry* AudioManager::GetActiveListener()
{
    if (m_Listeners.empty())
        return nullptr;
    return m_Listeners.end()->GetPrev()->GetData();
}

AudioListenerEntry* AudioManager::GetFirstListener()
{
    return m_Listeners.empty() ? nullptr : m_Listeners.first()->GetData();
}

void AudioManager::AddReverbZone(AudioReverbZoneEntry& zone)
{
    m_ReverbZones.push_back(zone.m_ZoneNode);
}

void AudioManager::RemoveReverbZone(AudioReverbZoneEntry& zone)
{
    zone.m_ZoneNode.RemoveFromList();
}

void AudioManager::AddMixer(AudioMixerEntry& mixer)
{
    m_Mixers.push_back(mixer.m_MixerNode);
}

void AudioManager::RemoveMixer(AudioMixerEntry& mixer)
{
    mixer.m_MixerNode.RemoveFromList();
}

// Sources and other mixers can both feed a mixer, so both lists are walked; each entry decides for
// itself whether its output was this one.
void AudioManager::RerouteMixerDependents(const AudioMixerEntry* mixer)
{
    ForEachEntry(m_Sources, [&](AudioSourceEntry& source) { source.RerouteIfOutputTo(mixer); });
    ForEachEntry(m_Mixers, [&](AudioMixerEntry& other) { other.RerouteIfOutputTo(mixer); });
}

// Registering the same output twice has no effect. Plain pointers are stored, so an output has to
// stay alive for as long as it is listed.
void AudioManager::AddPlayableOutput(AudioPlayableOutput& output)
{
    for (AudioPlayableOutput* known : m_PlayableOutputs)
        if (known == &output)
            return;
    m_PlayableOutputs.push_back(&output);
}

void AudioManager::SetListenerAttributes(const FMOD::VECTOR& position, const FMOD::VECTOR& velocity, const FMOD::VECTOR& forward,
                                         const FMOD::VECTOR& up)
{
    if (m_FMODSystem == nullptr)
        return;
    FMOD_CHECKED(m_FMODSystem->set3DListenerAttributes(0, &position, &velocity, &forward, &up));
    // The spatializer matrix comes from the active listener, not from the vectors passed in.
    // Without a listener or a matrix the previous contents stay.
    if (AudioListenerEntry* listener = GetActiveListener())
        if (const float* matrix = listener->GetWorldToLocalMatrix())
            std::memcpy(m_SpatializerData.listenermatrix, matrix, sizeof(m_SpatializerData.listenermatrix));
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    // The kit hands out the 64-bit clock as two 32-bit halves; high 1 and low 5 give 4294967301.
    // The halves start at 0, so a call that writes nothing yields 0. The widening cast must come
    // before the shift.
    unsigned high = 0, low = 0;
    m_FMODSystem->getDSPClock(&high, &low);
    return (static_cast<uint64_t>(high) << 32) | low;
}

int AudioManager::GetOutputSampleRate() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

// Returns 0 both when there is no sound system and when the query fails, so callers must not
// divide by the result unchecked.
int AudioManager::GetDSPBufferSize() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned blockSize = 0;
    if (!FMOD_CHECKED(m_FMODSystem->getDSPBufferSize(&blockSize, NULL)))
        return 0;
    return static_cast<int>(blockSize);
}

int AudioManager::GetNumOutputDrivers() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int numDrivers = 0;
    if (!FMOD_CHECKED(m_FMODSystem->getNumDrivers(&numDrivers)))
        return 0;
    return numDrivers;
}

// Runs the frame's work in a fixed order. Mixers go first, and scheduled sources are moved into
// the source list before that list is updated, so a source started this frame also gets its first
// Update this frame. The kit's own update follows once the entries have made their changes.
void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    ForEachEntry(m_Mixers, [&](AudioMixerEntry& mixer) {
        // Without a time manager the mixers still run, with a step of 0.
        float delta = time == nullptr ? 0.0f : mixer.UpdatesInUnscaledTime() ? time->GetUnscaledDeltaTime() : time->GetDeltaTime();
        mixer.Update(delta);
    });
    StartScheduledSources();
    ForEachEntry(m_Listeners, [](AudioListenerEntry& listener) { listener.Update(); });
    ForEachEntry(m_Sources, [](AudioSourceEntry& source) { source.Update(); });
    ForEachEntry(m_ReverbZones, [](AudioReverbZoneEntry& zone) { zone.Update(); });

    m_DSPClock.sampleRate.store(static_cast<uint32_t>(GetOutputSampleRate()));
    // Clears the two low bits and rebuilds them, leaving the other flags as they were: bit 0 is
    // set on each update and bit 1 while the player is paused, so a paused player gives 3 in these
    // bits and a running one 1.
    uint32_t flags = m_DSPClock.flags.load() & ~3u;
    flags |= 1u;
    if (GetPlayerPauseState() != 0)
        flags |= 2u;
    m_DSPClock.flags.store(flags);

    FMOD_CHECKED(m_FMODSystem->update());
    // A reset asked for by FMODSystemCallback waits until update() has returned, because it closes
    // the system. The request is cleared first, so one made during the reset survives to the next
    // frame.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ResetSoundSystem();
    }
    // Reports device changes noted by the callback or by SetActiveOutputDriver. After a reset this
    // is normally a no-op, since ResetSoundSystem has already sent its notice and cleared the
    // flag.
    InvokeConfigurationChanged();
    CallScriptSettingsMethod("InvokeOnAudioManagerUpdate", false, false);
}

void AudioManager::FixedUpdate()
{
    ForEachEntry(m_Listeners, [](AudioListenerEntry& listener) { listener.FixedUpdate(); });
    ForEachEntry(m_Sources, [](AudioSourceEntry& source) { source.FixedUpdate(); });
}

void AudioManager::StartScheduledSources()
{
    // The clock is read once for the whole batch, so sources scheduled with the same delay get the
    // same start sample and stay in step.
    uint64_t now = GetDSPClock();
    ForEachEntry(m_ScheduledSources, [&](AudioSourceEntry& source) {
        FMOD::Channel* channel = source.GetMainChannel();
        if (channel == nullptr)
            return;
        double time = source.m_ScheduledTime;
        if (time != 0)
        {
            double rate = GetOutputSampleRate();
            // At 48000 Hz with 4800 paused clocks, a time of 2.0 gives 96000 + 4800 = 100800. The
            // paused clocks are added because the kit's clock keeps counting during a pause while
            // the scheduled time does not. A time of -0.5 gives 24000 clocks from now, and needs
            // no such correction because now already includes them.
            uint64_t start = time > 0 ? static_cast<uint64_t>(time * rate) + m_PausedDSPClocks : static_cast<uint64_t>(-(time * rate)) + now;
            FMOD_CHECKED(channel->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, static_cast<unsigned>(start >> 32), static_cast<unsigned>(start)));
            source.SetStartScheduled();
        }
        m_Sources.push_back(source.m_SourceNode);
        source.UpdatePauseState();
    });
    // The first pass leaves the nodes linked, so the list is emptied here and the times go back to
    // 0. This keeps an entry from being started again next frame.
    while (!m_ScheduledSources.empty())
    {
        ListNode<AudioSourceEntry>* node = m_ScheduledSources.first();
        node->GetData()->m_ScheduledTime = 0;
        node->RemoveFromList();
    }
}

void AudioManager::SetPause(bool pause)
{
    if (pause == m_ListenerPause)
        return;
    m_ListenerPause = pause;
    ApplyPauseState();
}

void AudioManager::SetApplicationPause(bool pause)
{
    if (pause == m_ApplicationPause)
        return;
    m_ApplicationPause = pause;
    if (!pause && m_EmulatedOutput)
    {
        // The rebuild comes before ApplyPauseState, so the new pause state is applied to sources
        // that have already reloaded their kit objects.
        ResetSoundSystem();
        m_EmulatedOutput = false;
    }
    ApplyPauseState();
}

// Measures paused spans in DSP clocks. Listener and application pauses share one span, which opens
// with the first and closes when neither is left: opened at 1000 and closed at 5000, it adds 4000
// to m_PausedDSPClocks. Sources are told each time, even if the combined state did not change.
void AudioManager::ApplyPauseState()
{
    if (m_FMODSystem == nullptr)
        return;
    uint64_t now = GetDSPClock();
    bool paused = m_ListenerPause || m_ApplicationPause;
    if (paused && !m_PauseClockRunning)
    {
        m_PauseStartDSPClock = now;
        m_PauseClockRunning = true;
    }
    else if (!paused && m_PauseClockRunning)
    {
        m_PausedDSPClocks += now - m_PauseStartDSPClock;
        m_PauseStartDSPClock = 0;
        m_PauseClockRunning = false;
    }
    ForEachEntry(m_Sources, [](AudioSourceEntry& source) { source.UpdatePauseState(); });
}

FMOD::RESULT AudioManager::FMODSystemCallback(FMOD::System* system, FMOD::SYSTEM_CALLBACKTYPE type, void* data1, void* data2)
{
    (void)data1;
    if (static_cast<int>(type) == 7)
        return data2 != nullptr ? FMOD::ERR_INVALID_POSITION : FMOD::OK;
    if (type != FMOD::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD::OK;
    int drivers = 0;
    // With no driver left there is nothing to switch to, so the current output is kept and no
    // notice is raised.
    if (system->getNumDrivers(&drivers) != FMOD::OK || drivers == 0)
        return FMOD::OK;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return FMOD::OK;
    // Re-selects the stored driver; a zero identifier picks driver 0, the current default. Success
    // only raises flags, and Update sends the notice later.
    if (manager->SetActiveOutputDriver(manager->m_CurrentDriverGUID))
    {
        manager->m_ConfigurationChangedPending = true;
        manager->m_DeviceWasChanged = true;
    }
    else
    {
        WarningString("Default audio device was changed, but the audio system failed to initialize it. Attempting to reset sound system.");
        // The reset would close the very system that is making this call, so it is only requested
        // here and carried out by Update.
        manager->m_ResetRequested = true;
    }
    return FMOD::OK;
}

bool AudioManager::SetActiveOutputDriver(const uint8_t* id)
{
    if (m_FMODSystem == nullptr)
        return false;
    // Null and an all-zero identifier both mean the default: the stored identifier is cleared and
    // driver 0 is selected. This path raises no notice by itself.
    if (id == nullptr || IsZeroGUID(id))
    {
        std::memset(m_CurrentDriverGUID, 0, sizeof(m_CurrentDriverGUID));
        return m_FMODSystem->setDriver(0) == FMOD::OK;
    }
    int count = 0;
    int current = -1;
    if (m_FMODSystem->getNumDrivers(&count) != FMOD::OK || m_FMODSystem->getDriver(&current) != FMOD::OK)
        return false;
    char name[64];
    FMOD::GUID guid;
    static_assert(sizeof(guid) == 16, "driver identifiers are 16 bytes");
    // If the wanted driver is already active, the call succeeds without touching the output or
    // raising a notice.
    if (m_FMODSystem->getDriverInfo(current, name, sizeof(name), &guid) == FMOD::OK && std::memcmp(&guid, id, 16) == 0)
        return true;
    for (int i = 0; i < count; ++i)
    {
        if (m_FMODSystem->getDriverInfo(i, name, sizeof(name), &guid) != FMOD::OK || std::memcmp(&guid, id, 16) != 0)
            continue;
        FMOD::RESULT result = m_FMODSystem->setDriver(i);
        if (result == FMOD::OK)
        {
            m_ConfigurationChangedPending = true;
            m_DeviceWasChanged = true;
            std::memcpy(m_CurrentDriverGUID, id, 16);
            return true;
        }
        // When the matching driver cannot open its output, the previous one is selected again so
        // that sound can continue, and the caller sees false. Other errors let the search go on.
        if (result == FMOD::ERR_OUTPUT_INIT)
        {
            m_FMODSystem->setDriver(current);
            return false;
        }
    }
    return false;
}

// Stores the choice without touching the running output; null clears it.
void AudioManager::SetSecondaryOutputDriver(const uint8_t* id)
{
    if (id == nullptr)
        std::memset(m_SecondaryDriverGUID, 0, sizeof(m_SecondaryDriverGUID));
    else
        std::memcpy(m_SecondaryDriverGUID, id, sizeof(m_SecondaryDriverGUID));
}

// Rebuilds the sound system and everything that hangs on it. The old output type must be read
// before the close, and the caller may pass null if it is not needed. Without a running system
// nothing happens and the out value is left unwritten.
void AudioManager::ResetSoundSystem(FMOD::OUTPUTTYPE* previous)
{
    if (m_FMODSystem == nullptr)
        return;
    if (previous != nullptr)
        FMOD_CHECKED(m_FMODSystem->getOutput(previous));
    CloseFMOD();
    InitFMOD(0);
    // Kit objects died with the old system, so sources reload theirs first; listener filters,
    // script filter bypass states and reverb zones are then put back on the new one.
    ForEachEntry(m_Sources, [](AudioSourceEntry& source) { source.ReloadKitObjects(); });
    ForEachEntry(m_Listeners, [](AudioListenerEntry& listener) { listener.ApplyFilters(); });
    RestoreScriptFilterBypassStates();
    ForEachEntry(m_ReverbZones, [](AudioReverbZoneEntry& zone) { zone.Init(); });
    m_ConfigurationChangedPending = true;
    InvokeConfigurationChanged();
}

void AudioManager::InvokeConfigurationChanged()
{
    if (!m_ConfigurationChangedPending)
        return;
    bool deviceWasChanged = m_DeviceWasChanged;
    // Both flags are cleared before anyone is called, so a change made inside a callback counts as
    // a new notice, and a nested reset reports false for the device unless the device changed
    // again.
    m_ConfigurationChangedPending = false;
    m_DeviceWasChanged = false;
    // A handler that resets the sound system comes back here. Depths 0 and 1 still send the
    // notice; a third nested entry finds depth 2 and logs the error instead. The counter goes up
    // in both branches, so the decrement at the end balances it.
    if (m_ConfigurationCallbackDepth++ < 2)
    {
        GetGlobalCallbacks().audioConfigurationChanged.Invoke(deviceWasChanged);
        CallScriptSettingsMethod("InvokeOnAudioConfigurationChanged", true, deviceWasChanged);
    }
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted after two "
                    "recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to device changes.");
    --m_ConfigurationCallbackDepth;
}
