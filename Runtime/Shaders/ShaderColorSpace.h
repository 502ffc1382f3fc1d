#pragma once
// The project's colour space as the shader runtime reads it: 1 linear, 0 gamma, -1 when
// the player settings are not loaded. Answered by a replaceable query so that the
// player settings can provide it and tests can pick a colour space.

typedef int (*ActiveColorSpaceQuery)();

// Null restores the default, which answers -1.
void SetShaderActiveColorSpaceQuery(ActiveColorSpaceQuery query);
int GetShaderActiveColorSpace();
inline bool IsShaderColorSpaceLinear()
{
    return GetShaderActiveColorSpace() == 1;
}
