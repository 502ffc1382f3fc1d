#pragma once
// Settings of the kit that a real sound device would decide: the driver list, device
// changes, the DSP clock's starting value, whether a mixer thread runs, and failures
// injected into named calls ("System::init", "Channel::setDelay", ...). Tests set
// them; ResetHooks puts everything back.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"

namespace SoundKit
{
struct Driver
{
    std::string name;
    FMOD::GUID guid;
    int rate;
    int speakerMode;
    unsigned caps;
};

// The device output's drivers; one stereo 48 kHz driver until set.
void SetDrivers(const std::vector<Driver>& drivers);
std::vector<Driver> GetDrivers();
// The device list changed: each running system's next update tells its callback.
void ChangeDevices();
uint64_t GetDeviceListSerial();

// The DSP clock of systems initialised from now on starts here (0 until set).
void SetStartClock(uint64_t clock);
uint64_t GetStartClock();

// Whether systems initialised from now on mix on a thread of their own ("SoundKitMixer"),
// paced by the output rate unless pacing is off. Off until set: callers pump.
void SetMixerThread(bool enabled, bool paced = true);
bool IsMixerThreadEnabled();
bool IsMixerThreadPaced();

// The next count calls of that name (every call when count is negative) return code.
void FailCall(const char* name, FMOD::RESULT code, int count = 1);
// The code the named call must return now, OK when none; counts the call.
FMOD::RESULT TakeInjectedFailure(const char* name);
void ResetHooks();
} // namespace SoundKit
