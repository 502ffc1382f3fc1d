/*
 * Registers the keyboard, touchscreen and pen with the input system and turns key changes and
 * touches into queued events. StartNewInputPlatform creates the single platform state, sets up the
 * devices and only then installs the touch handler; StopNewInputPlatform undoes this in reverse.
 * Touches arrive through that handler and are split into pen and finger, while keys come in
 * through SetNewInputKey. Keyboard and pen each keep one event that is updated in place, whereas
 * every finger touch gets a fresh event with an id that follows it from beginning to end.
 */
#include "PlatformDependent/iPhonePlayer/NewInputDevices.h"

#include <cmath>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/NewInputControllers.h"
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Null means not started; start, stop and the touch handler all test it.
NewInputPlatformState* s_NewInputPlatform = nullptr;

// Both ends are included, and a code maps to firstKey plus its distance from firstCode: 99 in {97,
// 122, 15} gives 15 + 2 = 17. Code 48 has a range of its own because its key, 50, follows the 49
// of code 57.
struct KeyRange
{
    int32_t firstCode;
    int32_t lastCode;
    int32_t firstKey;
};

// Classic key code ranges and the key numbers they map to; every other code maps to 0.
const KeyRange kKeyRanges[] = {
    {8, 8, 65},     {9, 9, 3},      {13, 13, 2},    {27, 27, 60},   {32, 32, 1},    {39, 39, 5},    {44, 44, 8},
    {45, 45, 13},   {47, 47, 9},    {48, 48, 50},   {49, 57, 41},   {59, 59, 6},    {61, 61, 14},   {91, 91, 12},
    {92, 92, 10},   {93, 93, 11},   {96, 96, 4},    {97, 122, 15},  {256, 265, 84}, {266, 266, 82}, {267, 267, 78},
    {268, 268, 79}, {269, 269, 81}, {270, 270, 80}, {271, 271, 77}, {272, 272, 83}, {273, 273, 63}, {274, 274, 64},
    {275, 275, 62}, {276, 276, 61}, {301, 301, 72}, {304, 304, 51}, {306, 306, 55}, {308, 308, 53}, {310, 310, 57},
};

void SetEventTime(uint8_t* event, double time)
{
    PutEventValue(event, 12, time);
}

InputDeviceDescriptor IOSDevice(const char* type)
{
    InputDeviceDescriptor descriptor;
    descriptor.interfaceName = "iOS";
    descriptor.type = type;
    return descriptor;
}

Vector2f ScreenPixelsOf(const UITouch& touch)
{
    const UIView* mainView = GetTouchMainView();
    // One common view puts all touches in the same coordinates; the touch's own view is only the
    // fallback, and with neither the position is (0, 0).
    const UIView* view = mainView != nullptr ? mainView : touch.view();
    if (view == nullptr)
        return Vector2f(0.0f, 0.0f);
    return ViewPointToScreenPixels(touch.locationInView(view), *view);
}

void ProcessNewInputPen(NewInputPlatformState& state, IInput& input, const UITouch& touch)
{
    uint8_t* event = state.penEvent;
    uint32_t buttons = 0;
    // The buttons are read back from the kept event, so only bit 0 changes here. An unknown phase
    // is logged and still sends the position, with the buttons as they were.
    std::memcpy(&buttons, event + 56, sizeof(buttons));
    const int32_t phase = touch.phase();
    if (phase >= UITouchPhaseBegan && phase <= UITouchPhaseStationary)
        buttons |= 1u;
    else if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
        buttons &= ~1u;
    else
        ErrorString(FormatString("Unknown stylus event: %d", phase).c_str());
    PutEventValue(event, 56, buttons);

    const Vector2f position = ScreenPixelsOf(touch);
    const float altitude = touch.altitudeAngle();
    const float azimuth = touch.azimuthAngleInView(touch.view());
    PutEventValue(event, 24, position.x);
    PutEventValue(event, 28, position.y);
    // The tilt is the pen's direction projected onto the screen: upright (altitude of 90 degrees)
    // gives about (0, 0), lying flat at azimuth 0 gives (1, 0).
    PutEventValue(event, 40, std::cos(altitude) * std::cos(azimuth));
    PutEventValue(event, 44, std::cos(altitude) * std::sin(azimuth));
    PutEventValue(event, 48, touch.force() / touch.maximumPossibleForce());
    SetEventTime(event, InputTimeFromTimestamp(touch.timestamp()));
    input.QueueEvent(reinterpret_cast<NativeInputEvent*>(event));
}

