#pragma once
// The engine module "VR": its one class (WorldAnchor) and the VR device registry, created
// at the module's initialise and destroyed at its clean-up.

// Creates the registry once; a second call while it exists does nothing.
void InitializeVRModule();
// Destroys the registry when the module made it; a second call does nothing.
void CleanupVRModule();
