#pragma once
// The VR module's internal call ("NuvroEngine.XR.XRSettings::get_enabled"), the
// device-loaded notice to scripts (the static script method "InvokeDeviceLoaded" of
// "NuvroEngine.XR.XRDevice", given the loaded device's name) and a world anchor's tracking
// reports (the static script method "Internal_TriggerEventOnTrackingLost" of
// "NuvroEngine.XR.WSA.WorldAnchor", given the anchor's script object and whether the
// platform located it).

void RegisterVRInternalCalls();
// Installs the registry's device-loaded notifier that calls the script method.
void InstallVRDeviceLoadedNotifier();
// Installs the world anchors' tracking notifier that calls the script method.
void InstallWorldAnchorTrackingNotifier();
