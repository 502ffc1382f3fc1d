#pragma once
// Test double of the new input module's interface: keeps every device registered and
// removed and a copy of every event queued, answers ids from 1 up and reads its current
// time from a value the test sets. Installs itself for as long as it lives.

#include <cstdint>
#include <vector>

#include "Runtime/Interfaces/InputModuleInterface.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

class RecordingInput final : public IInput
{
public:
    RecordingInput() { SetIInput(this); }
    ~RecordingInput() override
    {
        if (GetIInput() == this)
            SetIInput(nullptr);
    }
    RecordingInput(const RecordingInput&) = delete;
    RecordingInput& operator=(const RecordingInput&) = delete;

    struct Registered
    {
        InputDeviceDescriptor descriptor;
        InputDeviceCallbacks* callbacks;
        int32_t id;
    };

    void Initialize() override {}
    void Shutdown() override {}
    void QueueConfigurationChanged(int32_t, double) override {}
    double GetCurrentTime() override { return now; }
    void SetStopped(int64_t) override {}
    bool QueueEvent(NativeInputEvent* event) override
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(event);
        events.emplace_back(bytes, bytes + event->sizeInBytes);
        return true;
    }
    bool QueueEventWithPayload(uint32_t, int32_t, uint32_t, double) override { return true; }
    void RemoveDevice(int32_t deviceId, double) override { removed.push_back(deviceId); }
    int32_t RegisterDevice(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks) override
    {
        registered.push_back({descriptor, callbacks, nextId});
        return nextId++;
    }
    int32_t RegisterDeviceWithCapabilities(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks) override
    {
        return RegisterDevice(descriptor, callbacks);
    }

    double now = 0.0;
    int32_t nextId = 1;
    std::vector<Registered> registered;
    std::vector<int32_t> removed;
    std::vector<std::vector<uint8_t>> events;
};
