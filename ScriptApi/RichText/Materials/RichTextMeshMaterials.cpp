// The world-space text's material side: binding the font asset's material to the renderer,
// the material instance made when a property of the text must differ from the font's
// material, the padding, the overlay switch and the shader mask keywords.

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichTextMesh.h"

namespace RichText
{
namespace
{
constexpr float kDepthTestAlways = 0.0f;
constexpr float kDepthTestLessEqual = 4.0f;
constexpr int32_t kOverlayRenderQueue = 4000;
constexpr int32_t kShaderRenderQueue = -1;

// The texture a material samples its glyphs from, or null.
NuvroEngine::Texture* MainTextureOf(const ScriptRuntime::Ref<NuvroEngine::Material>& material)
{
    return material.Get() != nullptr ? material->GetTexture(RichShaderUtilities::mainTextureId).Get() : nullptr;
}

void SetKeyword(NuvroEngine::Material& material, const char* keyword, bool on)
{
    if (on)
        material.EnableKeyword(System::String::New(keyword));
    else
        material.DisableKeyword(System::String::New(keyword));
}
} // namespace

void RichTextMesh::PrepareFontAsset()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    Ref<NuvroEngine::Renderer> drawing = renderer();
    if (m_fontAsset.Get() == nullptr)
    {
        // The settings' primary font stands in; without one start-up reports the missing font.
        m_fontAsset = RichTextSettings::primaryFontAsset();
        if (m_fontAsset.Get() == nullptr)
            return;
        m_sharedMaterial = m_fontAsset->material();
        if (drawing.Get() != nullptr)
            drawing->set_sharedMaterial(m_sharedMaterial.Get());
        if (m_sharedMaterial.Get() != nullptr)
        {
            m_sharedMaterial->SetFloat(System::String::New(RichShaderUtilities::kCullModePropertyName), 0.0f);
            m_sharedMaterial->SetFloat(System::String::New(RichShaderUtilities::kDepthTestPropertyName), kDepthTestLessEqual);
        }
        if (drawing.Get() != nullptr)
        {
            drawing->set_receiveShadows(false);
            drawing->set_shadowCastingMode(NuvroEngine::Rendering::ShadowCastingMode::Off);
        }
    }
    else
    {
        // A custom material drawing from the font's own atlas is kept.
        Ref<NuvroEngine::Material> current = drawing.Get() != nullptr ? drawing->sharedMaterial() : nullptr;
        NuvroEngine::Texture* atlas = m_fontAsset->atlasTexture().Get();
        NuvroEngine::Texture* currentAtlas = MainTextureOf(current);
        if (current.Get() != nullptr && atlas != nullptr && currentAtlas != nullptr && currentAtlas->GetInstanceID() == atlas->GetInstanceID())
            m_sharedMaterial = current;
        else
        {
            m_sharedMaterial = m_fontAsset->material();
            if (drawing.Get() != nullptr)
                drawing->set_sharedMaterial(m_sharedMaterial.Get());
        }
        if (m_sharedMaterial.Get() != nullptr)
        {
            m_sharedMaterial->SetFloat(System::String::New(RichShaderUtilities::kDepthTestPropertyName), kDepthTestLessEqual);
            if (m_sharedMaterial->passCount() == 1 && drawing.Get() != nullptr)
            {
                drawing->set_receiveShadows(false);
                drawing->set_shadowCastingMode(NuvroEngine::Rendering::ShadowCastingMode::Off);
            }
        }
    }
    m_padding = ComputeMaterialPadding();
    FindLineGlyphs(m_fontAsset);
}

void RichTextMesh::ApplySharedMaterial(Ref<NuvroEngine::Material> material)
{
    m_sharedMaterial = std::move(material);
    m_padding = ComputeMaterialPadding();
}

ScriptRuntime::Ref<NuvroEngine::Material> RichTextMesh::GetMaterial(Ref<NuvroEngine::Material> source)
{
    if (source.Get() == nullptr)
        return m_sharedMaterial;
    if (m_materialInstance.Get() == nullptr || m_materialInstance->GetInstanceID() != source->GetInstanceID())
        m_materialInstance = InstantiateMaterial(source);
    m_sharedMaterial = m_materialInstance;
    m_padding = ComputeMaterialPadding();
    FlagVerticesDirty();
    FlagMaterialDirty();
    return m_sharedMaterial;
}

float RichTextMesh::ComputeMaterialPadding()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    if (m_sharedMaterial.Get() == nullptr)
        return 0.0f;
    return ComputeMaterialPadding(m_sharedMaterial);
}

float RichTextMesh::ComputeMaterialPadding(Ref<NuvroEngine::Material> material)
{
    const float padding = RichShaderUtilities::GetPadding(material.Get(), m_enableExtraPadding, m_isUsingBold);
    // Whether the mask is on is read from the material the text draws with.
    m_maskEnabled = RichShaderUtilities::HasMaskingKeyword(m_sharedMaterial.Get());
    return padding;
}

void RichTextMesh::PushShaderDepth()
{
    Ref<NuvroEngine::Renderer> drawing = renderer();
    if (m_sharedMaterial.Get() == nullptr || drawing.Get() == nullptr)
        return;
    m_sharedMaterial->SetFloat(System::String::New(RichShaderUtilities::kDepthTestPropertyName), m_isOverlay ? kDepthTestAlways : kDepthTestLessEqual);
    Ref<NuvroEngine::Material> own = drawing->material();
    if (own.Get() == nullptr)
        return;
    own->set_renderQueue(m_isOverlay ? kOverlayRenderQueue : kShaderRenderQueue);
    m_sharedMaterial = own;
}

void RichTextMesh::set_maskMode(int32_t value)
{
    m_maskMode = value;
    ApplyMaskKeywords(value);
}

void RichTextMesh::ApplyMaskKeywords(int32_t mode)
{
    if (m_sharedMaterial.Get() == nullptr || (mode != 0 && mode != 1 && mode != 2))
        return;
    SetKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword1, mode == 2);
    SetKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword2, mode == 1);
    SetKeyword(*m_sharedMaterial, RichShaderUtilities::kMaskKeyword3, false);
}
} // namespace RichText
