/*
 * Passes the clip's fields to a transfer object through one template and registers the class with
 * the type registry. The calls in TransferFields run in stream order, so their sequence, names and
 * alignment form the stored layout. Arrays are walked through callbacks that handle one element at
 * a time.
 */
#include "Modules/Video/VideoClip.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord VideoClip::s_Type;

namespace
{
// Most fields are shown read-only to tools; the resource record itself is not.
constexpr uint32_t kVideoClipFieldFlags = 1;
} // namespace

// The path and the two numeric arrays get their memory labels here; the language list is a
// std::vector and uses its default allocator.
VideoClip::VideoClip(MemLabelId label, int creationMode)
    : NamedObject(label, creationMode), m_OriginalPath(kMemVideo), m_AudioChannelCount(kMemDynamicArray), m_AudioSampleRate(kMemDynamicArray)
{
}

VideoClip::~VideoClip() = default;

template<typename Fields>
void VideoClip::TransferFields(Fields& fields)
{
    const uint32_t flags = kVideoClipFieldFlags;
    // Strings and arrays vary in length, so an Align follows them; leaving one out would shift the
    // fields behind it.
    fields.String("m_OriginalPath", m_OriginalPath, flags);
    fields.Align();
    fields.Align();
    fields.Basic("m_ProxyWidth", m_ProxyWidth, flags);
    fields.Basic("m_ProxyHeight", m_ProxyHeight, flags);
    fields.Basic("Width", m_Width, flags);
    fields.Basic("Height", m_Height, flags);
    fields.Basic("m_PixelAspecRatioNum", m_PixelAspecRatioNum, flags);
    fields.Basic("m_PixelAspecRatioDen", m_PixelAspecRatioDen, flags);
    fields.Basic("m_FrameRate", m_FrameRate, flags);
    fields.Basic("m_FrameCount", m_FrameCount, flags);
    fields.Basic("m_Format", m_Format, flags);
    fields.Array("m_AudioChannelCount", m_AudioChannelCount, [&](uint16_t& channels) { fields.Basic("data", channels); }, "vector", flags);
    fields.Align();
    fields.Align();
    fields.Array("m_AudioSampleRate", m_AudioSampleRate, [&](uint32_t& rate) { fields.Basic("data", rate); }, "vector", flags);
    fields.Align();
    fields.Align();
    fields.Array("m_AudioLanguage", m_AudioLanguage, [&](core::string& language) { fields.String("data", language); }, "vector", flags);
    fields.Align();
    fields.Align();
    fields.Record("m_ExternalResources", "StreamedResource", &m_ExternalResources, [&] {
        fields.String("m_Source", m_ExternalResources.m_Source, flags);
        fields.Align();
        fields.Basic("m_Offset", m_ExternalResources.m_Offset, flags);
        fields.Basic("m_Size", m_ExternalResources.m_Size, flags);
    });
    // Passes no flags, unlike the scalars above, so it takes the default of the transfer call.
    fields.Basic("m_HasSplitAlpha", m_HasSplitAlpha);
}

NUVRO_DEFINE_FIELD_TRANSFERS(VideoClip)

void RegisterVideoClipClass()
{
    // The address of s_Type is registered, not a copy, so GetTypeInfo and the registry lead to the
    // same record.
    RegisterObjectClass({&VideoClip::s_Type, NamedObject::GetTypeStatic(), "VideoClip", "", "Video", 329, sizeof(VideoClip),
                         &ProduceObjectOfType<VideoClip>});
}
