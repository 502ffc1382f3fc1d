/*
 * Turns calls on the script mirror into text lines, in the order they came, so a test can compare
 * the whole sequence. An event with arguments first goes through InvokeEvent, which appends the
 * basic line, and its arguments then extend that same line. Bounded planes are also copied whole
 * into a second list, since the line shows only the first word of their id. Instances passed in
 * must have a descriptor, because its id is read without a check.
 */
#pragma once
// Test double of the script side of the subsystem family: one line per call, naming the
// script class and the descriptor's id, then an event's arguments ("plane <first id word>",
// "point <first id word> state <state>", "previous state <state>", "pose (x, y, z)").

#include <cstdio>
#include <string>
#include <vector>

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/XRScriptEventArguments.h"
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
    void InvokeEventWithArguments(XRSubsystem& instance, const char* scriptClass, const char* method, const XRScriptEventArgument* arguments,
                                  size_t count) override
    {
        InvokeEvent(instance, scriptClass, method);
        // The reference stays valid through the loop because nothing is added to calls until the
        // loop ends.
        std::string& line = calls.back();
        // A reference point already prints its current state, so a tracking state after it is
        // labelled as the previous one: " point 7 state 2 previous state 1". Without a point
        // before it, the same argument prints as " state 1".
        bool stateSeen = false;
        for (size_t i = 0; i < count; ++i)
        {
            const XRScriptEventArgument& argument = arguments[i];
            // The kind decides which type the untyped data pointer is cast to, so the two must
            // agree. A kind not handled here adds nothing to the line.
            switch (argument.kind)
            {
            case XRScriptEventArgument::kBoundedPlane:
                // Copied by value, so the test can look at the plane after the event's own data is
                // gone.
                planes.push_back(*static_cast<const BoundedPlane*>(argument.data));
                line += " plane " + std::to_string(planes.back().id.subId1);
                break;
            case XRScriptEventArgument::kReferencePoint:
            {
                const ReferencePoint& point = *static_cast<const ReferencePoint*>(argument.data);
                line += " point " + std::to_string(point.id.subId1) + " state " + std::to_string(point.trackingState);
                stateSeen = true;
                break;
            }
            case XRScriptEventArgument::kTrackingState:
                // The state travels in the argument's value field, not behind its data pointer.
                line += std::string(stateSeen ? " previous" : "") + " state " + std::to_string(argument.value);
                break;
            case XRScriptEventArgument::kPose:
            {
                const float* p = static_cast<const XRPose*>(argument.data)->position;
                char text[64];
                // Only the position is written. %g drops trailing zeros, so 1.5, 0 and 2 give "
                // pose (1.5, 0, 2)", and three floats in this form fit the 64 characters.
                std::snprintf(text, sizeof(text), " pose (%g, %g, %g)", p[0], p[1], p[2]);
                line += text;
                break;
            }
            }
        }
    }

    std::vector<std::string> calls;
    std::vector<BoundedPlane> planes;
};
