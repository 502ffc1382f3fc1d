/*
 * Forwards the interface's calls to the module's functions, which work on the shared module state,
 * so that state must exist before the calls are made.
 */
#include "Modules/Input/InputModuleInterface.h"

#include "Modules/Input/InputModule.h"
#include "Runtime/Logging/LogAssert.h"

void InputModuleInterfaceImpl::Initialize()
{
    // The polling thread is not started here; the first device that asks for polling does that.
    PrintConsole("New input system (experimental) initialized\n");
    SetInputStoppedWord(0);
}

void InputModuleInterfaceImpl::Shutdown()
{
    // Set before the wait, so the word already reads 1 while the polling thread finishes. The
    // module's state and its queued events are left in place.
    SetInputStoppedWord(1);
    StopInputPollingThread();
}

void InputModuleInterfaceImpl::QueueConfigurationChanged(int32_t deviceId, double time)
{
    // An id that was never given out is dropped without a sign to the caller.
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, deviceId, time);
}

double InputModuleInterfaceImpl::GetCurrentTime()
{
    return GetInputTime();
}

void InputModuleInterfaceImpl::SetStopped(int64_t value)
{
    SetInputStoppedWord(value);
}

bool InputModuleInterfaceImpl::QueueEvent(NativeInputEvent* event)
{
    return QueueInputEvent(event);
}

bool InputModuleInterfaceImpl::QueueEventWithPayload(uint32_t type, int32_t deviceId, uint32_t payload, double time)
{
    return QueueInputEventWithPayload(type, deviceId, payload, time);
}

void InputModuleInterfaceImpl::RemoveDevice(int32_t deviceId, double time)
{
    RemoveInputDevice(deviceId, time);
}

int32_t InputModuleInterfaceImpl::RegisterDevice(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks)
{
    return RegisterInputDeviceFromDescriptor(descriptor, callbacks);
}

int32_t InputModuleInterfaceImpl::RegisterDeviceWithCapabilities(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks)
{
    return RegisterInputDeviceWithCapabilities(descriptor, callbacks);
}
