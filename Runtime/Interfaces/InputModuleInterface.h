#pragma once
// The new input module's interface and the records it shares with the platform code
// that feeds it and with the script half of the input system.
//
// An event is a 20-byte packed header followed by its payload:
//   0  type (four-character code)        4  size of the whole event (uint16)
//   6  device id (uint16)                8  event id (uint32, written by the queue)
//   12 time in seconds (double, unaligned)
// State events (STAT) carry the state format at 20 and the device's whole state from 24;
// delta events (DLTA) the state format at 20, the byte offset of their part within the
// state at 24 and the part from 28; text events (TEXT) one character code at 20; device
// removal (DREM) and configuration change (DCFG) carry nothing. Four-character codes have
// their first letter in the most significant byte and are stored little-endian.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

constexpr uint32_t MakeInputFourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

inline constexpr uint32_t kInputEventState = MakeInputFourCC('S', 'T', 'A', 'T');
inline constexpr uint32_t kInputEventDeltaState = MakeInputFourCC('D', 'L', 'T', 'A');
inline constexpr uint32_t kInputEventDeviceRemoved = MakeInputFourCC('D', 'R', 'E', 'M');
inline constexpr uint32_t kInputEventDeviceConfigurationChanged = MakeInputFourCC('D', 'C', 'F', 'G');
inline constexpr uint32_t kInputEventText = MakeInputFourCC('T', 'E', 'X', 'T');

#pragma pack(push, 1)
struct NativeInputEvent
{
    uint32_t type;
    uint16_t sizeInBytes;
    uint16_t deviceId;
    uint32_t eventId;
    double time;
};
#pragma pack(pop)
static_assert(sizeof(NativeInputEvent) == 20, "the packed event header");

inline constexpr int32_t kNativeInputEventHeaderSize = 20;
// No event larger than this is queued; larger state events travel as delta parts.
inline constexpr int32_t kMaxNativeInputEventSize = 1024;

// What the script side is handed with each update; it may change all four fields.
struct NativeInputEventBuffer
{
    void* eventBuffer;
    int32_t eventCount;
    int32_t sizeInBytes;
    int32_t capacityInBytes;
};

// The strings that describe a device; capabilities only in the longer form.
struct InputDeviceDescriptor
{
    core::string interfaceName;
    core::string type;
    core::string product;
    core::string manufacturer;
    core::string serial;
    core::string version;
    core::string capabilities;
};

// Implemented by devices that take commands or want to be polled. The object belongs to
// the registering code, which removes the device before destroying it.
class InputDeviceCallbacks
{
public:
    // 1 when carried out; -1 for a code the device does not handle or a buffer of the
    // wrong size.
    virtual int64_t DeviceCommand(uint32_t code, void* buffer, int32_t size) = 0;
    // Runs on the polling thread.
    virtual void Poll() {}
    // Asked once, when the device is registered.
    virtual bool ShouldPoll() { return false; }
    virtual ~InputDeviceCallbacks() = default;
};

class IInput
{
public:
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void QueueConfigurationChanged(int32_t deviceId, double time) = 0;
    virtual double GetCurrentTime() = 0;
    virtual void SetStopped(int64_t value) = 0;
    virtual bool QueueEvent(NativeInputEvent* event) = 0;
    // A negative time is passed on as it is.
    virtual bool QueueEventWithPayload(uint32_t type, int32_t deviceId, uint32_t payload, double time) = 0;
    virtual void RemoveDevice(int32_t deviceId, double time) = 0;
    // The device id, 0 on failure.
    virtual int32_t RegisterDevice(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks) = 0;
    virtual int32_t RegisterDeviceWithCapabilities(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks) = 0;
    virtual ~IInput() = default;
};
