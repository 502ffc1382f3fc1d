#pragma once
// The internal calls scripts make on NuvroEngine.Camera, NuvroEngine.Bounds and
// NuvroEngine.GeometryUtility. Camera calls take the script wrapper first and raise the
// script null-reference error when it has no native camera; every call forwards to the
// camera or the geometry library. Value types come and go by pointer ("_Injected").

// The same start hands culling groups' events to the static script method
// "NuvroEngine.CullingGroup::SendEvents".
//
// Registers the calls now; the registrar does it when the script runtime starts.
void RegisterCameraInternalCalls();
void AddCameraBindingsRegistrar();
