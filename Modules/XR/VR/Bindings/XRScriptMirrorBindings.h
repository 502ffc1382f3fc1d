#pragma once
// The script side of the XR subsystem family over the XR script module
// ("NuvroEngine.XRModule.dll"): descriptor and instance objects of the kinds' script
// classes (namespace "NuvroEngine.Experimental.XR"), made only when the class exists, and
// the kinds' events called on an instance's script object.

// Installs the mirror in the subsystem manager (done once at start-up as well).
void InstallXRScriptMirror();
