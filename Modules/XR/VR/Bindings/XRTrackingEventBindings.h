#pragma once
// XR input tracking's events reach scripts through the static script method
// "InvokeTrackingEvent" of "NuvroEngine.XR.InputTracking" (event type, node type, the
// node's device handle as its unique id, tracked), found through the XR module's class
// cache. Without a script runtime or the XR module's script assembly the events go nowhere.

// Installs the receiver (done once at start-up as well).
void InstallXRTrackingEventReceiver();
