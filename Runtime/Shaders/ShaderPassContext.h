#pragma once
// The keywords and property values a pass is applied with that come from outside the
// material: set globally by scripts and the render loops. One global context lives while
// graphics run; render code that needs its own variant copies it.

#include <cstdint>

#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class GrabPassMap;

struct ShaderPassContext
{
    uint32_t contextWord = 0; // meaning defined by its readers; created 0 and copied
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties{kMemShader};
    uint8_t stencilEnabled = 1; // passes applied with this context may bind their stencil state

    ShaderPassContext() = default;
    ShaderPassContext(const ShaderPassContext&) = delete;
    ShaderPassContext& operator=(const ShaderPassContext&) = delete;

    void CopyFrom(const ShaderPassContext& other);

    // Created while graphics start, destroyed at shut-down; main thread only.
    static void CreateGlobal();
    static void DestroyGlobal();
};

// The global context; null before CreateGlobal and after DestroyGlobal.
ShaderPassContext* GetGlobalShaderPassContext();
// Asserts that the global context exists.
ShaderPassContext& GetDefaultPassContext();

// Registers the name when new and sets (or clears) its bit in the global context; the
// keyword's index, or kInvalidShaderKeyword when the registry is full.
int EnableGlobalShaderKeyword(const char* name);
int DisableGlobalShaderKeyword(const char* name);

// What an applied grab pass does: puts its texture (name -1 for the default grab texture)
// on the context's sheet, from the render loop's map or grabbed now without one. The grab
// pass module installs it; without one a grab pass binds nothing.
typedef void (*GrabPassApplyFunction)(int32_t textureName, ShaderPassContext& context, GrabPassMap* grabs);
void SetGrabPassApplyFunction(GrabPassApplyFunction function);
GrabPassApplyFunction GetGrabPassApplyFunction();

// A render loop's grab set: the grab textures it prepares before its draw jobs run, handed
// to the passes it applies. The grab pass module installs these; without them a loop
// prepares nothing and its grab passes grab as they are applied.
struct GrabPassSetFunctions
{
    GrabPassMap* (*create)() = nullptr;
    // Prepares the texture of a grab pass (name -1: the default texture) for the run;
    // true when the run grabs it once and its later passes reuse the grab.
    bool (*prepare)(GrabPassMap& set, int32_t textureName) = nullptr;
    void (*destroy)(GrabPassMap* set) = nullptr;
};
void SetGrabPassSetFunctions(const GrabPassSetFunctions& functions);
const GrabPassSetFunctions& GetGrabPassSetFunctions();
