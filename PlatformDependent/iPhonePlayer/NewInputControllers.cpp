/*
 * Connects game controllers and motion sensors to the input system as devices that queue state
 * events. RefreshGameControllers compares the connected controllers with the known entries, at
 * start and on each connect or disconnect notification, and installs handlers that write changes
 * into the entry's event and queue it. Sensors are SensorDevice objects sharing one motion
 * manager; the input system starts and stops them through DeviceCommand, and their sample
 * callbacks fill and queue events. Handlers and observers hold plain pointers to the platform
 * state, which therefore has to stay at its address while they are installed.
 */
#include "PlatformDependent/iPhonePlayer/NewInputControllers.h"

#include <cstring>
#include <vector>

#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/GameController/GCController.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

// The kind decides which class an element's address is cast to, so a binding with the wrong kind
// would read the object as something else.
enum GameControllerElementKind : int32_t
{
    kGameControllerButton = 0,
    kGameControllerDirectionPad = 1,
    kGameControllerThumbstick = 3,
};

struct GameControllerElementBinding
{
    int32_t kind;
    // For a button, its bit and its value slot; for a thumbstick, 4 or 5 selects the pair of axes.
    // The direction pad's index is not read, because its branch writes buttons 0 to 3.
    int32_t index;
};

struct GameControllerEntry
{
    GCControllerRef controller;
    // Kept and edited in place for as long as the entry exists, so every queued event carries the
    // whole controller state and not just the change. The alignment is there because the bytes are
    // passed on as a NativeInputEvent.
    alignas(8) uint8_t stateEvent[kGameControllerStateEventSize] = {};
    // The keys are addresses of members inside the controller's profile, matched against the
    // address the change handler receives. They mean something only while that profile object
    // lives.
    std::unordered_map<const void*, GameControllerElementBinding> elements;
    // Used only within RefreshGameControllers, to tell which entries are still connected.
    bool seen = false;
};

