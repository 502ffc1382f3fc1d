#pragma once
// Which pass and which subshader a draw uses: passes that need soft vegetation are left
// out while the quality level has it off, and a camera rendering with a replacement shader
// draws each object with the replacement's subshader whose tag matches the object's.

#include <cstdint>

class Material;
class Shader;

// The current quality level's soft-vegetation setting; without quality settings nothing
// restricts vegetation, so it reads as on.
bool GetQualitySoftVegetation();

// False when the pass of the material's shader's active subshader needs soft vegetation
// and the quality level has it off; true otherwise (also for passes out of range).
bool IsPassUsableWithSoftVegetation(int passIndex, const Material& material);

// A camera's replacement: the shader and the name of the tag that picks its subshaders.
struct ShaderReplacement
{
    const Shader* shader = nullptr;
    int32_t tag = 0;
};

// The subshader of `shader` (no replacement) or of the replacement shader to draw with;
// the material's override of the tag comes first. -1: the object is not drawn.
int GetReplacementSubShaderIndex(const Shader* shader, const ShaderReplacement& replacement, const Material* material);

// Without a replacement shader the shader's active subshader; without a tag the
// replacement's first subshader; else the replacement's subshader whose tag has the
// object's value (the given value, or when below 1 the shader's own), -1 when the object
// has no value or no subshader matches.
int FindReplacementSubShader(const Shader* shader, const Shader* replacement, int32_t tag, int32_t tagValue);
