#pragma once
// A property sheet as the device's value packing reads it: the values, textures and
// buffers a program's parameters name. A texture left unset in the sheet answers with its
// built-in default texture when it names one; otherwise it is not found, so the next
// source (the draw's or global sheet) is asked.

#include "Runtime/GfxDevice/GpuProgramParamSet.h"

class ShaderPropertySheet;

class PropertySheetGpuValues final : public GpuPropertyValues
{
public:
    // A null sheet answers nothing. The values stamp and the change log are the sheet's
    // own, read where the sheet keeps them.
    explicit PropertySheetGpuValues(const ShaderPropertySheet* sheet);

    bool FindValues(int nameId, int shape, const void*& elements, int& count) const override;
    bool FindTexture(int nameId, TextureID& texture, int& dimension) const override;
    TexturePlace FindTexturePlace(int nameId, const uint32_t*& textureId) const override;
    bool FindBuffer(int nameId, uint32_t& handle) const override;
    void ForEachProperty(PropertyVisitor visit, void* userData) const override;

private:
    const ShaderPropertySheet* m_Sheet;
};