namespace
{
const char* const kControllerDidConnect = "GCControllerDidConnectNotification";
const char* const kControllerDidDisconnect = "GCControllerDidDisconnectNotification";

double CurrentInputTime()
{
    IInput* input = GetIInput();
    return input != nullptr ? input->GetCurrentTime() : 0.0;
}

void QueueState(uint8_t* event)
{
    if (IInput* input = GetIInput())
        input->QueueEvent(reinterpret_cast<NativeInputEvent*>(event));
}

// Compares addresses, not names, so two controllers of the same model keep separate entries.
GameControllerEntry* FindEntry(NewInputPlatformState& state, const GCController& controller)
{
    for (auto& [deviceId, entry] : state.gameControllers)
        if (entry->controller.get() == &controller)
            return entry.get();
    return nullptr;
}

// Changes one bit and one float and leaves the other buttons alone. Button 12 pressed at 1.0 sets
// bit 12 (4096) in the word at 24 and writes 1.0 at 28 + 48 = 76. The index must stay below 16,
// since the axes begin at 92.
void SetButton(GameControllerEntry& entry, int32_t index, bool pressed, float value)
{
    uint32_t buttons = 0;
    std::memcpy(&buttons, entry.stateEvent + 24, sizeof(buttons));
    buttons = pressed ? (buttons | (1u << index)) : (buttons & ~(1u << index));
    PutEventValue(entry.stateEvent, 24, buttons);
    PutEventValue(entry.stateEvent, 28 + 4 * index, value);
}

void OnGameControllerElementChanged(GameControllerEntry& entry, const void* element)
{
    auto found = entry.elements.find(element);
    // An element without a binding queues nothing and leaves the event's time as it was.
    if (found == entry.elements.end())
        return;
    PutEventValue(entry.stateEvent, 12, CurrentInputTime());
    const GameControllerElementBinding binding = found->second;
    if (binding.kind == kGameControllerButton)
    {
        const GCControllerButtonInput& button = *static_cast<const GCControllerButtonInput*>(element);
        SetButton(entry, binding.index, button.isPressed(), button.value);
    }
    else if (binding.kind == kGameControllerDirectionPad)
    {
        // The pad reports as one element, so all four directions are written each time; sliding
        // from up to right clears up and sets right in the same event.
        const GCControllerDirectionPad& pad = *static_cast<const GCControllerDirectionPad*>(element);
        SetButton(entry, 0, pad.up.isPressed(), pad.up.value);
        SetButton(entry, 1, pad.down.isPressed(), pad.down.value);
        SetButton(entry, 2, pad.left.isPressed(), pad.left.value);
        SetButton(entry, 3, pad.right.isPressed(), pad.right.value);
    }
    else if (binding.kind == kGameControllerThumbstick)
    {
        const GCControllerDirectionPad& stick = *static_cast<const GCControllerDirectionPad*>(element);
        // The left stick (4) writes axes 0 and 1, at 92 and 96; the right stick (5) writes axes 2
        // and 3, at 100 and 104.
        const int axis = binding.index == 5 ? 2 : 0;
        PutEventValue(entry.stateEvent, 92 + 4 * axis, stick.xAxis.value);
        PutEventValue(entry.stateEvent, 92 + 4 * (axis + 1), stick.yAxis.value);
    }
    QueueState(entry.stateEvent);
}

// A pause is a press and a release with the same time.
void OnGameControllerPaused(NewInputPlatformState& state, GCController& controller)
{
    GameControllerEntry* entry = FindEntry(state, controller);
    if (entry == nullptr)
        return;
    PutEventValue(entry->stateEvent, 12, CurrentInputTime());
    SetButton(*entry, 14, true, 1.0f);
    QueueState(entry->stateEvent);
    // The release also has to be stored in the entry's event, or the next change of any other
    // element would report pause as still held.
    SetButton(*entry, 14, false, 0.0f);
    QueueState(entry->stateEvent);
}

// A template because the extended and the basic profile are separate types that share these member
// names. The numbers are the button indices of the state event.
template<typename Profile>
void BindCommonElements(GameControllerEntry& entry, Profile& profile)
{
    entry.elements[&profile.buttonA] = {kGameControllerButton, 12};
    entry.elements[&profile.buttonX] = {kGameControllerButton, 10};
    entry.elements[&profile.buttonB] = {kGameControllerButton, 13};
    entry.elements[&profile.buttonY] = {kGameControllerButton, 11};
    entry.elements[&profile.leftShoulder] = {kGameControllerButton, 6};
    entry.elements[&profile.rightShoulder] = {kGameControllerButton, 7};
    entry.elements[&profile.dpad] = {kGameControllerDirectionPad, 0};
}

void InstallGameControllerHandlers(NewInputPlatformState& state, GCController& controller)
{
    // The entry is found through its controller field, so that field must be set before this call;
    // otherwise no handler is installed.
    GameControllerEntry* entry = FindEntry(state, controller);
    if (entry == nullptr)
        return;
    NewInputPlatformState* owner = &state;
    controller.controllerPausedHandler = [owner](GCController& paused) { OnGameControllerPaused(*owner, paused); };
    GCController* target = &controller;
    // The entry is looked up at each change instead of being captured, so a change that arrives
    // after the entry was erased finds nothing and is dropped. The controller is captured as a
    // plain pointer, as its own handler should not keep it alive.
    auto changed = [owner, target](const void* element) {
        if (GameControllerEntry* found = FindEntry(*owner, *target))
            OnGameControllerElementChanged(*found, element);
    };
    // The extended profile is preferred, and only one profile is bound. With the basic one, the
    // triggers and both sticks stay at the zeros the event was prepared with.
    if (GCExtendedGamepad* extended = controller.extendedGamepad.get())
    {
        BindCommonElements(*entry, *extended);
        entry->elements[&extended->leftTrigger] = {kGameControllerButton, 8};
        entry->elements[&extended->rightTrigger] = {kGameControllerButton, 9};
        entry->elements[&extended->leftThumbstick] = {kGameControllerThumbstick, 4};
        entry->elements[&extended->rightThumbstick] = {kGameControllerThumbstick, 5};
        extended->valueChangedHandler = changed;
    }
    else if (GCGamepad* basic = controller.gamepad.get())
    {
        BindCommonElements(*entry, *basic);
        basic->valueChangedHandler = changed;
    }
}

// The new entry has no controller yet; the caller must set it before anything can find the entry.
// The returned reference stays valid when the map grows, because the map holds pointers to the
// entries.
GameControllerEntry& CreateGameControllerState(NewInputPlatformState& state, int32_t deviceId)
{
    std::shared_ptr<GameControllerEntry> entry = std::make_shared<GameControllerEntry>();
    PrepareStateEvent(entry->stateEvent, kGameControllerStateEventSize, deviceId, kGameControllerStateFormat);
    state.gameControllers[deviceId] = entry;
    return *entry;
}

// One sensor device; a device-motion device stands for its three devices at once.
class SensorDevice : public InputDeviceCallbacks
{
public:
    enum Kind
    {
        kAccelerometer,
        kGyroscope,
        kDeviceMotion,
    };

