/*
 * Builds eight seeds for one fuzz target by storing four kinds of audio object in both byte
 * orders. The function at the end is the entry point and hands the corpus root to the writer above
 * it, which makes an object, stores it, puts a selector byte in front of the stream and destroys
 * the object again.
 */
#include "Modules/Audio/AudioFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include "Modules/Audio/AudioMixer.h"
#include "Modules/Audio/AudioMixerTestSupport.h"
#include "Modules/Audio/AudioSource.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
void WriteAudioReadSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/Audio", "AudioReadFuzz");
    // The first byte picks the record (bits 0-6 % 4, the target's order) and, with bit 7,
    // the byte order.
    static const char* const kRecords[] = {"mixer", "group", "snapshot", "source"};
    for (uint8_t record = 0; record < 4; ++record)
        for (bool bigEndian : {false, true})
        {
            Object* object = nullptr;
            // The case numbers must keep the order of kRecords, since the same index picks the
            // object here and the seed's name below.
            switch (record)
            {
                case 0:
                {
                    AudioMixer* mixer = NewObject<AudioMixer>();
                    mixer->ResetToDefaults();
                    mixer->SetConstant(MakeTestMixerConstant());
                    object = mixer;
                    break;
                }
                case 1:
                {
                    AudioMixerGroup* group = NewObject<AudioMixerGroup>();
                    group->m_GroupID = GUID(1, 2, 3, 4);
                    object = group;
                    break;
                }
                case 2: object = NewObject<AudioMixerSnapshot>(); break;
                default:
                {
                    AudioSource* source = NewObject<AudioSource>();
                    source->ResetToDefaults();
                    object = source;
                    break;
                }
            }
            // For a big-endian snapshot this is 2 | 0x80 = 0x82: the low seven bits give 2 again
            // and the top bit asks for big-endian.
            FuzzSeedBytes bytes = {uint8_t(record | (bigEndian ? 0x80 : 0))};
            const FuzzSeedBytes stream = StoredObjectBytes(*object, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(kRecords[record]) + (bigEndian ? "-big" : "-little"), bytes);
            // The stored bytes are in hand by now, so the object can go before the next pass makes
            // another.
            Object::DestroyPersistentAware(object);
        }
}
} // namespace

void WriteAudioFuzzSeeds(const std::filesystem::path& root)
{
    WriteAudioReadSeeds(root);
}
