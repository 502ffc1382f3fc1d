#pragma once
// The internal calls of "NuvroEngine.GUI" that hand out the GUI's built-in materials:
//
//   "...GUI::get_blendMaterial" -> Material: the clipped-texture material
//   "...GUI::get_blitMaterial" -> Material: the blit material
//   "...GUI::get_roundedRectMaterial" -> Material: the rounded-rectangle material
//
// Each answers the material's script object, null while the material cannot be made
// (its shader is missing). Main thread, as script code runs there.

// Registers the calls now (with the GUI texture drawing call); the registrar does it when
// the script runtime starts.
void RegisterGUIMaterialInternalCalls();
void AddGUIMaterialBindingsRegistrar();
