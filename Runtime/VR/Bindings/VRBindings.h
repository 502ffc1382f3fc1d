#pragma once
// The VR module's internal call ("NuvroEngine.XR.XRSettings::get_enabled") and the
// device-loaded notice to scripts (the static script method "InvokeDeviceLoaded" of
// "NuvroEngine.XR.XRDevice", given the loaded device's name).

void RegisterVRInternalCalls();
// Installs the registry's device-loaded notifier that calls the script method.
void InstallVRDeviceLoadedNotifier();
