#pragma once
// The arguments of a kind's event on its script object: native records the script
// bindings convert to the script's value types.

#include <cstddef>
#include <cstdint>

struct XRScriptEventArgument
{
    enum Kind : int32_t
    {
        kBoundedPlane = 0,    // data: a BoundedPlane
        kReferencePoint = 1,  // data: a ReferencePoint
        kTrackingState = 2,   // value
        kPose = 3,            // data: an XRPose
    };
    Kind kind;
    int32_t value;
    const void* data;
};
