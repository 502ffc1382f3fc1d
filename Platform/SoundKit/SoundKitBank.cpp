// The kit's sound bank (layout in SoundKitFormats.h): reading and writing.

#include <cstring>

#include "Platform/SoundKit/SoundKitFormats.h"

namespace SoundKit
{
namespace
{
// Packs sounds into one block of bytes and unpacks them again. WriteSoundBank lays down a header,
// a table with one fixed-size entry per sound and then the sample blocks, filling in an entry once
// its block's length is known. ReadSoundBank walks the same layout, checks an entry against the
// input's size before touching its block, and hands the block to the Vorbis or the raw-sample
// decoder. Header and table numbers go through the byte helpers, so they are little-endian on any
// host.
constexpr size_t kBankHeaderSize = 12;
constexpr size_t kBankEntrySize = 24;

// Needs four readable bytes at p. The casts come before the shifts because p[3] << 24 in plain int
// would overflow for bytes from 0x80 up.
uint32_t BankU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void BankPut(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
    out[at + 2] = static_cast<uint8_t>(value >> 16);
    out[at + 3] = static_cast<uint8_t>(value >> 24);
}
} // namespace

FMOD::RESULT ReadSoundBank(const uint8_t* data, size_t size, std::vector<DecodedSound>& sounds)
{
    sounds.clear();
    if (DetectSoundType(data, size) != FMOD::SOUND_TYPE_BANK)
        return FMOD::ERR_FORMAT;
    if (size < kBankHeaderSize)
        return FMOD::ERR_FILE_BAD;
    if (BankU32(data + 4) != 1)
        return FMOD::ERR_FORMAT;
    uint64_t count = BankU32(data + 8);
    // Dividing the room that is left avoids a product that could overflow, and the header check
    // above keeps the subtraction from wrapping: 60 bytes leave 48, room for 2 entries.
    if (count > (size - kBankHeaderSize) / kBankEntrySize)
        return FMOD::ERR_FILE_BAD;
    uint64_t tableEnd = kBankHeaderSize + count * kBankEntrySize;
    size_t totalSamples = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = data + kBankHeaderSize + i * kBankEntrySize;
        uint32_t format = BankU32(entry);
        uint32_t channels = BankU32(entry + 4);
        uint32_t rate = BankU32(entry + 8);
        uint64_t frames = BankU32(entry + 12);
        uint64_t offset = BankU32(entry + 16);
        uint64_t length = BankU32(entry + 20);
        // The offset is compared with size before size - offset is formed, which would otherwise
        // wrap. A block may not overlap the table, but two entries may share a block.
        if (offset < tableEnd || offset > size || length > size - offset)
            return FMOD::ERR_FILE_BAD;
        DecodedSound sound;
        const uint8_t* block = data + offset;
        FMOD::RESULT result = FMOD::OK;
        if (format == FMOD::SOUND_FORMAT_VORBIS)
        {
            result = ReadVorbis(block, static_cast<size_t>(length), sound);
            // Vorbis data states its own channels and rate, and the table must agree with them.
            // The frames field is not consulted, as the writer leaves it 0.
            if (result == FMOD::OK && (static_cast<uint32_t>(sound.channels) != channels || static_cast<uint32_t>(sound.rate) != rate))
                result = FMOD::ERR_FILE_BAD;
        }
        else if (format == FMOD::SOUND_FORMAT_PCM16 || format == FMOD::SOUND_FORMAT_PCMFLOAT)
        {
            if (channels < 1 || channels > static_cast<uint32_t>(kMaxChannels) || rate < 1 || rate > static_cast<uint32_t>(kMaxSampleRate))
                return FMOD::ERR_FILE_BAD;
            uint64_t width = format == FMOD::SOUND_FORMAT_PCM16 ? 2 : 4;
            // The length must match exactly: 100 stereo frames of PCM16 take 400 bytes.
            if (frames * channels * width != length)
                return FMOD::ERR_FILE_BAD;
            result = ReadRawSamples(block, static_cast<size_t>(length), static_cast<FMOD::SOUND_FORMAT>(format), static_cast<int>(channels), sound);
            sound.rate = static_cast<int>(rate);
        }
        else
            return FMOD::ERR_FORMAT;
        if (result != FMOD::OK)
        {
            sounds.clear();
            return result;
        }
        totalSamples += sound.samples.size();
        // The limit covers the whole bank, because entries that share a block each decode it
        // again.
        if (totalSamples > kMaxDecodedSamples)
        {
            sounds.clear();
            return FMOD::ERR_MEMORY;
        }
        sounds.push_back(std::move(sound));
    }
    return FMOD::OK;
}

std::vector<uint8_t> WriteSoundBank(const std::vector<SoundBankEntry>& entries)
{
    std::vector<uint8_t> out(kBankHeaderSize + entries.size() * kBankEntrySize, 0);
    std::memcpy(out.data(), "SKBK", 4);
    BankPut(out, 4, 1);
    BankPut(out, 8, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const SoundBankEntry& entry = entries[i];
        size_t at = kBankHeaderSize + i * kBankEntrySize;
        // The block starts at the current end of out: with two entries, the first starts at 12 + 2
        // * 24 = 60.
        size_t offset = out.size();
        uint32_t frames = 0;
        if (entry.format == FMOD::SOUND_FORMAT_VORBIS)
            out.insert(out.end(), entry.vorbis.begin(), entry.vorbis.end());
        else
        {
            // Rounds down to whole frames, so 5 stereo samples give 2 frames and the last is
            // dropped. The channel count must not be 0 here.
            frames = static_cast<uint32_t>(entry.samples.size() / static_cast<size_t>(entry.channels));
            for (size_t s = 0; s < static_cast<size_t>(frames) * static_cast<size_t>(entry.channels); ++s)
            {
                float value = entry.samples[s];
                if (entry.format == FMOD::SOUND_FORMAT_PCM16)
                {
                    float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
                    float scaled = clamped * 32768.0f;
                    // Rounds to nearest, halves away from zero. Full scale gives 32768, one past
                    // the int16_t range, hence the cap below; -1.0 gives -32768, which fits.
                    int rounded = static_cast<int>(scaled < 0 ? scaled - 0.5f : scaled + 0.5f);
                    int16_t sample = static_cast<int16_t>(rounded > 32767 ? 32767 : rounded);
                    out.push_back(static_cast<uint8_t>(sample));
                    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
                }
                else
                {
                    uint8_t bytes[4];
                    std::memcpy(bytes, &value, 4);
                    out.insert(out.end(), bytes, bytes + 4);
                }
            }
        }
        BankPut(out, at, static_cast<uint32_t>(entry.format));
        BankPut(out, at + 4, static_cast<uint32_t>(entry.channels));
        BankPut(out, at + 8, static_cast<uint32_t>(entry.rate));
        BankPut(out, at + 12, frames);
        BankPut(out, at + 16, static_cast<uint32_t>(offset));
        BankPut(out, at + 20, static_cast<uint32_t>(out.size() - offset));
    }
    return out;
}
} // namespace SoundKit
