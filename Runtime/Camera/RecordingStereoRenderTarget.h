#pragma once
// A stereo render target for tests: keeps the eyes selected on it.

#include <vector>

#include "Runtime/Camera/StereoRenderTarget.h"

class RecordingStereoRenderTarget final : public StereoRenderTargetState
{
public:
    void SelectEye(int eye) override { selectedEyes.push_back(eye); }
    bool IsFinalTarget() const override { return finalTarget; }

    std::vector<int> selectedEyes;
    bool finalTarget = true;
};
