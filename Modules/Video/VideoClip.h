#pragma once
// The video clip asset: the picture size and rate of one imported video, its audio tracks
// and where its encoded bytes lie in a resource file. The clip holds no video data.
//
// Stream form after the name: original path (string, align), proxy width and height,
// width, height, pixel aspect numerator and denominator (uint32), frame rate (double),
// frame count (uint64), format (int32), per-track channel counts (UInt16 vector, align),
// sample rates (uint32 vector, align), languages (string vector, align), the resource
// (source string, align, offset and size as uint64), the split-alpha flag (bool).

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class VideoClip : public NamedObject
{
public:
    typedef NamedObject Super;

    VideoClip(MemLabelId label, int creationMode);
    ~VideoClip() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    uint16_t GetAudioTrackCount() const { return static_cast<uint16_t>(m_AudioChannelCount.size()); }

    // The media kind of the encoded data; 6 is unrecognised.
    int32_t m_Format = 6;
    uint32_t m_ProxyWidth = 0;
    uint32_t m_ProxyHeight = 0;
    uint64_t m_FrameCount = 0;
    double m_FrameRate = 0.0;
    core::string m_OriginalPath;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    bool m_HasSplitAlpha = false;
    uint32_t m_PixelAspecRatioNum = 1;
    uint32_t m_PixelAspecRatioDen = 1;
    dynamic_array<uint16_t> m_AudioChannelCount;
    dynamic_array<uint32_t> m_AudioSampleRate;
    std::vector<core::string> m_AudioLanguage;
    StreamedResource m_ExternalResources;
};

void RegisterVideoClipClass();
