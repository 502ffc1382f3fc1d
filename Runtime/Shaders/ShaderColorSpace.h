#pragma once
// The project's colour space as the shader runtime reads it: 1 linear, 0 gamma, -1 when
// the player settings are not loaded. The engine-wide query answers unless a
// replacement is installed (tests pick a colour space this way).

typedef int (*ActiveColorSpaceQuery)();

// Null restores the engine-wide query.
void SetShaderActiveColorSpaceQuery(ActiveColorSpaceQuery query);
int GetShaderActiveColorSpace();
inline bool IsShaderColorSpaceLinear()
{
    return GetShaderActiveColorSpace() == 1;
}
