// RIFF WAVE reading and writing, and raw sample decoding.
//
// RIFF layout: "RIFF", uint32 size, "WAVE", then chunks of a four-character id, a
// uint32 size and the data padded to an even length. "fmt ": uint16 format tag (1 PCM,
// 3 float, 0xFFFE extensible whose sub-format's first word is the tag), uint16
// channels, uint32 rate, uint32 bytes per second, uint16 block align, uint16 bits.
// "data": the interleaved samples.

#include <cstring>

#include "Platform/SoundKit/SoundKitFormats.h"

namespace SoundKit
{
namespace
{
// Builds the value from single bytes, so the result depends neither on the host's byte order nor
// on the alignment of p. The caller must have checked that two bytes are there.
uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; a top byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    PutU32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

float ClampSample(float value)
{
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace

// The 0 for other formats doubles as the "not raw PCM" answer, which ReadRawSamples tests before
// it divides by the frame size.
int BytesPerSample(FMOD::SOUND_FORMAT format)
{
    switch (format)
    {
        case FMOD::SOUND_FORMAT_PCM8: return 1;
        case FMOD::SOUND_FORMAT_PCM16: return 2;
        case FMOD::SOUND_FORMAT_PCM24: return 3;
        case FMOD::SOUND_FORMAT_PCM32:
        case FMOD::SOUND_FORMAT_PCMFLOAT: return 4;
        default: return 0;
    }
}

// Each size test comes before the comparisons that need those bytes. A WAV result also promises at
// least 12 bytes, which ReadWav relies on when it reads the RIFF size at offset 4.
FMOD::SOUND_TYPE DetectSoundType(const uint8_t* data, size_t size)
{
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return FMOD::SOUND_TYPE_WAV;
    if (size >= 4 && std::memcmp(data, "SKBK", 4) == 0)
        return FMOD::SOUND_TYPE_BANK;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return FMOD::SOUND_TYPE_OGGVORBIS;
    return FMOD::SOUND_TYPE_UNKNOWN;
}

// Turns packed little-endian samples into floats, with integer formats scaled to -1 up to just
// about 1. The rate is left for the caller to set, and sound is not changed when an error is
// returned.
FMOD::RESULT ReadRawSamples(const uint8_t* data, size_t size, FMOD::SOUND_FORMAT format, int channels, DecodedSound& sound)
{
    int width = BytesPerSample(format);
    if (width == 0)
        return FMOD::ERR_FORMAT;
    if (channels < 1 || channels > kMaxChannels)
        return FMOD::ERR_FILE_BAD;
    size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // Division drops an incomplete last frame: 10 bytes of 16-bit stereo have 4-byte frames,
    // giving 2 frames and 2 ignored bytes. Input shorter than one frame yields an empty sound and
    // OK.
    size_t frames = size / frameBytes;
    if (frames * static_cast<size_t>(channels) > kMaxDecodedSamples)
        return FMOD::ERR_MEMORY;
    sound.channels = channels;
    sound.format = format;
    sound.samples.resize(frames * static_cast<size_t>(channels));
    float* out = sound.samples.data();
    size_t count = sound.samples.size();
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* p = data + i * static_cast<size_t>(width);
        switch (format)
        {
            // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1.0, 128 becomes
            // 0.0 and 255 becomes 0.9921875.
            case FMOD::SOUND_FORMAT_PCM8: out[i] = (static_cast<int>(p[0]) - 128) / 128.0f; break;
            case FMOD::SOUND_FORMAT_PCM16: out[i] = static_cast<int16_t>(ReadU16(p)) / 32768.0f; break;
            case FMOD::SOUND_FORMAT_PCM24:
            {
                // The three bytes are placed in the top of the word so that the right shift
                // carries the sign down. Bytes FF FF FF form 0xFFFFFF00 and shift to -1; 00 00 80
                // give -8388608, which scales to -1.0.
                int32_t value = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                                     (static_cast<uint32_t>(p[2]) << 24)) >> 8;
                out[i] = value / 8388608.0f;
                break;
            }
            // The division is done in double because a float cannot hold all 32 bits; rounding
            // then happens once, on the final conversion.
            case FMOD::SOUND_FORMAT_PCM32: out[i] = static_cast<float>(static_cast<int32_t>(ReadU32(p)) / 2147483648.0); break;
            default:
            {
                // Only PCMFLOAT gets here, since formats of width 0 were refused above. The bits
                // are copied as they are, so values beyond -1 to 1 are kept.
                uint32_t bits = ReadU32(p);
                std::memcpy(&out[i], &bits, 4);
                break;
            }
        }
    }
    return FMOD::OK;
}

// Walks the chunks until the first data chunk, skipping ids it does not know. The format found on
// the way is handed to ReadRawSamples with the data bytes.
FMOD::RESULT ReadWav(const uint8_t* data, size_t size, DecodedSound& sound)
{
    if (DetectSoundType(data, size) != FMOD::SOUND_TYPE_WAV)
        return FMOD::ERR_FORMAT;
    // The RIFF size may claim more than is there (a truncated file): the chunks are
    // read only as far as the bytes go.
    size_t end = size;
    // The RIFF size leaves out the first 8 bytes, so a size of 36 ends the file at 44. The sum is
    // 64-bit so that a size near the 32-bit limit does not wrap, and bytes after that end are
    // ignored.
    uint64_t riffEnd = 8 + static_cast<uint64_t>(ReadU32(data + 4));
    if (riffEnd < end)
        end = static_cast<size_t>(riffEnd);
    size_t offset = 12;
    bool haveFormat = false;
    FMOD::SOUND_FORMAT format = FMOD::SOUND_FORMAT_NONE;
    int channels = 0;
    uint32_t rate = 0;
    while (offset + 8 <= end)
    {
        const uint8_t* chunk = data + offset;
        uint64_t chunkSize = ReadU32(chunk + 4);
        size_t bodyOffset = offset + 8;
        // The loop condition guarantees that bodyOffset is at most end, so this subtraction cannot
        // wrap. Comparing sizes this way also avoids adding an untrusted chunk size to an offset.
        if (chunkSize > end - bodyOffset)
        {
            // A data chunk cut short is read as far as it goes; any other is broken.
            if (std::memcmp(chunk, "data", 4) != 0)
                return FMOD::ERR_FILE_BAD;
            chunkSize = end - bodyOffset;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (chunkSize < 16)
                return FMOD::ERR_FILE_BAD;
            const uint8_t* body = data + bodyOffset;
            uint16_t tag = ReadU16(body);
            channels = ReadU16(body + 2);
            rate = ReadU32(body + 4);
            uint16_t blockAlign = ReadU16(body + 12);
            uint16_t bits = ReadU16(body + 14);
            // The sub-format's tag sits at bytes 24 and 25 of the body, so an extensible chunk
            // needs at least 26 bytes before it can be read.
            if (tag == 0xFFFE)
            {
                if (chunkSize < 26)
                    return FMOD::ERR_FILE_BAD;
                tag = ReadU16(body + 24);
            }
            if (tag == 1 && bits == 8)
                format = FMOD::SOUND_FORMAT_PCM8;
            else if (tag == 1 && bits == 16)
                format = FMOD::SOUND_FORMAT_PCM16;
            else if (tag == 1 && bits == 24)
                format = FMOD::SOUND_FORMAT_PCM24;
            else if (tag == 1 && bits == 32)
                format = FMOD::SOUND_FORMAT_PCM32;
            else if (tag == 3 && bits == 32)
                format = FMOD::SOUND_FORMAT_PCMFLOAT;
            else
                return FMOD::ERR_FORMAT;
            if (channels < 1 || channels > kMaxChannels || rate < 1 || rate > static_cast<uint32_t>(kMaxSampleRate))
                return FMOD::ERR_FILE_BAD;
            // ReadRawSamples steps through tightly packed samples, so the declared frame size must
            // match: 16-bit stereo needs 2 * 2 = 4. Samples stored in wider containers are
            // refused.
            if (blockAlign != channels * BytesPerSample(format))
                return FMOD::ERR_FILE_BAD;
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            // The samples cannot be interpreted without a format, so a data chunk that comes
            // before "fmt " is an error.
            if (!haveFormat)
                return FMOD::ERR_FILE_BAD;
            FMOD::RESULT result = ReadRawSamples(data + bodyOffset, static_cast<size_t>(chunkSize), format, channels, sound);
            if (result != FMOD::OK)
                return result;
            sound.rate = static_cast<int>(rate);
            return FMOD::OK;
        }
        // The pad byte is not counted in the chunk's size: a 5-byte chunk occupies 6, a 6-byte one
        // stays at 6.
        uint64_t next = bodyOffset + chunkSize + (chunkSize & 1);
        if (next > end)
            break;
        offset = static_cast<size_t>(next);
    }
    // Reached when the chunks run out with no data chunk found, whether or not a format was seen.
    return FMOD::ERR_FILE_BAD;
}

// Fills exactly 44 bytes: 12 for the RIFF header, 24 for the format chunk and 8 for the data
// chunk's header. No samples are written; they must follow as interleaved 32-bit floats.
void WriteWavFloatHeader(uint8_t header[44], uint64_t frames, int channels, int rate)
{
    uint64_t dataBytes = frames * static_cast<uint64_t>(channels) * 4;
    uint32_t data32 = dataBytes > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(dataBytes);
    std::memcpy(header, "RIFF", 4);
    PutU32(header + 4, 36 + data32);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header + 16, 16);
    header[20] = 3;
    header[21] = 0;
    header[22] = static_cast<uint8_t>(channels);
    header[23] = static_cast<uint8_t>(channels >> 8);
    PutU32(header + 24, static_cast<uint32_t>(rate));
    PutU32(header + 28, static_cast<uint32_t>(rate * channels * 4));
    uint16_t blockAlign = static_cast<uint16_t>(channels * 4);
    header[32] = static_cast<uint8_t>(blockAlign);
    header[33] = static_cast<uint8_t>(blockAlign >> 8);
    header[34] = 32;
    header[35] = 0;
    std::memcpy(header + 36, "data", 4);
    PutU32(header + 40, data32);
}

