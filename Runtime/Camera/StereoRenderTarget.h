#pragma once
// The texture the eyes of a stereo camera render into, while something other than the
// VR device's own eye textures holds them: whoever renders stereo into such a texture sets
// it on the render manager for as long as it does, and clears it afterwards. The VR
// device selects each eye on it instead of on a native stereo back buffer.

class StereoRenderTargetState
{
public:
    virtual ~StereoRenderTargetState() = default;
    // Binds the part (slice or half) of the target that eye 0 or 1 renders into.
    virtual void SelectEye(int eye) = 0;
    // False while the eyes render into a target that is not the one shown, so that
    // nothing is mirrored from it yet.
    virtual bool IsFinalTarget() const = 0;
};
