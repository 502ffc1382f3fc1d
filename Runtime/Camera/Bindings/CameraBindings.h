#pragma once
// The internal calls scripts make on NuvroEngine.Camera, NuvroEngine.Bounds and
// NuvroEngine.GeometryUtility. Camera calls take the script wrapper first and raise the
// script null-reference error when it has no native camera; every call forwards to the
// camera or the geometry library. Value types come and go by pointer ("_Injected").

#include <cstdint>

// The same start hands culling groups' events to the static script method
// "NuvroEngine.CullingGroup::SendEvents", through the sender below.
//
// Registers the calls now; the registrar does it when the script runtime starts, and
// joins the engine to the script reflection system.
void RegisterCameraInternalCalls();
void AddCameraBindingsRegistrar();

class CullingGroup;
struct CullingGroupEvent;
// Hands one batch of the group's events to its script object; a count outside the
// group's sphere states (or events missing for a count) is refused with an error and
// nothing is sent.
void SendCullingGroupEventsToScript(CullingGroup& group, const CullingGroupEvent* events, int32_t count);