    // Each registration hands the input system a pointer to this object, so it must stay at one
    // address until its devices are removed. Without an input interface nothing is registered and
    // the device count stays 0.
    SensorDevice(Kind kind, std::shared_ptr<CMMotionManager> manager) : m_Kind(kind), m_Manager(std::move(manager))
    {
        IInput* input = GetIInput();
        if (input == nullptr)
            return;
        if (kind == kAccelerometer)
            Register(*input, "Accelerometer", MakeInputFourCC('A', 'C', 'C', 'L'), 36);
        else if (kind == kGyroscope)
            Register(*input, "Gyroscope", MakeInputFourCC('G', 'Y', 'R', 'O'), 36);
        else
        {
            // The order of these calls fixes the slots that the sample callback in Start writes
            // to: gravity 0, attitude 1, linear acceleration 2. Attitude needs 40 bytes since its
            // four floats run from 24 to 40.
            Register(*input, "Gravity", MakeInputFourCC('G', 'R', 'V', ' '), 36);
            Register(*input, "Attitude", MakeInputFourCC('A', 'T', 'T', 'D'), 40);
            Register(*input, "LinearAcceleration", MakeInputFourCC('L', 'A', 'C', 'C'), 36);
        }
    }

    // The sample callbacks capture this object, so updates must be stopped before its memory goes.
    // Stop runs even when there is no input interface left to remove the devices from.
    ~SensorDevice() override
    {
        if (IInput* input = GetIInput())
            for (int i = 0; i < m_DeviceCount; ++i)
                input->RemoveDevice(m_Events[i].deviceId, input->GetCurrentTime());
        Stop();
    }

    // Answers 1 for a command carried out and -1 for an unknown one or an unusable buffer. A
    // device-motion object serves its three devices together: disabling any one of them stops the
    // samples of all three.
    int64_t DeviceCommand(uint32_t code, void* buffer, int32_t size) override
    {
        if (code == kSensorCommandEnable)
        {
            Start();
            return 1;
        }
        if (code == kSensorCommandDisable)
        {
            Stop();
            return 1;
        }
        if (code == kSensorCommandQueryEnabled)
        {
            // The answer is a single byte, so any other buffer size is refused before writing.
            if (size != 1 || buffer == nullptr)
                return -1;
            *static_cast<uint8_t*>(buffer) = IsActive() ? 1 : 0;
            return 1;
        }
        if (code == kSensorCommandSamplingFrequency)
        {
            if (size != 4 || buffer == nullptr)
                return -1;
            float samplesPerSecond = 0.0f;
            std::memcpy(&samplesPerSecond, buffer, sizeof(samplesPerSecond));
            // No rate cannot be turned into an interval.
            if (samplesPerSecond == 0.0f)
                return -1;
            // The command carries a rate while the manager wants seconds between samples: 50 per
            // second becomes 0.02.
            SetInterval(1.0 / samplesPerSecond);
            return 1;
        }
        return -1;
    }

    // Gives 0 for a slot that was not registered; the index must not be negative.
    int32_t DeviceId(int index) const { return index < m_DeviceCount ? m_Events[index].deviceId : 0; }

private:
    struct SensorEvent
    {
        // Kept in full here because the event header holds only the low 16 bits, and removal needs
        // the whole id.
        int32_t deviceId = 0;
        // Sized for the largest sensor event, attitude; the others use the first 36 bytes.
        alignas(8) uint8_t bytes[40] = {};
    };

