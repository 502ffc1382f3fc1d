#pragma once
// The internal calls scripts make on NuvroEngine.Texture (size, readability, sampler
// settings of any texture), NuvroEngine.Texture2D, NuvroEngine.Texture2DArray,
// NuvroEngine.Texture3D, NuvroEngine.Cubemap and NuvroEngine.CubemapArray.
// Every call on an existing texture takes the script wrapper first and raises the script
// null-reference error when the wrapper has no native texture; the rest forwards to the
// texture classes. Creation calls make the native texture for a new wrapper and bind the
// two; a refused creation destroys the texture again and answers false.

// Registers the calls now; the registrar does it when the script runtime starts.
void RegisterTextureInternalCalls();
void AddTextureBindingsRegistrar();
