#pragma once
// What camera culling hands back to the scripted pipeline's own culling: a cull whose
// results hold a custom culling result (the handle that culling made for them) returns
// it when the results are destroyed. Until the scriptable culling is installed no
// results hold one and nothing is released.

struct ScriptableCullingFunctions
{
    void (*releaseCustomCullingResult)(void* result) = nullptr;
};

inline ScriptableCullingFunctions& GetScriptableCullingFunctions()
{
    static ScriptableCullingFunctions s_Functions;
    return s_Functions;
}
inline void ResetScriptableCullingFunctions() { GetScriptableCullingFunctions() = ScriptableCullingFunctions(); }
