#pragma once
// The internal calls scripts make on NuvroEngine.Material, the lookup by name, keyword and
// property-name calls of NuvroEngine.Shader and NuvroEngine.ComputeShader::FindKernel. Every call on an
// existing object takes its script wrapper first and raises the script null-reference
// error when the wrapper has no native object; creation calls make the native material for
// a new wrapper and bind the two.

// Registers the calls now; the registrar does it when the script runtime starts.
void RegisterMaterialInternalCalls();
void AddMaterialBindingsRegistrar();
