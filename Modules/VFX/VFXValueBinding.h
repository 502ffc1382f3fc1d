#pragma once
// Handing effect values to compute shaders and materials by the value's type: floats,
// vectors, integers (as their bits) and matrices as vector parameters, textures with the
// default texture of the expected dimension standing in for a missing or mismatched one,
// Bools widened to a word. A type without a binding logs "Invalid value type: %d" and is
// skipped.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class ComputeShader;
class Material;
class VFXValueContainer;
struct VFXExpression;
struct VFXMapping;

// Output materials are hidden and never saved.
inline constexpr uint32_t kVFXOutputMaterialHideFlags = 63;

// A uint parameter of a compute shader, by name.
void SetVFXComputeUint(ComputeShader& shader, const char* name, uint32_t value);

void BindVFXComputeValue(ComputeShader& shader, int kernel, int32_t nameId, int32_t type, const uint32_t* words);
void BindVFXMaterialValue(Material& material, int32_t nameId, int32_t type, const uint32_t* words);

// Every mapping {name, expression index}: the expression's value from the container.
void BindVFXComputeValues(ComputeShader& shader, int kernel, const dynamic_array<VFXMapping>& mappings, const dynamic_array<VFXExpression>& expressions,
                          const VFXValueContainer& values);
void BindVFXMaterialValues(Material& material, const dynamic_array<VFXMapping>& mappings, const dynamic_array<VFXExpression>& expressions,
                           const VFXValueContainer& values);
