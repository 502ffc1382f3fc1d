#pragma once
// The device's input devices as the new input system sees them: the hardware keyboard,
// the touchscreen and, where the device supports pressure, the pen. UIKit touches,
// hardware keys and key-command text become state and text events of the input module,
// which the platform side reaches through the engine's input interface. Main thread only.
//
// State events (type STAT, state format at 20, state from 24):
//   touchscreen, format TOUC, 60 bytes: touch id (int32) at 24, x and y in screen pixels
//     from the bottom left (floats) at 28 and 32, two zero floats, pressure at 44, the
//     major radius twice at 48 and 52, phase at 56 (1 began, 2 moved, 3 ended,
//     4 cancelled), two zero bytes, flags at 59 (bit 0: indirect touch);
//   pen, format "PEN ", 60 bytes: x and y at 24 and 28, two zero floats, tilt x and y at
//     40 and 44, pressure at 48, a zero float, buttons at 56 (bit 0 while the tip touches);
//   keyboard, format KEYS, 40 bytes: 128 key bits at 24 (key n is bit n mod 8 of byte
//     n div 8).

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "Platform/UIKit/UIKeyCommand.h"
#include "Platform/UIKit/UITouch.h"
#include "Runtime/Interfaces/InputModuleInterface.h"

inline constexpr uint32_t kKeyboardStateFormat = MakeInputFourCC('K', 'E', 'Y', 'S');
inline constexpr uint32_t kTouchscreenStateFormat = MakeInputFourCC('T', 'O', 'U', 'C');
inline constexpr uint32_t kPenStateFormat = MakeInputFourCC('P', 'E', 'N', ' ');
inline constexpr int32_t kKeyboardStateEventSize = 40;
inline constexpr int32_t kTouchscreenStateEventSize = 60;
inline constexpr int32_t kPenStateEventSize = 60;
// Classic key codes 0..310 have an entry in the key table.
inline constexpr int32_t kNewInputKeyTableSize = 311;

struct GameControllerEntry;
class CMMotionManager;

struct NewInputPlatformState
{
    int32_t lastTouchId = 0;
    int32_t touchscreenDeviceId = 0;
    // Keyed by the touch object, which is not retained.
    std::unordered_map<const UITouch*, int32_t> touchIds;
    int32_t penDeviceId = 0;
    int32_t keyTable[kNewInputKeyTableSize] = {};
    alignas(8) uint8_t keyboardEvent[kKeyboardStateEventSize] = {};
    alignas(8) uint8_t penEvent[kPenStateEventSize] = {};

    // The game controllers by device id (NewInputControllers.h); the addresses of the two
    // observer fields identify the observers of connections.
    bool gameControllerFrameworkLoaded = false;
    std::map<int32_t, std::shared_ptr<GameControllerEntry>> gameControllers;
    int gameControllerConnectObserver = 0;
    int gameControllerDisconnectObserver = 0;
    // The motion manager the sensor devices share, and the devices (null when absent).
    std::shared_ptr<CMMotionManager> motionManager;
    std::shared_ptr<InputDeviceCallbacks> accelerometer;
    std::shared_ptr<InputDeviceCallbacks> gyroscope;
    std::shared_ptr<InputDeviceCallbacks> motion;
};

// Registers the game controllers, the motion sensors, the keyboard, the touchscreen and
// the pen (only when the device supports pressure), in that order, after telling the
// input module that the platform starts. Always true.
bool InitializeNewInputDevices(NewInputPlatformState& state);
// Removes the sensors and stops observing controllers, then tells the input module that
// the platform stops; the other devices stay registered.
void ShutdownNewInputDevices(NewInputPlatformState& state);

// One UIKit touch event's touches, in order; stylus touches drive the pen.
void ProcessNewInputTouches(NewInputPlatformState& state, const UITouchSet& touches);
// A hardware key press or release by its classic key code; codes outside 0..310 are
// ignored.
void SetNewInputKey(NewInputPlatformState& state, int32_t keyCode, bool pressed);
// One TEXT event per UTF-16 unit of the command's input.
void QueueNewInputKeyCommandText(NewInputPlatformState& state, const UIKeyCommand& command);

// A UIKit timestamp (seconds since boot) on the input clock.
double InputTimeFromTimestamp(double timestamp);

// The bytes of one state event: cleared, with its header (state type, size, device) and
// the state's format at offset 20; values written at their offsets.
void PrepareStateEvent(uint8_t* event, int32_t size, int32_t deviceId, uint32_t format);
template<typename T>
void PutEventValue(uint8_t* event, int offset, T value)
{
    std::memcpy(event + offset, &value, sizeof(value));
}

// The touch ids: the next after the last, the counter wrapping as an unsigned number
// and skipping 0, which is never an id; 0 when the touch already has one (allocation) or
// has none (release).
int32_t AllocateNewInputTouchId(NewInputPlatformState& state, const UITouch& touch);
int32_t ReleaseNewInputTouchId(NewInputPlatformState& state, const UITouch& touch);

// The platform layer's record while the new input system is fed: made and initialised
// by the start, which routes the main view's touches here, and shut down and destroyed
// by the stop. Null when it is not running.
void StartNewInputPlatform();
void StopNewInputPlatform();
NewInputPlatformState* GetNewInputPlatformState();
