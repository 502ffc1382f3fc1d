#pragma once
// The internal calls of the XR subsystem manager's script side: a subsystem reported to
// analytics, the manager's class map, and the binding of a script subsystem to its
// native peer.

void RegisterXRSubsystemInternalCalls();
