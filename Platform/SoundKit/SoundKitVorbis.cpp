// Ogg Vorbis through libvorbisfile (decoding from memory) and libvorbisenc (encoding,
// for the bank writer and fixtures).

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Platform/SoundKit/SoundKitFormats.h"

namespace SoundKit
{
namespace
{
// Read cursor over bytes owned by the caller. ReadVorbis starts position at 0, and the callbacks
// keep it between 0 and size inclusive, so size - position cannot wrap below zero.
struct MemoryStream
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Follows the fread contract that libvorbisfile expects: the result counts whole elements, and 0
// means end of data. With 10 bytes left, a request for 64 one-byte elements copies 10 and returns
// 10; the next call returns 0.
size_t StreamRead(void* destination, size_t elementSize, size_t count, void* source)
{
    MemoryStream& stream = *static_cast<MemoryStream*>(source);
    if (elementSize == 0)
        return 0;
    size_t wanted = elementSize * count;
    size_t left = stream.size - stream.position;
    size_t bytes = wanted < left ? wanted : left;
    std::memcpy(destination, stream.data + stream.position, bytes);
    stream.position += bytes;
    return bytes / elementSize;
}

// Follows the fseek contract: 0 on success, -1 on refusal, with the position left as it was. An
// offset equal to size is accepted, because libvorbisfile seeks to the very end to learn the
// stream's length. A whence other than SEEK_SET or SEEK_CUR counts from the end.
int StreamSeek(void* source, ogg_int64_t offset, int whence)
{
    MemoryStream& stream = *static_cast<MemoryStream*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(stream.position) : static_cast<ogg_int64_t>(stream.size);
    ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(stream.size))
        return -1;
    stream.position = static_cast<size_t>(target);
    return 0;
}

long StreamTell(void* source)
{
    return static_cast<long>(static_cast<MemoryStream*>(source)->position);
}

// An ogg_page only points at memory inside libogg, in two separate pieces, so both are copied out
// here before the next libogg call can reuse that memory.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

// Decodes the whole stream into interleaved floats. If the open fails, sound is not touched; on a
// later failure its samples are emptied, so no partial decode is left behind.
FMOD::RESULT ReadVorbis(const uint8_t* data, size_t size, DecodedSound& sound)
{
    MemoryStream stream{data, size, 0};
    // There is no close callback because the bytes belong to the caller. The library keeps the
    // address of stream, which therefore has to live until ov_clear.
    ov_callbacks callbacks{&StreamRead, &StreamSeek, nullptr, &StreamTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0)
        return FMOD::ERR_FORMAT;
    FMOD::RESULT result = FMOD::OK;
    vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > kMaxChannels || info->rate < 1 || info->rate > kMaxSampleRate)
        result = FMOD::ERR_FILE_BAD;
    else
    {
        sound.channels = info->channels;
        sound.rate = static_cast<int>(info->rate);
        sound.format = FMOD::SOUND_FORMAT_VORBIS;
        sound.samples.clear();
        int section = 0;
        for (;;)
        {
            float** pcm = nullptr;
            long frames = ov_read_float(&file, &pcm, 4096, &section);
            // A hole is a gap or damaged stretch that the decoder can step over, so reading goes
            // on with what follows. Other negative codes end the decode.
            if (frames == OV_HOLE)
                continue;
            if (frames < 0)
            {
                result = FMOD::ERR_FILE_BAD;
                break;
            }
            if (frames == 0)
                break;
            // A chained stream may change its channel count; the kit keeps the first.
            vorbis_info* current = ov_info(&file, section);
            if (current == nullptr || current->channels != sound.channels)
            {
                result = FMOD::ERR_FORMAT;
                break;
            }
            // The count covers every channel: 4096 stereo frames add 8192 samples. The limit is
            // tested before the resize, so a long stream cannot grow the buffer past
            // kMaxDecodedSamples.
            size_t add = static_cast<size_t>(frames) * static_cast<size_t>(sound.channels);
            if (sound.samples.size() + add > kMaxDecodedSamples)
            {
                result = FMOD::ERR_MEMORY;
                break;
            }
            size_t start = sound.samples.size();
            sound.samples.resize(start + add);
            // The library hands out one array per channel, valid only until its next call. In
            // stereo, frame 3 of channel 1 lands at start + 3 * 2 + 1 = start + 7.
            for (long i = 0; i < frames; ++i)
                for (int c = 0; c < sound.channels; ++c)
                    sound.samples[start + static_cast<size_t>(i) * static_cast<size_t>(sound.channels) + static_cast<size_t>(c)] = pcm[c][i];
        }
    }
    ov_clear(&file);
    if (result != FMOD::OK)
        sound.samples.clear();
    return result;
}

// Expects frames * channels interleaved samples and replaces whatever out held. Each block goes
// from analysis through the bitrate stage to packets, and from packets to Ogg pages appended to
// out.
FMOD::RESULT EncodeVorbis(const float* samples, size_t frames, int channels, int rate, float quality, std::vector<uint8_t>& out)
{
    out.clear();
    if (channels < 1 || channels > kMaxChannels || rate < 1)
        return FMOD::ERR_INVALID_PARAM;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return FMOD::ERR_FORMAT;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial keeps the encoder's output the same from run to run.
    ogg_stream_init(&stream, 0x534b);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // The Vorbis mapping wants audio to begin on a fresh page after the three headers, so they are
    // flushed out here instead of waiting for a page to fill.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    const size_t kChunk = 1024;
    size_t done = 0;
    bool finished = false;
    while (!finished)
    {
        // 2500 frames go in as 1024, 1024 and 452. The following pass has a count of 0, which
        // tells the encoder that the input has ended and lets it release its last blocks. With no
        // frames at all, that happens on the first pass.
        size_t count = frames - done < kChunk ? frames - done : kChunk;
        if (count == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page))
                        finished = true;
                }
            }
        }
        if (count == 0)
            finished = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);
    // The block and the dsp state refer to the info set up first, so teardown runs in reverse and
    // vorbis_info_clear comes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return FMOD::OK;
}
} // namespace SoundKit