    void Register(IInput& input, const char* type, uint32_t format, int32_t size)
    {
        InputDeviceDescriptor descriptor;
        descriptor.interfaceName = "iOS";
        descriptor.type = type;
        // Slots are taken in the order of the calls, and there are three, the number a
        // device-motion object uses.
        SensorEvent& event = m_Events[m_DeviceCount++];
        event.deviceId = input.RegisterDevice(descriptor, this);
        PrepareStateEvent(event.bytes, size, event.deviceId, format);
    }

    void Put3(SensorEvent& event, double time, double x, double y, double z)
    {
        PutEventValue(event.bytes, 12, time);
        PutEventValue(event.bytes, 24, static_cast<float>(x));
        PutEventValue(event.bytes, 28, static_cast<float>(y));
        PutEventValue(event.bytes, 32, static_cast<float>(z));
    }

    void Start()
    {
        if (m_Kind == kAccelerometer)
            m_Manager->startAccelerometerUpdatesToQueue([this](const CMAccelerometerData& data) {
                // The sample's own timestamp is converted to input time, so a late delivery does
                // not shift when the reading was taken.
                Put3(m_Events[0], InputTimeFromTimestamp(data.timestamp), data.acceleration.x, data.acceleration.y, data.acceleration.z);
                QueueState(m_Events[0].bytes);
            });
        else if (m_Kind == kGyroscope)
            m_Manager->startGyroUpdatesToQueue([this](const CMGyroData& data) {
                Put3(m_Events[0], InputTimeFromTimestamp(data.timestamp), data.rotationRate.x, data.rotationRate.y, data.rotationRate.z);
                QueueState(m_Events[0].bytes);
            });
        else
            m_Manager->startDeviceMotionUpdatesToQueue([this](const CMDeviceMotion& data) {
                // One time for all three events marks them as parts of the same sample; all are
                // filled before the first is queued.
                const double time = InputTimeFromTimestamp(data.timestamp);
                Put3(m_Events[0], time, data.gravity.x, data.gravity.y, data.gravity.z);
                Put3(m_Events[2], time, data.userAcceleration.x, data.userAcceleration.y, data.userAcceleration.z);
                SensorEvent& attitude = m_Events[1];
                PutEventValue(attitude.bytes, 12, time);
                PutEventValue(attitude.bytes, 24, static_cast<float>(data.attitude.x));
                PutEventValue(attitude.bytes, 28, static_cast<float>(data.attitude.y));
                PutEventValue(attitude.bytes, 32, static_cast<float>(data.attitude.z));
                PutEventValue(attitude.bytes, 36, static_cast<float>(data.attitude.w));
                QueueState(m_Events[2].bytes);
                QueueState(m_Events[1].bytes);
                QueueState(m_Events[0].bytes);
            });
    }

    // The manager is shared with the other sensor devices, so each kind stops only its own
    // updates.
    void Stop()
    {
        if (m_Kind == kAccelerometer)
            m_Manager->stopAccelerometerUpdates();
        else if (m_Kind == kGyroscope)
            m_Manager->stopGyroUpdates();
        else
            m_Manager->stopDeviceMotionUpdates();
    }

    bool IsActive() const
    {
        if (m_Kind == kAccelerometer)
            return m_Manager->isAccelerometerActive();
        if (m_Kind == kGyroscope)
            return m_Manager->isGyroActive();
        return m_Manager->isDeviceMotionActive();
    }

    void SetInterval(double seconds)
    {
        if (m_Kind == kAccelerometer)
            m_Manager->accelerometerUpdateInterval = seconds;
        else if (m_Kind == kGyroscope)
            m_Manager->gyroUpdateInterval = seconds;
        else
            m_Manager->deviceMotionUpdateInterval = seconds;
    }

    Kind m_Kind;
    // Shared, so the manager still exists when the destructor calls Stop, even if the platform
    // state has already released its own reference.
    std::shared_ptr<CMMotionManager> m_Manager;
    SensorEvent m_Events[3];
    int m_DeviceCount = 0;
};
} // namespace

