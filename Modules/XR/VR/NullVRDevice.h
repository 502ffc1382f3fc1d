#pragma once
// The VR device of a process without a headset: it has no stereo culling matrices for any
// camera, so culling always uses the camera's own view. Installed in the module slot
// (SetIVRDevice) until a real device replaces it.

#include "Runtime/Interfaces/ModuleInterfaces.h"

class NullVRDevice final : public IVRDevice
{
};

// Puts the process's null device in the slot (or takes it out again).
void InstallNullVRDevice();
void UninstallNullVRDevice();