// PCMFLOAT copies the samples bit for bit without clamping; any other format value produces 16-bit
// PCM. Samples take 2 or 4 bytes, so the data length is even and needs no pad byte.
std::vector<uint8_t> WriteWav(const float* samples, size_t frames, int channels, int rate, FMOD::SOUND_FORMAT format)
{
    std::vector<uint8_t> out;
    size_t count = frames * static_cast<size_t>(channels);
    if (format == FMOD::SOUND_FORMAT_PCMFLOAT)
    {
        out.resize(44);
        WriteWavFloatHeader(out.data(), frames, channels, rate);
        size_t start = out.size();
        out.resize(start + count * 4);
        std::memcpy(out.data() + start, samples, count * 4);
        return out;
    }
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // 36 is the 44-byte header less the 8 bytes that the RIFF size does not count.
    AppendU32(out, static_cast<uint32_t>(36 + count * 2));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    AppendU32(out, 16);
    PutU16(out, 1);
    PutU16(out, static_cast<uint16_t>(channels));
    AppendU32(out, static_cast<uint32_t>(rate));
    AppendU32(out, static_cast<uint32_t>(rate * channels * 2));
    PutU16(out, static_cast<uint16_t>(channels * 2));
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    AppendU32(out, static_cast<uint32_t>(count * 2));
    for (size_t i = 0; i < count; ++i)
    {
        // The reader's scale (1/32768), so that a written sample reads back within half a step.
        float scaled = ClampSample(samples[i]) * 32768.0f;
        // The cast truncates toward zero, so half a step is added away from zero first to round to
        // nearest: 100.6 becomes 101 and -100.6 becomes -101.
        int value = static_cast<int>(scaled < 0 ? scaled - 0.5f : scaled + 0.5f);
        // Only the positive end can overshoot: 1.0 scales to 32768 and is cut to 32767, while -1.0
        // fits as -32768.
        value = value > 32767 ? 32767 : value;
        PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
    return out;
}
} // namespace SoundKit
