#pragma once
// The node pose queries XR input tracking answers for the VR device and its stereo
// cameras: the pose of the first tracked node of a type (0 left eye, 1 right eye, 2 centre
// eye, 3 head, ...). A query answers false when no such node is tracked or its pose
// cannot be read; the VR device then takes the pose from its own input record.

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class XRInputTrackingQueries
{
public:
    virtual ~XRInputTrackingQueries() = default;
    virtual bool GetNodePosition(int32_t nodeType, Vector3f& position) const = 0;
    virtual bool GetNodeRotation(int32_t nodeType, Quaternionf& rotation) const = 0;
};

// The tracking that answers now (not owned), or null while XR input tracking does not run.
XRInputTrackingQueries* GetXRInputTrackingQueries();
void SetXRInputTrackingQueries(XRInputTrackingQueries* queries);
