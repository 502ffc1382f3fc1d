/*
 * Sends messages to optional integration classes that are known only by name at run time. Each
 * public call goes through FindResponder, which gives a class only when it exists and answers the
 * selector, so an absent plug-in ends the call early. Loading calls report a bool, while flag
 * calls report nothing.
 */
#include "Modules/XR/XRPluginLoading.h"

#include "Platform/Foundation/NSObjectRuntime.h"

namespace
{
// The class of the name when it answers the selector.
NSObjectClass* FindResponder(const char* className, const char* selector)
{
    if (!NSClassFromString(className))
        return nullptr;
    NSObjectClass* runtimeClass = NSClassNamed(className);
    // A missing class and a missing selector both come out as null, so callers need one check.
    return runtimeClass != nullptr && runtimeClass->respondsToSelector(selector) ? runtimeClass : nullptr;
}

bool LoadPluginThrough(const char* className, void* entryPoints, const char* pluginName)
{
    const char* selector = "loadPlugin:withName:";
    NSObjectClass* runtimeClass = FindResponder(className, selector);
    if (runtimeClass == nullptr)
        return false;
    // The selector takes objects, so the raw pointers travel wrapped; the plug-in gets the
    // addresses themselves, not copies.
    FoundationObjectRef answer = runtimeClass->performSelector(selector, FoundationObject::ValueWithPointer(entryPoints),
                                                               FoundationObject::ValueWithPointer(pluginName));
    // A nil answer counts as false.
    return answer != nullptr && answer->boolValue();
}

void SendFlag(const char* className, const char* selector, bool value)
{
    if (NSObjectClass* runtimeClass = FindResponder(className, selector))
        runtimeClass->performSelector(selector, FoundationObject::NumberWithBool(value), nullptr);
}
} // namespace

bool LoadXRPluginClass(const char* className)
{
    const char* selector = "loadPlugin";
    NSObjectClass* runtimeClass = FindResponder(className != nullptr ? className : "", selector);
    if (runtimeClass == nullptr)
        return false;
    runtimeClass->performSelector(selector, nullptr, nullptr);
    // True means only that the message was sent; what the class answered is not looked at.
    return true;
}

bool LoadCardboardPlugin(void* entryPoints, const char* pluginName)
{
    return LoadPluginThrough(kCardboardIntegrationClass, entryPoints, pluginName);
}

bool LoadVuforiaPlugin(void* entryPoints, const char* pluginName)
{
    return LoadPluginThrough(kVuforiaIntegrationClass, entryPoints, pluginName);
}

void NotifyCardboardVREnableStatus(bool enabled)
{
    SendFlag(kCardboardIntegrationClass, "onVRChangedEnableStatus:", enabled);
}

void SetCardboardTransitionViewEnabled(bool enabled)
{
    SendFlag(kCardboardIntegrationClass, "setEnableTransitionView:", enabled);
}
