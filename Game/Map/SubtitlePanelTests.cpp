// The subtitle panel on the engine's clock: a track's lines in turn with the label empty
// between them, an end second that still shows its line, a play of no track that only
// empties the label, a track played by name from the resources, and the label's layout
// following the screen's orientation (a fake of the screen's answer) until the lines end.

#include "Game/Map/SubtitlePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Map/SubtitleTrack.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::SubtitleLine;
using Game::Map::SubtitlePanel;
using ScriptRuntime::Ref;

class SubtitlePanelTest : public Game::Map::MapSceneTest
{
protected:
    // A quarter of a second, so that the frames fall exactly on the lines' seconds.
    static constexpr double kFrame = 0.25;
    static constexpr int32_t kPortrait = 1;
    static constexpr int32_t kLandscapeLeft = 3;
    static constexpr int32_t kFaceUp = 5;

    void SetUp() override
    {
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Host.AddTable("EN", "Common", "<texts><entry key='sub_one'>First line</entry><entry key='sub_two'>Second line</entry></texts>");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::GetScreenOrientation()", [this] { return orientation; });
        Ref<NuvroEngine::GameObject> object = Make("Subtitles");
        m_Label = Make("Label", object)->AddComponent<RichText::RecordingRichText>();
        m_Label->transform()->set_localPosition({1.0f, 2.0f, 3.0f});
        m_Panel = object->AddComponent<SubtitlePanel>();
        m_Panel->Label = m_Label;
    }
    void TearDown() override
    {
        m_Panel = nullptr;
        m_Label = nullptr;
        MapSceneTest::TearDown();
        m_Fakes.reset();
    }
    // The lines [0, 2] and [3, 5] seconds.
    static Ref<SubtitlePanel::LineList> TwoLines()
    {
        Ref<SubtitlePanel::LineList> lines = ScriptRuntime::New<SubtitlePanel::LineList>();
        for (const auto& [key, start, end] : {std::tuple{"sub_one", 0.0f, 2.0f}, std::tuple{"sub_two", 3.0f, 5.0f}})
        {
            Ref<SubtitleLine> line = ScriptRuntime::New<SubtitleLine>();
            line->textKey = System::String::New(key);
            line->startTime = start;
            line->endTime = end;
            lines->Add(line);
        }
        return lines;
    }
    std::string Shown() const { return System::String::Utf8Of(m_Label->text()); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(kFrame);
    }

    int32_t orientation = kPortrait;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<RichText::RecordingRichText> m_Label;
    Ref<SubtitlePanel> m_Panel;
};

// The lines count from the end of the first frame after the play: a frame on a line's end
// still shows it, the one after empties the label until the next line starts; a frame
// after the last has ended the layout no longer follows a turn, and the label stays empty.
TEST_F(SubtitlePanelTest, TheLinesShowInTurnInclusiveOfTheirEndsThenTheLabelEmptiesAndTheLayoutStops)
{
    m_Label->set_text(System::String::New("before"));
    m_Panel->Play(TwoLines());
    EXPECT_EQ("", Shown()) << "the play empties the label";
    struct Row
    {
        int frame;  // frames since the play; the lines' clock is (frame - 1) quarters
        const char* shown;
    };
    const Row rows[] = {{1, "First line"}, {8, "First line"}, {9, "First line"}, {10, ""}, {12, ""}, {13, "Second line"}, {21, "Second line"}, {22, ""}};
    int at = 0;
    for (const Row& row : rows)
    {
        Frames(row.frame - at);
        at = row.frame;
        EXPECT_EQ(row.shown, Shown()) << "frame " << row.frame;
    }
    EXPECT_FLOAT_EQ(7.0f, m_Label->fontSize()) << "the portrait layout of the start";
    Frames(1);
    EXPECT_EQ(nullptr, m_Panel->LayoutRoutine.Get()) << "the walk ends at the end of the frame after";
    orientation = kLandscapeLeft;
    Frames(3);
    EXPECT_FLOAT_EQ(7.0f, m_Label->fontSize()) << "no turn followed after the last line";
    EXPECT_EQ("", Shown());
}

// A turn during the lines takes the other layout in the next frame, y only of the
// label's place changed; a face-up screen keeps the layout it has.
TEST_F(SubtitlePanelTest, ATurnDuringTheLinesTakesTheOtherLayoutInTheNextFrame)
{
    struct Layout
    {
        float fontSize, y;
    };
    const auto layout = [this] { return Layout{m_Label->fontSize(), m_Label->transform()->localPosition().y}; };
    m_Panel->Play(TwoLines());
    Frames(1);
    EXPECT_EQ(kPortrait, m_Panel->LastOrientation);
    EXPECT_FLOAT_EQ(7.0f, layout().fontSize);
    EXPECT_FLOAT_EQ(7.0f, m_Label->fontSizeMax());
    EXPECT_FLOAT_EQ(-6.5f, layout().y);
    orientation = kLandscapeLeft;
    Frames(1);
    EXPECT_EQ(kLandscapeLeft, m_Panel->LastOrientation);
    EXPECT_FLOAT_EQ(8.0f, layout().fontSize);
    EXPECT_FLOAT_EQ(8.0f, m_Label->fontSizeMax());
    EXPECT_FLOAT_EQ(-8.0f, layout().y);
    EXPECT_FLOAT_EQ(1.0f, m_Label->transform()->localPosition().x);
    EXPECT_FLOAT_EQ(3.0f, m_Label->transform()->localPosition().z);
    orientation = kFaceUp;
    Frames(2);
    EXPECT_EQ(kLandscapeLeft, m_Panel->LastOrientation);
    EXPECT_FLOAT_EQ(8.0f, layout().fontSize);
}

// A play of no track (no lines, or a name the resources lack) only empties the label: the
// lines played before go on; a track of the resources plays by its name.
TEST_F(SubtitlePanelTest, APlayOfNoTrackOnlyEmptiesTheLabelAndATrackPlaysByName)
{
    m_Panel->Play(TwoLines());
    Frames(1);
    ASSERT_EQ("First line", Shown());
    const Ref<SubtitlePanel::LineList> first = m_Panel->playing;
    m_Panel->Play(Ref<SubtitlePanel::LineList>());
    EXPECT_EQ("", Shown());
    Frames(1);
    EXPECT_EQ("First line", Shown()) << "the earlier lines run on";
    m_Panel->Play(System::String::New("Missing"));
    EXPECT_EQ("", Shown());
    Frames(1);
    EXPECT_EQ("First line", Shown());
    EXPECT_EQ(first.Get(), m_Panel->playing.Get());

    Ref<Game::Map::SubtitleTrack> track = NuvroEngine::ScriptableObject::CreateInstance<Game::Map::SubtitleTrack>();
    track->lines = TwoLines();
    (*track->lines)[0]->textKey = System::String::New("sub_two");
    Game::Core::TestResourceTable::AddObject(std::string(SubtitlePanel::kTrackFolder) + "Intro", track);
    m_Panel->Play(System::String::New("Intro"));
    EXPECT_EQ(track->lines.Get(), m_Panel->playing.Get());
    Frames(1);
    EXPECT_EQ("Second line", Shown()) << "the named track's first line";
}
} // namespace
