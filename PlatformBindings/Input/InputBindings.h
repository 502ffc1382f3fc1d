#pragma once
// The internal calls of the script class "NuvroEngine.Input". Key and mouse-button
// queries check their argument first: a key code below 0 or above 669 raises the
// ArgumentException "Invalid KeyCode enum.", a mouse button outside 0 to 6 "Invalid
// mouse button index.", a touch index outside the frame's touches "Index out of bounds.";
// nothing changes. Axis names are compared byte for byte. Main thread, as script code
// runs there; without an input manager every query answers 0, false or empty.

// Registers the calls now; the registrar does it when the script runtime starts.
void RegisterInputInternalCalls();
void AddInputBindingsRegistrar();
