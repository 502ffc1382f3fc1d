/*
 * Turns an audio track's codec private data and its later frames into interleaved float samples
 * with libvorbis. Create checks the codec, then SetUp splits the private data and feeds its three
 * header packets in order before it starts the synthesis. DecodeFrame then appends samples to one
 * held buffer, which TakeSamples drains from the front and Restart empties. Frames are ignored
 * until SetUp has succeeded, and the synthesis flag tells the destructor and Restart which
 * libvorbis objects exist.
 */
#include "Modules/Video/VorbisTrackDecoder.h"

#include <algorithm>
#include <cstring>

#include <vorbis/codec.h>

#include "Modules/Video/WebmMovieIndex.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The dsp state keeps a pointer to info and the block one to dsp, so all four live together at one
// heap address for the decoder's lifetime.
struct VorbisTrackDecoder::State
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    bool synthesis = false;
};

bool SplitXiphHeaders(const std::vector<uint8_t>& data, std::vector<uint8_t> (&packets)[3])
{
    if (data.empty() || data[0] != 2)
        return false;
    size_t position = 1;
    size_t sizes[2] = {0, 0};
    // A size is the sum of its bytes, up to and including the first one below 255: 255, 45 gives
    // 300, and an exact 255 is stored as 255, 0.
    for (size_t& size : sizes)
    {
        for (;;)
        {
            if (position >= data.size())
                return false;
            const uint8_t byte = data[position++];
            size += byte;
            if (byte < 255)
                break;
        }
    }
    // Subtracting step by step keeps the unsigned arithmetic from wrapping: the second test runs
    // only once the first size is known to fit. The third packet has no stored size and takes
    // whatever is left, possibly nothing.
    if (sizes[0] > data.size() - position || sizes[1] > data.size() - position - sizes[0])
        return false;
    packets[0].assign(data.begin() + static_cast<std::ptrdiff_t>(position), data.begin() + static_cast<std::ptrdiff_t>(position + sizes[0]));
    position += sizes[0];
    packets[1].assign(data.begin() + static_cast<std::ptrdiff_t>(position), data.begin() + static_cast<std::ptrdiff_t>(position + sizes[1]));
    position += sizes[1];
    packets[2].assign(data.begin() + static_cast<std::ptrdiff_t>(position), data.end());
    return true;
}

VorbisTrackDecoder::VorbisTrackDecoder() : m_Samples(kMemVideo), m_State(new State())
{
    // Both are initialised before any header is parsed, so the destructor can clear them even when
    // SetUp stops early.
    vorbis_info_init(&m_State->info);
    vorbis_comment_init(&m_State->comment);
}

VorbisTrackDecoder::~VorbisTrackDecoder()
{
    // Teardown runs in reverse order of set-up, the block before the dsp state it was made from
    // and info last.
    if (m_State->synthesis)
    {
        vorbis_block_clear(&m_State->block);
        vorbis_dsp_clear(&m_State->dsp);
    }
    vorbis_comment_clear(&m_State->comment);
    vorbis_info_clear(&m_State->info);
}

std::unique_ptr<VorbisTrackDecoder> VorbisTrackDecoder::Create(const WebmTrack& track, int index, const char* path)
{
    // Only the first eight characters are compared, so a longer id that starts with them is
    // accepted as well.
    if (track.codecId.compare(0, 8, "A_VORBIS") != 0)
    {
        const std::string& codec = track.codecId;
        const std::string name = codec.size() > 2 && codec.compare(0, 2, "A_") == 0 ? codec.substr(2) : codec;
        ErrorString(FormatString("Error: Unsupported codec '%s' found in audio track %i of %s", name.c_str(), index, path).c_str());
        return nullptr;
    }
    std::unique_ptr<VorbisTrackDecoder> decoder(new VorbisTrackDecoder());
    decoder->m_TrackNumber = track.number;
    decoder->m_Language = track.language;
    if (!decoder->SetUp(track.codecPrivate))
        return nullptr;
    return decoder;
}

bool VorbisTrackDecoder::SetUp(const std::vector<uint8_t>& codecPrivate)
{
    std::vector<uint8_t> headers[3];
    if (!SplitXiphHeaders(codecPrivate, headers))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        ogg_packet packet = {};
        packet.packet = headers[i].data();
        packet.bytes = static_cast<long>(headers[i].size());
        // libvorbis expects the identification header to be the one packet flagged as beginning
        // the stream.
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.granulepos = -1;
        packet.packetno = i;
        if (i == 0 && vorbis_synthesis_idheader(&packet) != 1)
            return false;
        if (vorbis_synthesis_headerin(&m_State->info, &m_State->comment, &packet) != 0)
            return false;
        ++m_PacketsFed;
    }
    if (vorbis_synthesis_init(&m_State->dsp, &m_State->info) != 0)
        return false;
    if (vorbis_block_init(&m_State->dsp, &m_State->block) != 0)
    {
        // The synthesis flag is still false here, so the destructor will not clear the dsp state;
        // it has to happen now.
        vorbis_dsp_clear(&m_State->dsp);
        return false;
    }
    m_State->synthesis = true;
    m_Ready = true;
    return true;
}

int VorbisTrackDecoder::GetChannelCount() const
{
    return m_State->info.channels;
}

int VorbisTrackDecoder::GetSampleRate() const
{
    return static_cast<int>(m_State->info.rate);
}

void VorbisTrackDecoder::DecodeFrame(const uint8_t* data, size_t size)
{
    if (!m_Ready)
        return;
    ogg_packet packet = {};
    packet.packet = const_cast<uint8_t*>(data);
    packet.bytes = static_cast<long>(size);
    packet.granulepos = -1;
    packet.packetno = m_PacketsFed + 1;
    ++m_PacketsFed;
    // A packet that libvorbis rejects adds no samples, yet it has already been counted.
    if (vorbis_synthesis(&m_State->block, &packet) != 0)
        return;
    vorbis_synthesis_blockin(&m_State->dsp, &m_State->block);
    const int channels = m_State->info.channels;
    float** pcm = nullptr;
    int count = 0;
    // The count is per channel. Each round must report what it consumed through
    // vorbis_synthesis_read, or the same samples would be returned again.
    while ((count = vorbis_synthesis_pcmout(&m_State->dsp, &pcm)) > 0)
    {
        const size_t start = m_Samples.size();
        m_Samples.resize_uninitialized(start + static_cast<size_t>(count) * static_cast<size_t>(channels));
        // libvorbis gives one array per channel; with two channels, sample 3 of channel 1 lands at
        // start + 3 * 2 + 1 = start + 7.
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < count; ++i)
                m_Samples[start + static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(channel)] = pcm[channel][i];
        vorbis_synthesis_read(&m_State->dsp, count);
    }
}

void VorbisTrackDecoder::TakeSamples(dynamic_array<float>& samples)
{
    if (!samples.empty() && samples.size() < m_Samples.size())
    {
        const size_t count = samples.size();
        std::memcpy(samples.data(), m_Samples.data(), count * sizeof(float));
        // The remainder moves to the front for the next call; source and destination can overlap,
        // hence memmove.
        std::memmove(m_Samples.data(), m_Samples.data() + count, (m_Samples.size() - count) * sizeof(float));
        m_Samples.resize_uninitialized(m_Samples.size() - count);
        return;
    }
    // The caller's vector ends up exactly as long as the held data, so it may come back shorter
    // than it went in, or empty.
    samples.swap(m_Samples);
    m_Samples.clear();
}

void VorbisTrackDecoder::Restart()
{
    if (m_State->synthesis)
        vorbis_synthesis_restart(&m_State->dsp);
    m_Samples.clear();
}
