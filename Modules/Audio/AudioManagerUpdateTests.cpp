/*
 * Drives an AudioManager against a SoundKit whose drivers, failures and device changes are set by
 * hand, and checks scheduled starts, pause spans, resets, device switches and configuration
 * notices. The fixture installs two free functions as script hooks, and both write into one static
 * record that the tests compare with the notices they expect. RecordingSource does the same for
 * sources, counting calls and reading back the start delay left on its channel. Pump moves the DSP
 * clock and the manager's Update delivers device changes, so a test prepares the kit, pumps or
 * updates, then looks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "Platform/SoundKit/SoundKitHooks.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// A source that plays a constant sound on the manager's kit and notes what it is told.
class RecordingSource : public AudioSourceEntry
{
public:
    void Play(AudioManager& manager) { channel = PlayConstantSound(manager.GetFMODSystem(), 0.5f, 48000 * 4, nullptr, true); }
    void Update() override { ++updates; }
    void UpdatePauseState() override { ++pauseUpdates; }
    FMOD::Channel* GetMainChannel() override { return channel; }
    void SetStartScheduled() override { startScheduled = true; }
    // The kit hands the 64-bit clock back as two 32-bit halves. The high half is widened before
    // the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 5 give
    // 4294967301.
    uint64_t StartDelay() const
    {
        unsigned high = 0, low = 0;
        channel->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low);
        return (uint64_t(high) << 32) | low;
    }

    FMOD::Channel* channel = nullptr;
    int updates = 0;
    int pauseUpdates = 0;
    bool startScheduled = false;
};

// The hooks are plain functions without a context argument, so what they see has to live outside
// the fixture.
struct ConfigurationRecord
{
    std::vector<bool> calls;
    int updates = 0;
    // Number of recorded calls up to which the handler re-enters the manager; 0 never re-enters.
    int nestTo = 0;
};
ConfigurationRecord s_Configuration;

void OnConfigurationChanged(bool deviceWasChanged)
{
    // Recorded before the size is compared, so the count already includes this call.
    s_Configuration.calls.push_back(deviceWasChanged);
    // A handler that re-configures inside its own notice.
    if (static_cast<int>(s_Configuration.calls.size()) < s_Configuration.nestTo)
    {
        // Only the pending flag is raised again, not m_DeviceWasChanged, so the nested notice
        // arrives with false.
        GetAudioManager().m_ConfigurationChangedPending = true;
        GetAudioManager().InvokeConfigurationChanged();
    }
}

void OnManagerUpdate()
{
    ++s_Configuration.updates;
}

class AudioManagerUpdateTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // The record outlives a test, so it starts afresh here, before the hooks that write to it
        // are installed.
        s_Configuration = ConfigurationRecord();
        AudioSettingsScriptHooks hooks;
        hooks.configurationChanged = &OnConfigurationChanged;
        hooks.managerUpdate = &OnManagerUpdate;
        SetAudioSettingsScriptHooks(hooks);
    }
    void TearDown() override
    {
        // Empty hooks go in before the base teardown, so nothing that runs from there on reaches
        // this file's handlers.
        SetAudioSettingsScriptHooks(AudioSettingsScriptHooks());
        AudioTest::TearDown();
    }
};

TEST_F(AudioManagerUpdateTest, ScheduledStartsBecomeStartDelays)
{
    AudioManager& manager = CreateManager(true);
    // One second of paused DSP clock before the sources are scheduled.
    manager.SetApplicationPause(true);
    uint64_t pausedFrom = manager.GetDSPClock();
    uint64_t now = Pump(48000);
    manager.SetApplicationPause(false);
    // An assert, because the expected delays below are computed from this value.
    ASSERT_EQ(now - pausedFrom, manager.m_PausedDSPClocks);

    // The source named silent is never played, so its channel stays null.
    RecordingSource soon, absolute, relative, silent;
    soon.Play(manager);
    absolute.Play(manager);
    relative.Play(manager);
    // The sign of the time picks the meaning: 0 starts at once, a positive time is a point in DSP
    // time without pauses, and a negative one counts from now, so -0.5 becomes now + 24000 at
    // 48000 Hz.
    manager.ScheduleSource(soon, 0);
    manager.ScheduleSource(absolute, 2.0);
    manager.ScheduleSource(relative, -0.5);
    manager.ScheduleSource(silent, 1.0);
    manager.StartScheduledSources();

    EXPECT_EQ(0u, soon.StartDelay());
    EXPECT_FALSE(soon.startScheduled);
    // The kit's clock ran on during the pause, so the paused clocks are added back: 2.0 seconds is
    // 96000 clocks plus the paused span.
    EXPECT_EQ(2 * 48000 + manager.m_PausedDSPClocks, absolute.StartDelay());
    EXPECT_TRUE(absolute.startScheduled);
    EXPECT_EQ(now + 24000, relative.StartDelay());
    EXPECT_FALSE(silent.startScheduled);
    for (RecordingSource* source : {&soon, &absolute, &relative})
        EXPECT_EQ(1, source->pauseUpdates);
    // A source without a channel still leaves the schedule, although it is neither delayed nor
    // told.
    EXPECT_FALSE(silent.m_ScheduledNode.IsInList());
    EXPECT_EQ(0.0, absolute.m_ScheduledTime);

    // Scheduled sources joined the frame update; the one without a channel did not.
    manager.Update();
    EXPECT_EQ(1, soon.updates);
    EXPECT_EQ(1, absolute.updates);
    EXPECT_EQ(0, silent.updates);
    EXPECT_EQ(1, s_Configuration.updates);
    EXPECT_EQ(1u, manager.GetDSPClockRecord().flags.load() & 1u);
    // The sources are locals of this test, so they leave the manager before they are destroyed.
    for (RecordingSource* source : {&soon, &absolute, &relative, &silent})
        manager.RemoveSource(*source);
}

TEST_F(AudioManagerUpdateTest, PauseSpansStayOutOfTheDSPTime)
{
    AudioManager& manager = CreateManager(true);
    RecordingSource source;
    source.Play(manager);
    manager.AddSource(source);
    Pump(2048);
    manager.SetPause(true);
    uint64_t start = manager.m_PauseStartDSPClock;
    EXPECT_EQ(manager.GetDSPClock(), start);
    Pump(4096);
    manager.SetApplicationPause(true);
    manager.SetApplicationPause(true);
    EXPECT_EQ(start, manager.m_PauseStartDSPClock) << "a second pause keeps the first start";
    manager.SetPause(false);
    // The two pause flags overlap, and the span closes only when both are clear.
    EXPECT_EQ(0u, manager.m_PausedDSPClocks) << "still paused by the application";
    Pump(1024);
    manager.SetApplicationPause(false);
    // The overlap counts once: 4096 clocks up to the end of the first pause and 1024 more until
    // the second ends, 5120 in all.
    EXPECT_EQ(4096u + 1024u, manager.m_PausedDSPClocks);
    EXPECT_EQ(0u, manager.m_PauseStartDSPClock);
    // Five calls were made, but the repeated SetApplicationPause(true) changed nothing and is not
    // counted.
    EXPECT_EQ(4, source.pauseUpdates) << "each change of a flag re-applies the sources' pause";
    manager.RemoveSource(source);
}

TEST_F(AudioManagerUpdateTest, ResumingFromTheEmulatedOutputResetsOnce)
{
    // The failure is planted before CreateManager, because the manager starts the kit there and
    // falls back to the emulated output.
    SoundKit::FailCall("System::init", FMOD::ERR_OUTPUT_INIT, 2);
    AudioManager& manager = CreateManager(true);
    ASSERT_TRUE(manager.m_EmulatedOutput);
    manager.SetApplicationPause(true);
    manager.SetApplicationPause(false);
    EXPECT_FALSE(manager.m_EmulatedOutput);
    EXPECT_EQ((std::vector<bool>{false}), s_Configuration.calls) << "the reset reports a configuration change";
    // The second pause and resume find a real output, so no further reset or notice follows.
    manager.SetApplicationPause(true);
    manager.SetApplicationPause(false);
    EXPECT_EQ(1u, s_Configuration.calls.size());
    ASSERT_NE(nullptr, manager.GetFMODSystem());
    // Starts at a value the check rejects, so a getOutput that writes nothing cannot pass.
    FMOD::OUTPUTTYPE output = FMOD::OUTPUTTYPE_NOSOUND;
    manager.GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(FMOD::OUTPUTTYPE_DEVICE, output);
}

TEST_F(AudioManagerUpdateTest, DeviceListChanges)
{
    AudioManager& manager = CreateManager(true);
    SoundKit::Driver second{"Second", {}, 44100, 2, 0};
    // A distinct identifier, so the lookup by ID below can tell this driver from the first.
    second.guid.data1 = 2;

    SoundKit::SetDrivers({});
    SoundKit::ChangeDevices();
    manager.Update();
    EXPECT_TRUE(s_Configuration.calls.empty()) << "a list without drivers is ignored";

    // The list was just emptied, and GetDrivers()[0] below needs an entry.
    SoundKit::ResetHooks();
    SoundKit::SetDrivers({SoundKit::GetDrivers()[0], second});
    // Moves off driver 0 first, so that the return to it can be seen.
    manager.GetFMODSystem()->setDriver(1);
    SoundKit::ChangeDevices();
    manager.Update();
    EXPECT_EQ((std::vector<bool>{true}), s_Configuration.calls) << "the default driver is selected again";
    int driver = -1;
    manager.GetFMODSystem()->getDriver(&driver);
    EXPECT_EQ(0, driver);

    // A chosen driver is found again by its identifier.
    uint8_t id[16];
    std::memcpy(id, &second.guid, 16);
    EXPECT_TRUE(manager.SetActiveOutputDriver(id));
    manager.GetFMODSystem()->getDriver(&driver);
    EXPECT_EQ(1, driver);
    uint8_t unknown[16] = {9};
    EXPECT_FALSE(manager.SetActiveOutputDriver(unknown));
    // Drops whatever was recorded so far, so the notice checked next must come from Update.
    s_Configuration.calls.clear();
    manager.Update();
    EXPECT_EQ((std::vector<bool>{true}), s_Configuration.calls) << "a chosen driver reports a device change";

    // A driver that cannot start asks for a reset; the kit reports the list change inside its
    // update, so the same frame update resets the sound system after it.
    SoundKit::FailCall("System::setDriver", FMOD::ERR_OUTPUT_INIT);
    SoundKit::FailCall("System::getDriverInfo", FMOD::ERR_OUTPUT_INIT);
    s_Configuration.calls.clear();
    LogCapture log;
    SoundKit::ChangeDevices();
    manager.Update();
    EXPECT_TRUE(log.Contains("Default audio device was changed, but the audio system failed to initialize it. Attempting to reset sound system."));
    EXPECT_FALSE(manager.m_ResetRequested);
    EXPECT_NE(nullptr, manager.GetFMODSystem()) << "the reset brought the system back";
    // A reset is reported with false, unlike the driver switches above, even though a device
    // change led to it.
    EXPECT_EQ((std::vector<bool>{false}), s_Configuration.calls);
}

TEST_F(AudioManagerUpdateTest, NestedConfigurationChangesStopAtTwo)
{
    AudioManager& manager = CreateManager(true);
    // Set well above the limit, so the manager and not the handler ends the recursion.
    s_Configuration.nestTo = 5;
    LogCapture log;
    manager.m_ConfigurationChangedPending = true;
    manager.m_DeviceWasChanged = true;
    manager.InvokeConfigurationChanged();
    // The second handler call still tries a third notice, which is refused with the logged error.
    EXPECT_EQ((std::vector<bool>{true, false}), s_Configuration.calls);
    EXPECT_EQ(1, log.Count("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted "
                           "after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to "
                           "device changes."));
    EXPECT_FALSE(manager.m_ConfigurationChangedPending);
    // The depth has to unwind to zero, or later notices would start with part of the limit used
    // up.
    EXPECT_EQ(0, manager.m_ConfigurationCallbackDepth);
}

TEST_F(AudioManagerUpdateTest, QueriesWithoutAKitAnswerZero)
{
    AudioManager& manager = CreateManager(false);
    EXPECT_EQ(0u, manager.GetDSPClock());
    EXPECT_EQ(0, manager.GetOutputSampleRate());
    EXPECT_EQ(0, manager.GetDSPBufferSize());
    EXPECT_EQ(0, manager.GetNumOutputDrivers());
    manager.Update();
    // Without a kit the update ends before it reaches the managerUpdate hook.
    EXPECT_EQ(0, s_Configuration.updates);
    manager.m_DisableAudio = true;
    manager.OnLoaded(0);
    EXPECT_EQ(nullptr, manager.GetFMODSystem());
}
} // namespace
