#pragma once
// The XR code reaches its iOS integration plug-ins through classes linked into the
// application only when the plug-in is there. Each call looks its class up by name and
// sends its selector when the class answers it; a missing class or selector is no error:
// the call answers false or does nothing. Main thread.

// Sends "loadPlugin" to the named class (null is the empty name).
bool LoadXRPluginClass(const char* className);
// Send "loadPlugin:withName:" with both pointers wrapped as values, to the Cardboard and
// the Vuforia integration class; the boolValue of the answer.
bool LoadCardboardPlugin(void* entryPoints, const char* pluginName);
bool LoadVuforiaPlugin(void* entryPoints, const char* pluginName);
// Send "onVRChangedEnableStatus:" and "setEnableTransitionView:" with the flag as a number
// to the Cardboard integration class.
void NotifyCardboardVREnableStatus(bool enabled);
void SetCardboardTransitionViewEnabled(bool enabled);

inline constexpr const char* kCardboardIntegrationClass = "NuvroGoogleVRCardboardIntegration";
inline constexpr const char* kVuforiaIntegrationClass = "NuvroVuforiaVRIntegration";
