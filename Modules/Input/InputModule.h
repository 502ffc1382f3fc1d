#pragma once
// The native half of the new input system. Platform code registers devices (described
// by a compact JSON text, given 16-bit ids 1..65535 in registration order, never reused)
// and queues events from any thread; once per update the main thread hands every queued
// event, in one byte buffer, to the script class NuvroEngineInternal.Input.NativeInputSystem
// of "NuvroEngine.InputModule.dll", after announcing new devices to it.
//
// The main thread appends its events to the buffer at once; other threads go through an
// 8192-byte lock-free queue that the update drains, so a background event arrives behind
// the events the main thread queued before that update. Devices that ask to be polled
// are polled on a background thread 60 times a second.

#include <cstdint>

#include "Runtime/Interfaces/InputModuleInterface.h"
#include "Runtime/Utilities/CoreString.h"

inline constexpr int32_t kMaxInputDeviceId = 65535;
inline constexpr int32_t kInputEventBufferInitialCapacity = 8192;
inline constexpr int32_t kInputCrossThreadQueueSize = 8192;
// The event buffer never grows beyond its bound: without a script side that empties it,
// events are refused once it is full, and a buffer handed back by the script side must
// fit in it.
inline constexpr int32_t kInputEventBufferDefaultMaxCapacity = 16 * 1024 * 1024;
void SetInputEventBufferMaxCapacity(int32_t bytes);
int32_t GetInputEventBufferMaxCapacity();

// Update types and the bits of the update mask.
enum InputUpdateType : int32_t
{
    kInputUpdateDynamic = 1,
    kInputUpdateFixed = 2,
    kInputUpdateBeforeRender = 4,
};
inline constexpr uint32_t kInputUpdateRunWithoutFocus = 0x80000000u;

// Device registration; any thread. 0 on failure (the limit of 65535 registrations).
int32_t RegisterInputDevice(const char* descriptorJson, InputDeviceCallbacks* callbacks);
int32_t RegisterInputDeviceFromDescriptor(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks);
int32_t RegisterInputDeviceWithCapabilities(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks);
// Queues DREM for the device and forgets its callbacks; its pending discovery stays.
void RemoveInputDevice(int32_t deviceId, double time);

// The compact JSON object of the descriptor's six fields, or seven with capabilities.
core::string WriteInputDeviceDescriptorJson(const InputDeviceDescriptor& descriptor, bool withCapabilities);

// Any thread. The event lives in the caller's memory; its event id is overwritten.
// Events of 8..1024 bytes are queued; a larger STAT is split into DLTA parts.
bool QueueInputEvent(NativeInputEvent* event);
// A header-only event; ids outside 1..last id are dropped, a negative time is now.
void QueueDeviceEvent(uint32_t type, int32_t deviceId, double time);
// A 24-byte event with one 32-bit payload (TEXT events); the time is used as it is.
bool QueueInputEventWithPayload(uint32_t type, int32_t deviceId, uint32_t payload, double time);

// Seconds on the engine's elapsed-time clock; every event time is on it.
double GetInputTime();

// One update of the given type, on the main thread: discoveries, then the events, with
// the script methods of the input module's class cache.
void ProcessInputUpdate(int32_t updateType);
// The same with the script methods given; a null one is skipped as a missing one is.
struct InputScriptingClasses;
void ProcessInputUpdateWithMethods(const InputScriptingClasses& methods, int32_t updateType);

// The player-loop entries run ProcessInputUpdate when the mask holds the type's bit and,
// unless the mask's bit 31 is set, while the player has focus.
void RunInputUpdateIfEnabled(int32_t updateType);
uint32_t GetInputUpdateMask();

// Whether the player has focus; the player's start-up installs its own query (without
// one the player counts as focused). Null restores the default.
typedef bool (*InputFocusQuery)();
void SetInputFocusQuery(InputFocusQuery query);

// The stopped word that the interface's Initialize, Shutdown and SetStopped write.
int64_t GetInputStoppedWord();
void SetInputStoppedWord(int64_t value);
// Stops the polling thread and waits for it; a later polling registration starts it again.
void StopInputPollingThread();
bool IsInputPollingThreadRunning();

// Stored by the internal call "NativeInputSystem::set_hasDeviceDiscoveredCallback".
void SetInputDeviceDiscoveredCallbackFlag(bool enabled);

// The module's process-wide record: made by the static initialisation, freed by the
// static clean-up. Tests make a fresh one around each test.
void CreateInputModuleState();
void DestroyInputModuleState();

// What the event buffer holds between updates (tests and diagnostics).
struct InputEventBufferView
{
    const uint8_t* data;
    int32_t eventCount;
    int32_t sizeInBytes;
    int32_t capacityInBytes;
    bool ownsStorage;
};
InputEventBufferView GetInputEventBufferView();
int32_t GetInputLastDeviceId();
// Events committed to the cross-thread queue and not yet moved to the buffer.
int64_t GetInputWaitingEventCount();
