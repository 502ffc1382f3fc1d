/*
 * Checks the order of the playable walk and the release built on it by letting playables and hooks
 * append to one string. Lower-case letters come from pre-visits and kit releases; an upper-case
 * letter followed by a number is a post-visit and its port index. The release test uses real
 * channel groups from a manager, to tell an owned group from a borrowed one.
 */
#include "Modules/Audio/AudioPlayableOutput.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "Modules/Audio/AudioTestFixture.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"

namespace
{
// Shared by the hooks, which are plain function pointers and carry no state; SetUp clears it
// before each test.
std::string s_Visits;

class NamedAudioPlayable : public AudioPlayable
{
public:
    explicit NamedAudioPlayable(char name) : m_Name(name) {}
    void ReleaseKitResources(FMOD::System*) override { s_Visits += m_Name; }
    char m_Name;
};

// The cast holds because the playables in these graphs are all NamedAudioPlayable.
void NotePre(AudioPlayable& playable, AudioPlayableTraversalFrame&)
{
    s_Visits += static_cast<NamedAudioPlayable&>(playable).m_Name;
}

void NotePost(AudioPlayable& playable, AudioPlayableTraversalFrame& frame)
{
    s_Visits += static_cast<char>(std::toupper(static_cast<NamedAudioPlayable&>(playable).m_Name));
    s_Visits += std::to_string(frame.portIndex);
}

// Links both ways, since the walk follows inputs downwards but looks through an input's outputs to
// find the port. Repeated calls on one consumer add further inputs.
void Connect(Playable& consumer, Playable& input)
{
    consumer.SetInput(&input, -1, 0);
    input.SetOutput(&consumer, 0);
}

class AudioPlayableTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        s_Visits.clear();
    }
    void TearDown() override
    {
        // The playables go before the base fixture and the graph manager are torn down.
        a.reset();
        b.reset();
        c.reset();
        AudioTest::TearDown();
        DestroyPlayableGraphManager();
    }
    std::unique_ptr<NamedAudioPlayable> a = std::make_unique<NamedAudioPlayable>('a');
    std::unique_ptr<NamedAudioPlayable> b = std::make_unique<NamedAudioPlayable>('b');
    std::unique_ptr<NamedAudioPlayable> c = std::make_unique<NamedAudioPlayable>('c');
};

TEST_F(AudioPlayableTest, DepthFirstOverAudioPlayables)
{
    Connect(*a, *b);
    Connect(*a, *c);
    AudioPlayableTraversalHooks hooks;
    hooks.preVisit = &NotePre;
    hooks.postVisit = &NotePost;
    AudioPlayableTraversalFrame frame;
    frame.playable = a.get();
    AudioPlayableTraverse(hooks, frame);
    // Enters a, then enters and leaves b, then c, and leaves a last. Each port is -1, because b
    // and c have one output and the root frame starts at -1.
    EXPECT_EQ("abB-1cC-1A-1", s_Visits);

    // A pass-through playable visits only the input at the frame's port.
    s_Visits.clear();
    a->SetFlag(kPlayablePassthrough, true);
    AudioPlayableTraverse(hooks, frame);
    EXPECT_EQ("aA-1", s_Visits) << "port -1 visits no input";
    s_Visits.clear();
    frame.portIndex = 1;
    AudioPlayableTraverse(hooks, frame);
    // Port 1 selects c and skips b. The 1 stays with a; c has a single output, so its own frame is
    // back at -1.
    EXPECT_EQ("acC-1A1", s_Visits);
}

TEST_F(AudioPlayableTest, ReleasingGraphResources)
{
    AudioManager& manager = CreateManager(true);
    AudioPlayableOutput output(nullptr, "out");
    output.ReleaseGraphResources();
    EXPECT_FALSE(output.NeedsReconnection()) << "no source playable: nothing is walked";
    EXPECT_TRUE(s_Visits.empty());

    FMOD::ChannelGroup* group = nullptr;
    manager.GetFMODSystem()->createChannelGroup("playable", &group);
    a->m_ChannelGroup = group;
    a->m_OwnsChannelGroup = 1;
    a->m_ChannelGroupFlag2 = 1;
    // This group belongs to the manager, and b holds it without the ownership flag.
    FMOD::ChannelGroup* shared = manager.GetChannelGroup_FX_UseVolume();
    b->m_ChannelGroup = shared;
    Connect(*a, *b);
    ReleaseAudioPlayableResources(a.get());
    // The kit release runs as the pre-visit hook, so the consumer comes before its input.
    EXPECT_EQ("ab", s_Visits);
    EXPECT_EQ(nullptr, a->m_ChannelGroup);
    EXPECT_EQ(0, a->m_OwnsChannelGroup);
    EXPECT_EQ(0, a->m_ChannelGroupFlag2);
    EXPECT_EQ(nullptr, b->m_ChannelGroup) << "a group it does not own is only forgotten";
    int groups = 0;
    manager.GetMasterChannelGroup()->getNumGroups(&groups);
    EXPECT_EQ(2, groups) << "the owned group was released";
    float volume = 0;
    // The borrowed group must still answer after the walk.
    EXPECT_EQ(FMOD::OK, shared->getVolume(&volume));

    // Even a null target asks for a reconnect.
    output.SetTarget(nullptr);
    EXPECT_TRUE(output.NeedsReconnection());
}
} // namespace
