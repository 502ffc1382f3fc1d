/*
 * Holds the test settings in one process-wide state, which setters write and getters copy out
 * under a single mutex, so different threads may call them. Injected failures form a list:
 * FailCall appends to it, and TakeInjectedFailure searches it by name and uses entries up.
 */
#include "Platform/SoundKit/SoundKitHooks.h"

#include <cstring>
#include <mutex>

namespace SoundKit
{
namespace
{
struct InjectedFailure
{
    std::string name;
    FMOD::RESULT code;
    int remaining;  // negative: every call
};

struct HookState
{
    std::mutex lock;
    std::vector<Driver> drivers;
    uint64_t deviceSerial = 0;
    uint64_t startClock = 0;
    bool mixerThread = false;
    bool paced = true;
    std::vector<InjectedFailure> failures;
};

std::vector<Driver> DefaultDrivers()
{
    Driver driver{"SoundKit Device", {}, 48000, 2, 0};
    driver.guid.data1 = 0x536b4430;
    return {driver};
}

HookState& State()
{
    static HookState state;
    // A static's initialiser runs once even when several threads arrive together, so the default
    // driver is in place before any caller gets the reference, without taking the lock.
    static bool filled = [] {
        state.drivers = DefaultDrivers();
        return true;
    }();
    (void)filled;
    return state;
}
} // namespace

// Leaves the device serial as it was; announcing the new list takes a separate ChangeDevices call.
void SetDrivers(const std::vector<Driver>& drivers)
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.drivers = drivers;
}

std::vector<Driver> GetDrivers()
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.drivers;
}

void ChangeDevices()
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // A counter, unlike a flag, lets each reader compare it with the value it last saw without
    // clearing it for others.
    ++state.deviceSerial;
}

uint64_t GetDeviceListSerial()
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.deviceSerial;
}

void SetStartClock(uint64_t clock)
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.startClock = clock;
}

uint64_t GetStartClock()
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.startClock;
}

void SetMixerThread(bool enabled, bool paced)
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.mixerThread = enabled;
    state.paced = paced;
}

bool IsMixerThreadEnabled()
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.mixerThread;
}

bool IsMixerThreadPaced()
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.paced;
}

void FailCall(const char* name, FMOD::RESULT code, int count)
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.failures.push_back({name, code, count});
}

// The oldest entry of a name wins: after FailCall(name, A, 2) and FailCall(name, B), four calls
// return A, A, B and OK. An entry with a negative count is never used up, so it hides later ones
// of its name until ResetHooks.
FMOD::RESULT TakeInjectedFailure(const char* name)
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    for (size_t i = 0; i < state.failures.size(); ++i)
    {
        InjectedFailure& failure = state.failures[i];
        if (failure.name != name)
            continue;
        // Copied first, because the erase below ends the life of the entry that failure refers to.
        FMOD::RESULT code = failure.code;
        if (failure.remaining > 0 && --failure.remaining == 0)
            state.failures.erase(state.failures.begin() + static_cast<ptrdiff_t>(i));
        return code;
    }
    return FMOD::OK;
}

// The device serial is not rewound, so it never repeats a value that a reader has already seen.
void ResetHooks()
{
    HookState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.drivers = DefaultDrivers();
    state.startClock = 0;
    state.mixerThread = false;
    state.paced = true;
    state.failures.clear();
}
} // namespace SoundKit
