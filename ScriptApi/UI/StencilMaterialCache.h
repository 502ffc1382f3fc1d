#pragma once
// The stencil variants of materials that masks and masked graphics draw with. Equal
// requests on one base material share one copy, counted by its users; the copy is
// destroyed at the end of the frame after its last user released it. The cache is
// process-wide and touched only on the main thread.

#include <cstdint>

#include "ScriptApi/CoreModule/Material.h"

namespace NuvroEngine::UI
{
// Stencil operations and comparisons as the UI shaders read them.
enum class StencilOperation : int32_t
{
    Keep = 0,
    Zero = 1,
    Replace = 2,
};

enum class StencilCompare : int32_t
{
    Equal = 3,
    Always = 8,
};

class StencilMaterialCache
{
public:
    static constexpr int32_t kAllColorChannels = 15;
    static constexpr int32_t kVariantHideFlags = 61;
    static constexpr const char* kStencilReferenceProperty = "_Stencil";
    static constexpr const char* kStencilOperationProperty = "_StencilOp";
    static constexpr const char* kStencilCompareProperty = "_StencilComp";
    static constexpr const char* kStencilReadMaskProperty = "_StencilReadMask";
    static constexpr const char* kStencilWriteMaskProperty = "_StencilWriteMask";
    static constexpr const char* kColorMaskProperty = "_ColorMask";
    static constexpr const char* kAlphaClipProperty = "_UseUIAlphaClip";
    static constexpr const char* kAlphaClipKeyword = "NUVRO_UI_ALPHACLIP";

    // The base material itself when the request changes nothing, when it is dead, or when
    // it lacks one of the stencil properties (after a warning naming the first missing).
    static Ref<NuvroEngine::Material> Acquire(NuvroEngine::Material* baseMaterial, int32_t stencilId, StencilOperation operation, StencilCompare compareFunction,
                                              int32_t colorWriteMask, int32_t readMask, int32_t writeMask);
    static Ref<NuvroEngine::Material> Acquire(NuvroEngine::Material* baseMaterial, int32_t stencilId, StencilOperation operation, StencilCompare compareFunction,
                                              int32_t colorWriteMask)
    {
        return Acquire(baseMaterial, stencilId, operation, compareFunction, colorWriteMask, 255, 255);
    }
    // Null and materials the cache does not hold are ignored.
    static void Release(NuvroEngine::Material* customMaterial);
    static void ReleaseAll();

    // How many users share the variant (0 when the cache does not hold it), and the
    // number of variants held.
    static int32_t ReferenceCount(const NuvroEngine::Material* customMaterial);
    static int32_t VariantCount();
    // Drops every entry without destroying anything; tests call it before the script
    // runtime stops.
    static void ResetForTests();
};
} // namespace NuvroEngine::UI
