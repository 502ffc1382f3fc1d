#pragma once
// The module's implementation of the engine's input interface (IInput), published while
// the module is initialised. It holds no data of its own: every operation is one of the
// module's functions.

#include "Runtime/Interfaces/InputModuleInterface.h"

class InputModuleInterfaceImpl : public IInput
{
public:
    // Prints the start-up line and clears the stopped word.
    void Initialize() override;
    // Sets the stopped word and stops the polling thread.
    void Shutdown() override;
    void QueueConfigurationChanged(int32_t deviceId, double time) override;
    double GetCurrentTime() override;
    void SetStopped(int64_t value) override;
    bool QueueEvent(NativeInputEvent* event) override;
    bool QueueEventWithPayload(uint32_t type, int32_t deviceId, uint32_t payload, double time) override;
    void RemoveDevice(int32_t deviceId, double time) override;
    int32_t RegisterDevice(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks) override;
    int32_t RegisterDeviceWithCapabilities(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks) override;
};