void ProcessNewInputTouch(NewInputPlatformState& state, IInput& input, const UITouch& touch)
{
    const int32_t phase = touch.phase();
    if (phase > UITouchPhaseCancelled)
    {
        ErrorString(FormatString("Unknown touch event: %d", phase).c_str());
        return;
    }
    int32_t touchId = 0;
    uint8_t eventPhase = 0;
    if (phase == UITouchPhaseBegan)
    {
        touchId = AllocateNewInputTouchId(state, touch);
        // Zero is never handed out as an id, so it can stand for a touch that is already known;
        // the repeated beginning is dropped without an event.
        if (touchId == 0)
        {
            ErrorString("Touch was already allocated");
            return;
        }
        eventPhase = 1;
    }
    else if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
    {
        // The id is released before the event is built, but the local copy still goes into that
        // last event.
        touchId = ReleaseNewInputTouchId(state, touch);
        if (touchId == 0)
        {
            ErrorString("Touch was already deallocated");
            return;
        }
        eventPhase = phase == UITouchPhaseEnded ? 3 : 4;
    }
    else
    {
        // A moved or stationary touch that was never seen begins here.
        auto found = state.touchIds.find(&touch);
        if (found != state.touchIds.end())
        {
            touchId = found->second;
            eventPhase = 2;
        }
        else
        {
            touchId = AllocateNewInputTouchId(state, touch);
            eventPhase = 1;
        }
    }

    // Fingers share one device and are told apart by the id at 24, so each event is built from
    // zero and carries nothing over from another finger.
    alignas(8) uint8_t event[kTouchscreenStateEventSize];
    PrepareStateEvent(event, kTouchscreenStateEventSize, state.touchscreenDeviceId, kTouchscreenStateFormat);
    SetEventTime(event, InputTimeFromTimestamp(touch.timestamp()));
    const Vector2f position = ScreenPixelsOf(touch);
    PutEventValue(event, 24, touchId);
    PutEventValue(event, 28, position.x);
    PutEventValue(event, 32, position.y);
    // Without force sensing a touch counts as full pressure instead of none.
    PutEventValue(event, 44, IsForceTouchAvailable() ? touch.force() : 1.0f);
    PutEventValue(event, 48, touch.majorRadius());
    PutEventValue(event, 52, touch.majorRadius());
    event[56] = eventPhase;
    event[59] = touch.type() == UITouchTypeIndirect ? 1 : 0;
    input.QueueEvent(reinterpret_cast<NativeInputEvent*>(event));
}

// The handler receives no context, so the state comes from the static pointer. The second set is
// not used.
void HandleMainViewTouches(const UITouchSet& touches, const UITouchSet&)
{
    if (s_NewInputPlatform != nullptr)
        ProcessNewInputTouches(*s_NewInputPlatform, touches);
}
} // namespace

bool InitializeNewInputDevices(NewInputPlatformState& state)
{
    IInput* input = GetIInput();
    // A missing input interface is not a failure: nothing is set up and the result is still true.
    if (input == nullptr)
        return true;
    input->Initialize();
    StartNewInputGameControllers(state);
    StartNewInputSensors(state);

    // Cleared first so that codes outside the ranges map to 0. The loop has no bounds check, so
    // every lastCode must stay below kNewInputKeyTableSize.
    std::memset(state.keyTable, 0, sizeof(state.keyTable));
    for (const KeyRange& range : kKeyRanges)
        for (int32_t code = range.firstCode; code <= range.lastCode; ++code)
            state.keyTable[code] = range.firstKey + (code - range.firstCode);
    const int32_t keyboard = input->RegisterDevice(IOSDevice("Keyboard"), nullptr);
    PrepareStateEvent(state.keyboardEvent, kKeyboardStateEventSize, keyboard, kKeyboardStateFormat);

    state.touchscreenDeviceId = input->RegisterDevice(IOSDevice("Touchscreen"), nullptr);

    // Without pressure support no pen is registered, and ProcessNewInputTouches drops stylus
    // touches when the pen's id is 0.
    if (DeviceSupportsPressure())
    {
        state.penDeviceId = input->RegisterDevice(IOSDevice("Pen"), nullptr);
        PrepareStateEvent(state.penEvent, kPenStateEventSize, state.penDeviceId, kPenStateFormat);
    }
    return true;
}

void ShutdownNewInputDevices(NewInputPlatformState& state)
{
    // Goes before the input system's shutdown because the sensor destructors remove their devices
    // through it.
    StopNewInputSensors(state);
    StopNewInputGameControllerObservers(state);
    if (IInput* input = GetIInput())
        input->Shutdown();
}

// Zeroes the buffer, writes the header, then the format at 20; the values follow from 24. The
// buffer must hold size bytes, and size and device id are cut to 16 bits in the header.
void PrepareStateEvent(uint8_t* event, int32_t size, int32_t deviceId, uint32_t format)
{
    std::memset(event, 0, static_cast<size_t>(size));
    NativeInputEvent header{};
    header.type = kInputEventState;
    header.sizeInBytes = static_cast<uint16_t>(size);
    header.deviceId = static_cast<uint16_t>(deviceId);
    std::memcpy(event, &header, sizeof(header));
    PutEventValue(event, 20, format);
}

