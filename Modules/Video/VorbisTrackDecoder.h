#pragma once
// Decodes one Vorbis audio track of a WebM movie. The track's codec private data holds the
// three Vorbis header packets in Xiph lacing: a count byte of 2, the sizes of the first two
// packets (each a run of 255s ended by a byte below 255), then the packets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

struct WebmTrack;

class VorbisTrackDecoder
{
public:
    ~VorbisTrackDecoder();
    VorbisTrackDecoder(const VorbisTrackDecoder&) = delete;
    VorbisTrackDecoder& operator=(const VorbisTrackDecoder&) = delete;

    // Null for codecs other than Vorbis (with the error logged) and for headers that do
    // not set up a decoder (without message).
    static std::unique_ptr<VorbisTrackDecoder> Create(const WebmTrack& track, int index, const char* path);

    // Decodes one frame of a block and appends its samples, interleaved.
    void DecodeFrame(const uint8_t* data, size_t size);
    // Hands over the decoded samples: all of them when `samples` is empty or can take them
    // all, else as many as it holds, from the front.
    void TakeSamples(dynamic_array<float>& samples);
    // Restarts the synthesis and drops the decoded samples.
    void Restart();

    uint64_t GetTrackNumber() const { return m_TrackNumber; }
    int GetChannelCount() const;
    int GetSampleRate() const;
    const std::string& GetLanguage() const { return m_Language; }
    size_t GetHeldSampleCount() const { return m_Samples.size(); }

    bool m_Enabled = true;

private:
    struct State;
    VorbisTrackDecoder();
    bool SetUp(const std::vector<uint8_t>& codecPrivate);

    uint64_t m_TrackNumber = 0;
    std::string m_Language;
    int32_t m_PacketsFed = 0;
    bool m_Ready = false;
    dynamic_array<float> m_Samples;
    std::unique_ptr<State> m_State;
};

// The header packets of Xiph-laced codec private data; false when the layout does not fit
// the bytes.
bool SplitXiphHeaders(const std::vector<uint8_t>& data, std::vector<uint8_t> (&packets)[3]);
