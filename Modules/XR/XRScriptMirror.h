#pragma once
// The script side of the subsystem family: the script objects that mirror the creatable
// descriptors and the live instances, and the kinds' events raised on an instance's script
// object. The script bindings install it; without one (no script runtime) native objects
// have no mirror and events go nowhere.

#include <cstddef>

class XRSubsystem;
class XRSubsystemDescriptor;
struct XRScriptEventArgument;

class XRScriptMirror
{
public:
    virtual ~XRScriptMirror() = default;
    virtual void ClearManagedDescriptors() = 0;
    // A new script object of the kind's descriptor class (by name), bound to the
    // descriptor; nothing when the class is absent.
    virtual void InitializeManagedDescriptor(XRSubsystemDescriptor& descriptor, const char* scriptClass) = 0;
    virtual void ClearManagedInstances() = 0;
    virtual void InitializeManagedInstance(XRSubsystem& instance, const char* scriptClass) = 0;
    // The kind's event method, called on the instance's script object.
    virtual void InvokeEvent(XRSubsystem& instance, const char* scriptClass, const char* method) = 0;
    // The same with the event's arguments, in order.
    virtual void InvokeEventWithArguments(XRSubsystem& instance, const char* scriptClass, const char* method, const XRScriptEventArgument* arguments,
                                          size_t count) = 0;
};

// The caller keeps the mirror; null removes it.
void SetXRScriptMirror(XRScriptMirror* mirror);
XRScriptMirror* GetXRScriptMirror();
