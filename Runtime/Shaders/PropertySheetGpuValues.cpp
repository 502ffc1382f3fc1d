#include "Runtime/Shaders/PropertySheetGpuValues.h"

#include <algorithm>

#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

PropertySheetGpuValues::PropertySheetGpuValues(const ShaderPropertySheet* sheet) : m_Sheet(sheet)
{
    // A null sheet answers nothing, ever: any stamp of its own will do.
    static const uint64_t s_NullSheetStamp = NewGpuValuesStamp();
    FollowValuesStamp(sheet != nullptr ? sheet->GetValuesStampAddress() : &s_NullSheetStamp);
    // A null sheet never changes either.
    static const GpuValuesChangeLog s_NullSheetLog;
    FollowChangeLog(sheet != nullptr ? sheet->GetChangeLog() : &s_NullSheetLog);
}

bool PropertySheetGpuValues::FindValues(int nameId, int shape, const void*& elements, int& count) const
{
    // Shapes 0 float, 1 vector and 2 matrix are the sheet's first three types.
    if (m_Sheet == nullptr || shape < kShaderPropFloat || shape > kShaderPropMatrix)
        return false;
    const int index = m_Sheet->FindPropertyIndex(nameId, shape);
    if (index < 0)
        return false;
    elements = m_Sheet->GetValueFloats(index);
    count = std::max(ShaderPropertyDescriptor::ArraySize(m_Sheet->GetDescriptor(index)), 1);
    return true;
}

bool PropertySheetGpuValues::FindTexture(int nameId, TextureID& texture, int& dimension) const
{
    TexturePropertyValue value;
    if (m_Sheet == nullptr || !FindTexturePropertyValue(*m_Sheet, nameId, kShaderTexDimAny, value) || value.textureID == 0)
        return false;
    texture = TextureID(value.textureID);
    dimension = value.dimension;
    return true;
}

PropertySheetGpuValues::TexturePlace PropertySheetGpuValues::FindTexturePlace(int nameId, const uint32_t*& textureId) const
{
    if (m_Sheet == nullptr)
        return kTextureNowhere;
    const int index = m_Sheet->FindPropertyIndex(nameId, kShaderPropTexture);
    if (index < 0)
        return kTextureNowhere;
    // A set texture is the stored one; an unset one (id 0) may answer its default's
    // built-in texture, which changes apart from the sheet, so it is asked by name.
    textureId = &m_Sheet->GetTextureValue(index)->textureID;
    return kTextureAtPlace;
}

bool PropertySheetGpuValues::FindBuffer(int nameId, uint32_t& handle) const
{
    if (m_Sheet == nullptr)
        return false;
    const int index = m_Sheet->FindPropertyIndex(nameId, kShaderPropBuffer);
    if (index < 0)
        return false;
    handle = m_Sheet->GetBuffer(index);
    return true;
}

void PropertySheetGpuValues::ForEachProperty(PropertyVisitor visit, void* userData) const
{
    if (m_Sheet == nullptr)
        return;
    for (int type = kShaderPropFloat; type < kShaderPropTypeCount; ++type)
    {
        for (int index = m_Sheet->GetRangeBegin(type); index < m_Sheet->GetRangeEnd(type); ++index)
        {
            const int arraySize = std::max(ShaderPropertyDescriptor::ArraySize(m_Sheet->GetDescriptor(index)), 1);
            visit(Property{m_Sheet->GetName(index), type, arraySize}, userData);
        }
    }
}
