#pragma once
// Test double of the script side of the subsystem family: one line per call, naming the
// script class and the descriptor's id.

#include <string>
#include <vector>

#include "Modules/XR/XRScriptMirror.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

class RecordingXRScriptMirror final : public XRScriptMirror
{
public:
    void ClearManagedDescriptors() override { calls.push_back("clear descriptors"); }
    void InitializeManagedDescriptor(XRSubsystemDescriptor& descriptor, const char* scriptClass) override
    {
        calls.push_back(std::string("descriptor ") + scriptClass + " " + descriptor.id.c_str());
    }
    void ClearManagedInstances() override { calls.push_back("clear instances"); }
    void InitializeManagedInstance(XRSubsystem& instance, const char* scriptClass) override
    {
        calls.push_back(std::string("instance ") + scriptClass + " " + instance.GetDescriptor()->id.c_str());
    }
    void InvokeEvent(XRSubsystem& instance, const char* scriptClass, const char* method) override
    {
        calls.push_back(std::string("event ") + scriptClass + "." + method + " " + instance.GetDescriptor()->id.c_str());
    }

    std::vector<std::string> calls;
};
