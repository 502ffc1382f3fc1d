#pragma once
// Small material reads and writes both text components' material code shares.

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"

namespace RichText
{
// The texture a material samples its glyphs from, or null.
inline NuvroEngine::Texture* MaterialAtlas(const ScriptRuntime::Ref<NuvroEngine::Material>& material)
{
    return material.Get() != nullptr ? material->GetTexture(RichShaderUtilities::mainTextureId).Get() : nullptr;
}

// Two textures that exist and are one object.
inline bool SameAtlas(NuvroEngine::Texture* a, NuvroEngine::Texture* b) { return a != nullptr && b != nullptr && a->GetInstanceID() == b->GetInstanceID(); }

inline void SetMaterialKeyword(NuvroEngine::Material& material, const char* keyword, bool on)
{
    if (on)
        material.EnableKeyword(System::String::New(keyword));
    else
        material.DisableKeyword(System::String::New(keyword));
}
} // namespace RichText
