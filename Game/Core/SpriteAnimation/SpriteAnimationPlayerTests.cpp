// The player of named animations on the real player loop: Play that does not restart the
// current entry unless given a frame, the queue played as animations complete, pivots and
// speeds handed to the component, the default entry through removals, mirroring, and the
// stored entries a stored player takes by name when it wakes.

#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Core::SpriteAnimationEntry;
using Game::Core::SpriteAnimationPlayer;
using Game::Core::TestPartsAnimationState;
using ScriptRuntime::Ref;

// Counts Changed events in a static member, because the handler is a static function with no
// instance to write to.
class SpriteAnimationPlayerTest : public Game::Core::SpriteAnimationLoopTest
{
protected:
    Ref<SpriteAnimationPlayer> MakeCountedPlayer(const std::vector<EntrySpec>& specs)
    {
        // Reset first, since the static count outlives a single test. The handler is added in the
        // setup callback, which runs before the awake message, so the start-up event is counted as
        // well.
        s_Changes = 0;
        return MakePlayer(specs, [](Ref<SpriteAnimationPlayer> player) { player->add_Changed(SpriteAnimationPlayer::ChangedHandler(&CountChange)); });
    }
    static void CountChange(Ref<SpriteAnimationPlayer>) { ++s_Changes; }

    static inline int s_Changes = 0;
};

TEST_F(SpriteAnimationPlayerTest, TheAwakeMessageShowsTheDefaultAndPlayRestartsOnlyWithAFrame)
{
    Ref<SpriteAnimationPlayer> player = MakeCountedPlayer({{"idle", 4, true}, {"walk", 4, true}});
    EXPECT_EQ("idle", Current(player));
    EXPECT_EQ(1, s_Changes) << "the start-up raises Changed once";
    EXPECT_TRUE(m_State->Loop);

    player->Play("walk");
    EXPECT_EQ("walk", Current(player));
    EXPECT_EQ(2, s_Changes);
    EXPECT_TRUE(m_State->IsPlaying());
    // Moves off frame 0 so that an unwanted restart by the next Play would show.
    m_State->SetFrame(2);
    m_State->Play();
    player->Play("walk");
    EXPECT_EQ(2, m_State->CurrentFrame()) << "the current entry is not restarted";
    EXPECT_EQ(2, s_Changes);
    // The inner Play returns early because "walk" is current, so the count stays at 2 and just the
    // seek to frame 0 takes effect.
    player->Play("walk", 0, false);
    EXPECT_EQ(0, m_State->CurrentFrame()) << "a frame restarts it";
    EXPECT_TRUE(m_State->IsPlaying());
    EXPECT_EQ(2, s_Changes);
}

TEST_F(SpriteAnimationPlayerTest, PlayAtAFrameClampsItClearsTheQueueAndAnUnknownNameSeeksTheCurrentOne)
{
    Ref<SpriteAnimationPlayer> player = MakePlayer({{"idle", 4, true}, {"jump", 3}});
    // "idle" is in the index and is queued although it is also the current entry; Enqueue does not
    // compare the two.
    player->Enqueue("idle");
    player->Enqueue("missing");
    EXPECT_EQ(1u, player->Queue().size()) << "an unknown name is not queued";
    // "jump" has frames 0 to 2, so a request for 5 ends on 2. The true flag empties the queue of
    // "idle" before the switch.
    player->Play("jump", 5, true);
    EXPECT_EQ("jump", Current(player));
    EXPECT_EQ(2, m_State->CurrentFrame()) << "the last of three frames";
    EXPECT_TRUE(m_State->IsPlaying());
    EXPECT_TRUE(player->Queue().empty());

    LogCapture log;
    // The lookup fails and logs, then the seek still runs on the current entry: "jump" goes from
    // frame 2 to frame 1.
    player->Play("missing", 1, false);
    EXPECT_TRUE(log.Contains(std::string(SpriteAnimationPlayer::kUnknownAnimationError) + "missing"));
    EXPECT_EQ("jump", Current(player));
    EXPECT_EQ(1, m_State->CurrentFrame());
    EXPECT_TRUE(m_State->IsPlaying());
}

