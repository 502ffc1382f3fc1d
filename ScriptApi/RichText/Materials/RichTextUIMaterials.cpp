// The canvas text's material side: the outline width and perspective filter on the
// material it draws with, switching the shader mask off and the mask rectangle.

#include <algorithm>

#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichTextUI.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
// A copy of the source with its keywords, named after it as an instance of the text.
ScriptRuntime::Ref<NuvroEngine::Material> CloneForText(const ScriptRuntime::Ref<NuvroEngine::Material>& source)
{
    ScriptRuntime::Ref<NuvroEngine::Material> copy = ScriptRuntime::New<NuvroEngine::Material>(source.Get());
    copy->set_shaderKeywords(source->shaderKeywords());
    copy->set_name(System::String::New(source->name()->ToUtf8() + " (Instance)"));
    return copy;
}
} // namespace

void RichTextUI::PushOutlineThickness(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    if (m_sharedMaterial.Get() == nullptr)
        return;
    if (m_materialInstance.Get() != nullptr && m_materialInstance.Get() != m_sharedMaterial.Get())
    {
        m_sharedMaterial = m_materialInstance;
        if (canvasRenderer() != nullptr)
            canvasRenderer()->SetMaterial(m_sharedMaterial.Get(), m_sharedMaterial->GetTexture(RichShaderUtilities::mainTextureId).Get());
    }
    else if (m_materialInstance.Get() == nullptr)
    {
        m_materialInstance = CloneForText(m_sharedMaterial);
        m_sharedMaterial = m_materialInstance;
        if (canvasRenderer() != nullptr)
            canvasRenderer()->SetMaterial(m_sharedMaterial.Get(), m_sharedMaterial->GetTexture(RichShaderUtilities::mainTextureId).Get());
    }
    m_sharedMaterial->SetFloat(RichShaderUtilities::outlineWidthId, value);
    m_padding = RichShaderUtilities::GetPadding(m_sharedMaterial.Get(), m_enableExtraPadding, m_isUsingBold);
}

void RichTextUI::ApplyPerspectiveFilter()
{
    if (m_sharedMaterial.Get() != nullptr)
        m_sharedMaterial->SetFloat(RichShaderUtilities::perspectiveFilterId, m_isOrthographic ? 0.0f : 0.875f);
}

void RichTextUI::SwitchMaskOff()
{
    if (m_materialInstance.Get() == nullptr)
    {
        m_maskEnabled = false;
        return;
    }
    // A text whose saved material was dropped when its font was bound would otherwise be
    // left with no material at all: the font asset's own is the one it draws with then.
    if (m_stencilDepth > 0 && m_StencilMaterial.Get() != nullptr)
        m_sharedMaterial = m_StencilMaterial;
    else if (m_savedSharedMaterial.Get() != nullptr)
        m_sharedMaterial = m_savedSharedMaterial;
    else if (m_fontAsset.Get() != nullptr)
        m_sharedMaterial = m_fontAsset->material();
    if (canvasRenderer() != nullptr && m_sharedMaterial.Get() != nullptr)
        canvasRenderer()->SetMaterial(m_sharedMaterial.Get(), m_sharedMaterial->GetTexture(RichShaderUtilities::mainTextureId).Get());
    NuvroEngine::Object::DestroyImmediate(m_materialInstance.Get());
    m_materialInstance = nullptr;
    m_maskEnabled = false;
}

ScriptRuntime::Ref<NuvroEngine::Material> RichTextUI::ModifyMaterial(NuvroEngine::Material* baseMaterial)
{
    if (m_StencilDirty)
    {
        m_stencilDepth = RichMaterialManager::ComputeStencilId(gameObject().Get());
        m_StencilDirty = false;
    }
    if (m_stencilDepth <= 0)
        return ScriptRuntime::Ref<NuvroEngine::Material>(baseMaterial);
    // Acquired before the held one is released, so that a variant asked for again stays alive.
    ScriptRuntime::Ref<NuvroEngine::Material> variant = RichMaterialManager::AcquireStencilVariant(ScriptRuntime::Ref<NuvroEngine::Material>(baseMaterial), m_stencilDepth);
    if (m_StencilMaterial.Get() != nullptr)
        RichMaterialManager::ReleaseStencilVariant(m_StencilMaterial);
    m_StencilMaterial = variant;
    return m_StencilMaterial;
}

void RichTextUI::ReleaseStencilMaterial()
{
    if (m_StencilMaterial.Get() == nullptr)
        return;
    RichMaterialManager::ReleaseStencilVariant(m_StencilMaterial);
    m_StencilMaterial = nullptr;
}

void RichTextUI::RefreshMask()
{
    if (rectTransform() == nullptr || m_sharedMaterial.Get() == nullptr)
        return;
    RichShaderUtilities::GetShaderPropertyIDs();
    const float left = m_margin.x, top = m_margin.y, right = m_margin.z, bottom = m_margin.w;
    const float softX = std::max(std::min(std::min(left, right), m_sharedMaterial->GetFloat(RichShaderUtilities::maskSoftnessXId)), 0.0f);
    const float softY = std::max(std::min(std::min(top, bottom), m_sharedMaterial->GetFloat(RichShaderUtilities::maskSoftnessYId)), 0.0f);
    const NuvroEngine::Rect rect = rectTransform()->rect();
    const NuvroEngine::Vector2 pivot = rectTransform()->pivot();
    const NuvroEngine::Vector3 position = rectTransform()->localPosition();
    const float L = std::max(left, 0.0f), T = std::max(top, 0.0f), R = std::max(right, 0.0f), B = std::max(bottom, 0.0f);
    const float centreX = position.x + (0.5f - pivot.x) * rect.width + (L - R) * 0.5f;
    const float centreY = position.y + (0.5f - pivot.y) * rect.height + (B - T) * 0.5f;
    const float halfWidth = softX + (rect.width - L - R) * 0.5f;
    const float halfHeight = softY + (rect.height - T - B) * 0.5f;
    m_sharedMaterial->SetVector(RichShaderUtilities::clipRectId, NuvroEngine::Vector4{centreX, centreY, halfWidth, halfHeight});
}
} // namespace RichText
