#pragma once
// XR input tracking for tests: answers the poses set on it per node type, and installs
// itself for as long as it lives.

#include <map>

#include "Modules/XR/XRInputTrackingQueries.h"

class TestXRInputTrackingQueries final : public XRInputTrackingQueries
{
public:
    TestXRInputTrackingQueries() { SetXRInputTrackingQueries(this); }
    ~TestXRInputTrackingQueries() override
    {
        if (GetXRInputTrackingQueries() == this)
            SetXRInputTrackingQueries(nullptr);
    }
    TestXRInputTrackingQueries(const TestXRInputTrackingQueries&) = delete;
    TestXRInputTrackingQueries& operator=(const TestXRInputTrackingQueries&) = delete;

    bool GetNodePosition(int32_t nodeType, Vector3f& position) const override
    {
        const auto found = positions.find(nodeType);
        if (found == positions.end())
            return false;
        position = found->second;
        return true;
    }
    bool GetNodeRotation(int32_t nodeType, Quaternionf& rotation) const override
    {
        const auto found = rotations.find(nodeType);
        if (found == rotations.end())
            return false;
        rotation = found->second;
        return true;
    }

    std::map<int32_t, Vector3f> positions;
    std::map<int32_t, Quaternionf> rotations;
};