TEST_F(SpriteAnimationPlayerTest, QueuedAnimationsFollowEachOtherAsTheyComplete)
{
    Ref<SpriteAnimationPlayer> player = MakePlayer({{"idle", 2, true}, {"a", 2}, {"b", 2}, {"c", 2, true}});
    player->Play("a");
    player->Enqueue("b");
    player->Enqueue("c");
    // Starts with "a", which replaced the default "idle" before anything was queued. The loop then
    // records a name when it differs from the last one.
    std::vector<std::string> shown{Current(player)};
    // Each frame steps 0.1 s: two frames of 0.1 s each complete a clip.
    for (int frame = 0; frame < 8; ++frame)
    {
        m_Loop.Frame(0.1);
        if (Current(player) != shown.back())
            shown.push_back(Current(player));
    }
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), shown);
    EXPECT_TRUE(player->Queue().empty());
    EXPECT_TRUE(m_State->IsPlaying()) << "the looping last one goes on";
}

TEST_F(SpriteAnimationPlayerTest, EntriesHandTheirPivotAndSpeedToTheComponent)
{
    Ref<SpriteAnimationPlayer> player = MakePlayer({{"idle", 4, true}, {"run", 4, true, 0.5f}, {"fly", 4, true}});
    // Set before Play, because the speeds are multiplied when an entry is applied.
    player->set_Speed(2);
    Ref<SpriteAnimationEntry> run = player->GetEntry("run");
    // These values should be ignored: OverridePivot is off for "run", so X comes from the player's
    // 0.3 and Y from its untouched default of 0.5.
    run->PivotX = 0.1f;
    run->PivotY = 0.9f;
    player->set_DefaultPivotX(0.3f);
    player->Play("run");
    EXPECT_FLOAT_EQ(1.0f, m_State->Speed()) << "player speed 2 times entry speed 0.5";
    EXPECT_FLOAT_EQ(0.3f, m_State->PivotX) << "without its override an entry takes the default pivot";
    EXPECT_FLOAT_EQ(0.5f, m_State->PivotY);
    Ref<SpriteAnimationEntry> fly = player->GetEntry("fly");
    // With the flag on, the entry's own 0.1 wins over the player's 0.3. The speed of 2 shows that
    // "fly" has an entry speed of 1.
    fly->OverridePivot = true;
    fly->PivotX = 0.1f;
    player->Play("fly");
    EXPECT_FLOAT_EQ(0.1f, m_State->PivotX);
    EXPECT_FLOAT_EQ(2.0f, m_State->Speed());
}

TEST_F(SpriteAnimationPlayerTest, RemovingTheDefaultMovesItToTheFirstEntryAndTheLastClearsIt)
{
    Ref<SpriteAnimationPlayer> player = MakePlayer({{"idle", 4, true}, {"walk", 4, true}, {"run", 4, true}});
    // "idle" is the default, so the role passes to "walk", now at the front of the list. Removing
    // "run" afterwards leaves the default alone.
    player->RemoveEntry("idle");
    EXPECT_EQ("walk", player->DefaultName());
    player->RemoveEntry("run");
    EXPECT_EQ("walk", player->DefaultName());
    player->RenameEntry(player->Entries()[0].Get(), "stroll");
    EXPECT_EQ("stroll", player->DefaultName());
    // HasAnimation asks the index, which Awake builds and RenameEntry does not touch.
    EXPECT_TRUE(player->HasAnimation("walk")) << "the index keeps the names it was built with";
    m_State->set_Asset(nullptr);
    m_Loop.Frame(0.0);
    m_State->set_Asset(MakeAsset("shown", {{1, "body"}}));
    ASSERT_EQ(1u, m_State->Parts().size());
    // Leaves frame 0 so that the return to it after the removal is evidence of Rebuild.
    m_State->SetFrame(2);
    // By now this is the sole entry, so its removal takes the branch that clears the default name.
    player->RemoveEntry(player->Entries()[0].Get());
    EXPECT_EQ("", player->DefaultName());
    EXPECT_EQ(0, m_State->CurrentFrame()) << "the component is rebuilt, which shows its first frame";
}

