// The stored form of RenderTexture: the descriptor values a project saves. Reading sets
// or clears exactly the five stored flag bits and keeps the others.

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialization/FieldTransfer.h"

// One body serves both directions, so the order of the calls is the stored layout: a field moved
// here moves in what is written and in what is read.
template<typename Fields>
void RenderTexture::TransferFields(Fields& fields)
{
    static constexpr struct
    {
        const char* name;
        uint32_t bit;
    } kStoredFlags[] = {
        {"m_MipMap", kRTFlagMipMap},
        {"m_GenerateMips", kRTFlagAutoGenerateMips},
        {"m_SRGB", kRTFlagSRGB},
        {"m_UseDynamicScale", kRTFlagDynamicScale},
        {"m_BindMS", kRTFlagBindMS},
    };
    fields.Basic("m_Width", m_Desc.width);
    fields.Basic("m_Height", m_Desc.height);
    fields.Basic("m_AntiAliasing", m_Desc.antiAliasing);
    fields.Basic("m_DepthFormat", m_Desc.depthFormat);
    fields.Basic("m_ColorFormat", m_Desc.colorFormat);
    for (const auto& stored : kStoredFlags)
    {
        // The bit travels as a bool of its own and is folded back only on reading. With two stored
        // bits set, reading false for the first clears that one and leaves the second.
        bool value = (m_Desc.flags & stored.bit) != 0;
        fields.Basic(stored.name, value);
        if constexpr (Fields::kReading)
            m_Desc.flags = value ? (m_Desc.flags | stored.bit) : (m_Desc.flags & ~stored.bit);
    }
    // Runs in both directions between the bools and the texture settings, so its place is part of
    // the layout too.
    fields.Align();
    fields.Value("m_TextureSettings", m_TextureSettings);
    fields.Basic("m_Dimension", m_Desc.dimension);
    fields.Basic("m_VolumeDepth", m_Desc.volumeDepth);
}

NUVRO_DEFINE_FIELD_TRANSFERS(RenderTexture)