double InputTimeFromTimestamp(double timestamp)
{
    IInput* input = GetIInput();
    const double now = input != nullptr ? input->GetCurrentTime() : 0.0;
    // The bracket is the sample's age, which is taken off the current input time. With input time
    // 10.0, 500.0 seconds since boot and a timestamp of 499.98, the result is 9.98.
    return now - (SecondsSinceBoot() - timestamp);
}

int32_t AllocateNewInputTouchId(NewInputPlatformState& state, const UITouch& touch)
{
    if (state.touchIds.find(&touch) != state.touchIds.end())
        return 0;
    // Counted unsigned so that passing the largest value wraps without signed overflow; after -1
    // the sum is 0, which is skipped because 0 means failure.
    uint32_t next = static_cast<uint32_t>(state.lastTouchId) + 1u;
    if (next == 0)
        next = 1;
    state.lastTouchId = static_cast<int32_t>(next);
    state.touchIds.emplace(&touch, state.lastTouchId);
    return state.lastTouchId;
}

int32_t ReleaseNewInputTouchId(NewInputPlatformState& state, const UITouch& touch)
{
    auto found = state.touchIds.find(&touch);
    if (found == state.touchIds.end())
        return 0;
    const int32_t touchId = found->second;
    // The key is the touch's address, so it must go when the touch ends; a later touch at the same
    // address would otherwise be refused as already allocated.
    state.touchIds.erase(found);
    return touchId;
}

void ProcessNewInputTouches(NewInputPlatformState& state, const UITouchSet& touches)
{
    IInput* input = GetIInput();
    if (input == nullptr)
        return;
    for (const UITouchRef& touch : touches)
    {
        if (touch == nullptr)
            continue;
        if (touch->type() == UITouchTypePencil)
        {
            // Without a pen device the stylus has no events to go to.
            if (state.penDeviceId != 0)
                ProcessNewInputPen(state, *input, *touch);
            continue;
        }
        ProcessNewInputTouch(state, *input, *touch);
    }
}

void SetNewInputKey(NewInputPlatformState& state, int32_t keyCode, bool pressed)
{
    IInput* input = GetIInput();
    if (input == nullptr || keyCode < 0 || keyCode >= kNewInputKeyTableSize)
        return;
    SetEventTime(state.keyboardEvent, input->GetCurrentTime());
    const int32_t key = state.keyTable[keyCode];
    if (key < 128)
    {
        // One bit per key, from offset 24: code 97 is key 15, which is bit 7 of byte 25.
        uint8_t& bits = state.keyboardEvent[24 + key / 8];
        const uint8_t bit = static_cast<uint8_t>(1u << (key % 8));
        bits = pressed ? static_cast<uint8_t>(bits | bit) : static_cast<uint8_t>(bits & ~bit);
    }
    // The event holds the state of all keys, so others still held down stay set in it.
    input->QueueEvent(reinterpret_cast<NativeInputEvent*>(state.keyboardEvent));
}

void QueueNewInputKeyCommandText(NewInputPlatformState& state, const UIKeyCommand& command)
{
    IInput* input = GetIInput();
    if (input == nullptr)
        return;
    NativeInputEvent header;
    // The keyboard's device id is not stored separately; it is taken from the header of its
    // prepared event.
    std::memcpy(&header, state.keyboardEvent, sizeof(header));
    for (char16_t unit : command.inputText())
    {
        const double now = input->GetCurrentTime();
        SetEventTime(state.keyboardEvent, now);
        input->QueueEventWithPayload(kInputEventText, header.deviceId, static_cast<uint32_t>(unit), now);
    }
}

void StartNewInputPlatform()
{
    // A second start must not replace the pointer, or the first state and its devices could no
    // longer be shut down.
    if (s_NewInputPlatform != nullptr)
        return;
    s_NewInputPlatform = NuvroNew<NewInputPlatformState>(kMemInput);
    InitializeNewInputDevices(*s_NewInputPlatform);
    // Installed last, so the first touch already finds a registered touchscreen.
    SetNewInputTouchHandler(&HandleMainViewTouches);
}

void StopNewInputPlatform()
{
    if (s_NewInputPlatform == nullptr)
        return;
    // Removed first, so no touch can reach the state while it is being taken down.
    SetNewInputTouchHandler(nullptr);
    ShutdownNewInputDevices(*s_NewInputPlatform);
    NuvroDelete(s_NewInputPlatform, kMemInput);
    s_NewInputPlatform = nullptr;
}

// Null before a start and after a stop. The pointer must not be kept across StopNewInputPlatform,
// which deletes the state.
NewInputPlatformState* GetNewInputPlatformState()
{
    return s_NewInputPlatform;
}