TEST_F(SpriteAnimationPlayerTest, SettingTheSameMirroringStillAppliesThePose)
{
    Ref<SpriteAnimationPlayer> player = MakePlayer({{"idle", 4, true}});
    m_Loop.Frame(0.0);
    m_State->set_Asset(MakeAsset("shown", {{1, "body"}}));
    Game::Core::ToolkitSpritePart& part = *static_cast<Game::Core::ToolkitSpritePart*>(m_State->Parts()[0].Get());
    // Scale z serves as the trace of a pose being applied: it is read before and must differ after
    // a call that does not change the mirroring.
    const float before = part.ToolkitSprite().Scale().z;
    player->set_FlipX(false);
    EXPECT_NE(before, part.ToolkitSprite().Scale().z) << "the pose was applied again";
    // A real change this time, so the component's setter runs as well and the part's depth sign
    // turns to -1.
    player->set_FlipX(true);
    EXPECT_TRUE(m_State->FlipX());
    EXPECT_FLOAT_EQ(-1.0f, part.DepthSign);
    // A part that lost the flip takes it again from ApplyFacing.
    part.DepthSign = 1.0f;
    // FlipX is already true here, so the sign can't come back through a changed value; UpdateFlip
    // has to hand it to the part again.
    player->ApplyFacing();
    EXPECT_TRUE(m_State->FlipX());
    EXPECT_FLOAT_EQ(-1.0f, part.DepthSign);
}

TEST_F(SpriteAnimationPlayerTest, ADuplicateNameStopsTheStartUpWithTheArgumentError)
{
    LogCapture log;
    // Both entries enter the list, and the second fails when the index is built. That comes before
    // the default is applied, so the current entry stays null. The error is read from the log and
    // does not reach the test as an exception.
    Ref<SpriteAnimationPlayer> player = MakePlayer({{"idle", 4, true}, {"idle", 2}});
    EXPECT_TRUE(log.Contains("ArgumentException"));
    EXPECT_EQ(nullptr, player->CurrentEntry().Get()) << "nothing is shown";
}
TEST_F(SpriteAnimationPlayerTest, AStoredPlayerTakesItsStoredEntriesByNameWhenItWakesTheFirstTheDefault)
{
    LogCapture log;
    // The callback fills the stored list before the awake message, as loading a prefab would leave
    // it. The entry specs are empty, so what the player ends up with comes from these records.
    Ref<SpriteAnimationPlayer> player = MakePlayer({}, [this](Ref<SpriteAnimationPlayer> stored) {
        stored->m_StoredEntries = ScriptRuntime::New<SpriteAnimationPlayer::EntryList>();
        for (const char* name : {"Idle", "WalkSide"})
        {
            Ref<SpriteAnimationEntry> entry = ScriptRuntime::New<SpriteAnimationEntry>();
            // Sets StoredName and leaves Name alone, so finding "Idle" and "WalkSide" later proves
            // that Awake copied the names before indexing them.
            entry->StoredName = System::String::New(name);
            entry->Asset = MakeAsset(name, {{1, "body"}}, 4);
            entry->Loop = true;
            stored->m_StoredEntries->Add(entry);
        }
        // A third, null record: the list has three items and the player must end up with two
        // entries.
        stored->m_StoredEntries->Add(nullptr);
    });
    EXPECT_EQ("Idle", player->DefaultName());
    EXPECT_EQ("Idle", Current(player));
    EXPECT_EQ(2u, player->Entries().size()) << "an empty record is skipped";
    player->Play("WalkSide");
    EXPECT_EQ("WalkSide", Current(player));
    player->Play("Idle");
    EXPECT_EQ("Idle", Current(player));
    // Play logs an error for a name missing from the index, so a count of zero confirms that both
    // lookups succeeded.
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
}
} // namespace