InputDeviceDescriptor DescribeGameController(const GCController& controller)
{
    InputDeviceDescriptor descriptor;
    descriptor.interfaceName = "iOS";
    descriptor.type = "iOSGameController";
    descriptor.product = controller.vendorName.empty() ? "Unknown" : controller.vendorName.c_str();
    descriptor.capabilities = controller.extendedGamepad != nullptr ? "{\"controllerType\":1}" : "{\"controllerType\":0}";
    return descriptor;
}

void StartNewInputGameControllers(NewInputPlatformState& state)
{
    // Has to come before the refresh, which asks for controllers only when this flag is set. The
    // refresh then picks up controllers that were connected before the observers existed.
    state.gameControllerFrameworkLoaded = LoadGameControllerFramework(GameControllerFeed::kFrameworkPath);
    RefreshGameControllers(state);
    NewInputPlatformState* owner = &state;
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    // The address of a field in the state identifies each observer, and
    // StopNewInputGameControllerObservers removes them by the same two addresses.
    center.addObserver(&state.gameControllerConnectObserver, kControllerDidConnect, [owner](const NSNotification&) { RefreshGameControllers(*owner); });
    center.addObserver(&state.gameControllerDisconnectObserver, kControllerDidDisconnect, [owner](const NSNotification&) { RefreshGameControllers(*owner); });
}

void StopNewInputGameControllerObservers(NewInputPlatformState& state)
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    center.removeObserver(&state.gameControllerDisconnectObserver);
    center.removeObserver(&state.gameControllerConnectObserver);
}

// Marks and sweeps: clears every mark, marks or adds what is connected now, then removes what
// stayed unmarked. Calling it again with nothing changed does nothing. Without an input interface
// it returns early and keeps the entries.
void RefreshGameControllers(NewInputPlatformState& state)
{
    IInput* input = GetIInput();
    if (input == nullptr)
        return;
    for (auto& [deviceId, entry] : state.gameControllers)
        entry->seen = false;
    // Without the framework the list is empty, so any entries still present are removed below.
    const std::vector<GCControllerRef> controllers = state.gameControllerFrameworkLoaded ? GCControllerControllers() : std::vector<GCControllerRef>();
    for (const GCControllerRef& controller : controllers)
    {
        if (GameControllerEntry* known = FindEntry(state, *controller))
        {
            known->seen = true;
            // A controller already known keeps its device id, its handlers and its current button
            // state.
            continue;
        }
        const int32_t deviceId = input->RegisterDeviceWithCapabilities(DescribeGameController(*controller), nullptr);
        GameControllerEntry& entry = CreateGameControllerState(state, deviceId);
        // Set before the handlers are installed, because InstallGameControllerHandlers finds the
        // entry by this field.
        entry.controller = controller;
        entry.seen = true;
        InstallGameControllerHandlers(state, *controller);
    }
    // Collected first and erased afterwards, as erasing inside the loop over the map would
    // invalidate its iterator.
    std::vector<int32_t> gone;
    for (auto& [deviceId, entry] : state.gameControllers)
        if (!entry->seen)
            gone.push_back(deviceId);
    for (int32_t deviceId : gone)
    {
        input->RemoveDevice(deviceId, input->GetCurrentTime());
        state.gameControllers.erase(deviceId);
    }
}

void StartNewInputSensors(NewInputPlatformState& state)
{
    // All the sensor devices share this one manager; a device object is created only for hardware
    // that reports itself available.
    state.motionManager = std::make_shared<CMMotionManager>();
    if (state.motionManager->isAccelerometerAvailable())
        state.accelerometer = std::make_shared<SensorDevice>(SensorDevice::kAccelerometer, state.motionManager);
    if (state.motionManager->isGyroAvailable())
        state.gyroscope = std::make_shared<SensorDevice>(SensorDevice::kGyroscope, state.motionManager);
    if (state.motionManager->isDeviceMotionAvailable())
        state.motion = std::make_shared<SensorDevice>(SensorDevice::kDeviceMotion, state.motionManager);
}

void StopNewInputSensors(NewInputPlatformState& state)
{
    // Releasing the last reference to a device runs its destructor, which removes its
    // registrations and stops its updates, so the input interface should still be usable here.
    state.accelerometer.reset();
    state.gyroscope.reset();
    state.motion.reset();
    state.motionManager.reset();
}
