/*
 * Checks reverb zones in two settings. Bare zones from NewObject, which the tests destroy
 * themselves, cover the bounds, the preset rules and the stream form without a kit reverb. Zones
 * on activated game objects cover the kit reverb: the tests read it back through its getters after
 * moving the Transform, disabling the zone or resetting the sound system. Comparing reverb
 * pointers shows whether a reverb was reused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Modules/Audio/AudioFilterParameters.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Modules/Audio/AudioReverbZone.h"
#include "Platform/SoundKit/SoundKitHooks.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
class AudioReverbZoneTest : public AudioComponentTest
{
protected:
    void RegisterAudioComponentClasses() override { RegisterAudioReverbZoneClass(); }
    // The position is set before Activate, because activation registers the zone and Init sends
    // the Transform's position to the kit at that point.
    AudioReverbZone* MakeZone(const Vector3f& position)
    {
        GameObject* gameObject = MakeGameObject("Zone");
        TransformOf(gameObject)->SetPosition(position);
        AudioReverbZone* zone = Add<AudioReverbZone>(gameObject);
        gameObject->Activate();
        return zone;
    }
};

TEST_F(AudioReverbZoneTest, StoredValuesAreBoundedWhenChecked)
{
    // The inputs and the expected values come in the same order: minimum, maximum, HF reference,
    // LF reference, decay time, room.
    struct Case
    {
        const char* name;
        float minDistance, maxDistance;
        float hfReference, lfReference;
        float decayTime;
        int32_t room;
        float expectedMin, expectedMax, expectedHF, expectedLF, expectedDecay;
        int32_t expectedRoom;
    };
    // The first four rows each break one rule, so a failure points to one bound. The last breaks
    // four at once: HF reference 30000 falls to 20000, LF reference 1 rises to 20, decay 50 falls
    // to 20 and room 10 falls to 0.
    const Case cases[] = {
        {"max below min rises to min", 20, 5, 5000, 250, 1.49f, -1000, 20, 20, 5000, 250, 1.49f, -1000},
        {"negative min becomes 0", -3, 5, 5000, 250, 1.49f, -1000, 0, 5, 5000, 250, 1.49f, -1000},
        {"HF reference has 1000 as its floor", 10, 15, 500, 250, 1.49f, -1000, 10, 15, 1000, 250, 1.49f, -1000},
        {"LF reference has 1000 as its ceiling", 10, 15, 5000, 5000, 1.49f, -1000, 10, 15, 5000, 1000, 1.49f, -1000},
        {"decay and room in range", 10, 15, 30000, 1, 50, 10, 10, 15, 20000, 20, 20, 0},
    };
    for (const Case& c : cases)
    {
        AudioReverbZone* zone = NewObject<AudioReverbZone>();
        zone->m_MinDistance = c.minDistance;
        zone->m_MaxDistance = c.maxDistance;
        zone->m_HFReference = c.hfReference;
        zone->m_LFReference = c.lfReference;
        zone->m_DecayTime = c.decayTime;
        zone->m_Room = c.room;
        // The preset is still 1, but the check does not apply its row, so the values set above are
        // the ones being bounded.
        zone->CheckConsistency();
        // Exact comparison works for the floats, since clamping returns either the input or the
        // bound itself.
        EXPECT_EQ(c.expectedMin, zone->m_MinDistance) << c.name;
        EXPECT_EQ(c.expectedMax, zone->m_MaxDistance) << c.name;
        EXPECT_EQ(c.expectedHF, zone->m_HFReference) << c.name;
        EXPECT_EQ(c.expectedLF, zone->m_LFReference) << c.name;
        EXPECT_EQ(c.expectedDecay, zone->m_DecayTime) << c.name;
        EXPECT_EQ(c.expectedRoom, zone->m_Room) << c.name;
        Object::DestroyPersistentAware(zone);
    }
}

TEST_F(AudioReverbZoneTest, APresetRowReplacesTheValuesAndTheUsersValuesGoToTheKitOverRowZero)
{
    AudioReverbZone* zone = NewObject<AudioReverbZone>();
    // Construction applies preset 1.
    EXPECT_EQ(-1000, zone->m_Room);
    EXPECT_EQ(1.49f, zone->m_DecayTime);
    EXPECT_EQ(-2602, zone->m_Reflections);
    // The preset has to change before ApplyPreset runs; with preset 1 still set, the row would put
    // -1000 back over the -5.
    zone->m_ReverbPreset = kReverbPresetUser;
    zone->m_Room = -5;
    zone->m_HFReference = 7000;
    zone->ApplyPreset();
    EXPECT_EQ(-5, zone->m_Room) << "the user's values stay";
    const FMOD::REVERB_PROPERTIES user = zone->GetReverbProperties(kReverbPresetUser);
    // Environment, flags and decay LF ratio have no field in the zone, so the user's record must
    // carry them from row 0.
    const ReverbPresetRow& zero = *GetReverbPresetRow(0);
    EXPECT_EQ(-5, user.room);
    EXPECT_EQ(7000.0f, user.hfReference);
    EXPECT_EQ(zero.environment, user.environment);
    EXPECT_EQ(zero.flags, user.flags);
    EXPECT_EQ(1.0f, user.decayLFRatio);

    // The expected values are read from the table, so the test holds if the row's numbers change.
    const ReverbPresetRow& row = *GetReverbPresetRow(22);
    zone->m_ReverbPreset = 22;
    zone->ApplyPreset();
    EXPECT_EQ(row.room, zone->m_Room);
    EXPECT_EQ(row.decayTime, zone->m_DecayTime);
    // The user's 7000 is gone: a table preset resets the HF reference too, to the value that all
    // rows share.
    EXPECT_EQ(5000.0f, zone->m_HFReference);
    // A negative preset has no row: the user's values.
    zone->m_Room = -7;
    // The argument decides here, not m_ReverbPreset, which is still 22. ApplyPreset is not called,
    // as row 22 would overwrite the -7.
    EXPECT_EQ(-7, zone->GetReverbProperties(-1).room);
    Object::DestroyPersistentAware(zone);
}

TEST_F(AudioReverbZoneTest, TheStoredFormRoundTripsInItsOrder)
{
    AudioReverbZone* zone = NewObject<AudioReverbZone>();
    // These values differ from what the constructor sets, so a match in the copy can only come
    // from the stream.
    zone->m_MinDistance = 3;
    zone->m_MaxDistance = 30;
    zone->m_ReverbPreset = 27;
    zone->m_Density = 55;
    zone->m_LFReference = 300;
    zone->m_RoomLF = -20;
    StreamWriteTransfer writer;
    zone->WriteToStream(writer);
    const auto& bytes = writer.GetData();
    // The zone's own part is 16 values of 4 bytes, 64 in all. The Behaviour part comes before it,
    // so the values are located from the end.
    ASSERT_GE(bytes.size(), 64u);
    // The last four values: diffusion, density, LF reference, room LF.
    const size_t tail = bytes.size() - 16;
    float density = 0, lfReference = 0;
    int32_t roomLF = 0;
    // Offset 4 skips diffusion, the first of the last four. memcpy reads the bytes whatever their
    // alignment.
    std::memcpy(&density, bytes.data() + tail + 4, 4);
    std::memcpy(&lfReference, bytes.data() + tail + 8, 4);
    std::memcpy(&roomLF, bytes.data() + tail + 12, 4);
    EXPECT_EQ(55.0f, density);
    EXPECT_EQ(300.0f, lfReference);
    EXPECT_EQ(-20, roomLF);
    AudioReverbZone* copy = NewObject<AudioReverbZone>();
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_EQ(3.0f, copy->m_MinDistance);
    EXPECT_EQ(30.0f, copy->m_MaxDistance);
    EXPECT_EQ(27, copy->m_ReverbPreset);
    EXPECT_EQ(55.0f, copy->m_Density);
    EXPECT_EQ(-20, copy->m_RoomLF);
    Object::DestroyPersistentAware(zone);
    Object::DestroyPersistentAware(copy);
}

TEST_F(AudioReverbZoneTest, TheKitReverbFollowsTheTransformAndIsReusedWhenReenabled)
{
    AudioReverbZone* zone = MakeZone(Vector3f(1, 2, 3));
    // Kept for the whole test, to show by identity that disabling and enabling do not replace the
    // reverb.
    FMOD::Reverb* reverb = zone->GetFMODReverb();
    ASSERT_NE(nullptr, reverb);
    bool active = false;
    reverb->getActive(&active);
    EXPECT_TRUE(active);
    FMOD::VECTOR position{};
    float minDistance = 0, maxDistance = 0;
    reverb->get3DAttributes(&position, &minDistance, &maxDistance);
    EXPECT_EQ(1.0f, position.x);
    EXPECT_EQ(3.0f, position.z);
    EXPECT_EQ(10.0f, minDistance);
    EXPECT_EQ(15.0f, maxDistance);
    FMOD::REVERB_PROPERTIES properties{};
    reverb->getProperties(&properties);
    // Room -1000 comes from preset 1, so the values reached the kit along with the position.
    EXPECT_EQ(-1000, properties.room);

    TransformOf(zone->GetGameObject())->SetPosition(Vector3f(7, 8, 9));
    // Moving the Transform does not reach the kit by itself; the manager's update calls the zone's
    // Update, which sends the new position.
    m_Manager->Update();
    reverb->get3DAttributes(&position, &minDistance, &maxDistance);
    EXPECT_EQ(7.0f, position.x);
    EXPECT_EQ(9.0f, position.z);

    zone->SetEnabled(false);
    reverb->getActive(&active);
    EXPECT_FALSE(active);
    EXPECT_EQ(reverb, zone->GetFMODReverb()) << "the kit reverb stays while disabled";
    // Init finds a reverb already there, so it activates that one instead of creating another.
    zone->SetEnabled(true);
    EXPECT_EQ(reverb, zone->GetFMODReverb());
    reverb->getActive(&active);
    EXPECT_TRUE(active);
}

TEST_F(AudioReverbZoneTest, ADisabledZoneLosesItsReverbWhenTheKitResetsAndGetsANewOneBack)
{
    AudioReverbZone* listed = MakeZone(Vector3f(0, 0, 0));
    AudioReverbZone* disabled = MakeZone(Vector3f(0, 0, 0));
    // Disabling takes the zone off the manager's list but leaves it holding its reverb, which the
    // reset must deal with separately from the listed zones.
    disabled->SetEnabled(false);
    ASSERT_NE(nullptr, disabled->GetFMODReverb());
    m_Manager->ResetSoundSystem();
    ASSERT_NE(nullptr, m_Manager->GetFMODSystem());
    // The pointer must be cleared even for an unlisted zone: Init creates a reverb only when it is
    // null, and would otherwise go on using a freed one.
    EXPECT_EQ(nullptr, disabled->GetFMODReverb()) << "the kit's close frees every reverb";
    EXPECT_NE(nullptr, listed->GetFMODReverb()) << "listed zones are set up again";
    disabled->SetEnabled(true);
    FMOD::Reverb* reverb = disabled->GetFMODReverb();
    ASSERT_NE(nullptr, reverb);
    bool active = false;
    // The result code is checked as well, to show that the new reverb belongs to the running
    // system.
    EXPECT_EQ(FMOD::OK, reverb->getActive(&active));
    EXPECT_TRUE(active);
}
} // namespace
