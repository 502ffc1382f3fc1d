// Material steps both text components share: the sizing of the per-sub-mesh material
// arrays, the mask instance, the perspective filter and the environment matrix.

#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"

namespace RichText
{
// Sizes the material arrays, makes the mask copy and writes the perspective filter and environment
// matrix to the shared material. The texts size their arrays by the count given here, then put
// their own material in slot 0 and the sub-meshes' materials after it.
int32_t RichTextBase::MaterialCount() const
{
    const int32_t count = m_textInfo.Get() != nullptr ? m_textInfo->materialCount : 0;
    // Never below 1, because callers write slot 0 without a check: a materialCount of 0 gives 1,
    // and 3 gives 3.
    return count > 1 ? count : 1;
}

// Replaces the caller's array through the reference; one that already fits keeps its old entries.
void RichTextBase::SizeMaterialCache(Ref<MaterialArray>& cache, int32_t count)
{
    if (cache.Get() == nullptr)
        cache = ScriptRuntime::NewArray<Ref<NuvroEngine::Material>>(count);
    else if (cache->Length() != count)
        RichResizeArray(cache, count);
}

ScriptRuntime::Ref<NuvroEngine::Material> RichTextBase::CloneMaterialForMask(const Ref<NuvroEngine::Material>& source)
{
    Ref<NuvroEngine::Material> copy = ScriptRuntime::New<NuvroEngine::Material>(source.Get());
    copy->set_shaderKeywords(source->shaderKeywords());
    copy->set_name(System::String::New(source->name()->ToUtf8() + " (Mask Instance)"));
    return copy;
}

void RichTextBase::ApplyPerspectiveFilter()
{
    if (m_sharedMaterial.Get() == nullptr)
        return;
    RichShaderUtilities::GetShaderPropertyIDs();
    m_sharedMaterial->SetFloat(RichShaderUtilities::perspectiveFilterId, m_isOrthographic ? 0.0f : 0.875f);
}

void RichTextBase::RefreshEnvironmentMatrix()
{
    RichShaderUtilities::GetShaderPropertyIDs();
    // Returning here leaves the last matrix in place.
    if (m_sharedMaterial.Get() == nullptr || !m_sharedMaterial->HasProperty(RichShaderUtilities::environmentMapId) ||
        m_sharedMaterial->GetTexture(RichShaderUtilities::environmentMapId).Get() == nullptr)
        return;
    // Red, green and blue serve as Euler angles; alpha is not used.
    const NuvroEngine::Color rotation = m_sharedMaterial->GetColor(RichShaderUtilities::environmentRotationId);
    m_environmentMatrix = NuvroEngine::Matrix4x4::TRS(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, NuvroEngine::Quaternion::Euler(rotation.r, rotation.g, rotation.b),
                                                      NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    m_sharedMaterial->SetMatrix(RichShaderUtilities::environmentMatrixId, m_environmentMatrix);
}
} // namespace RichText
