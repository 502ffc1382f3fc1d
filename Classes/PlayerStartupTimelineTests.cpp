// The default bundle's start-up and opening as the player runs them, driven by an input
// timeline on the player's clock. The start-up scene plays its two intro videos
// from the streaming assets to their ends, holds each logo and the notice, and loads the
// first scene, the district map, under the title, which keeps the map's introduction back
// while it shows; taps skip the videos and cut the logos' holds short, so the title comes
// sooner. A new player's tap on the title's Play button loads the opening; a returning
// player's (a saved game holding the opening's unlocks) hands the map over. The opening
// plays its first video while the battle scene loads behind it held back, a tap shows the
// skip prompt (whose graphic fades), and once the video has ended the battle scene wakes
// with the opening's set-up (whose teams the content leaves empty). On the fixed step the
// whole chain runs on: the battle to its end, the avatar choice and the map.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/PlayerCaptureTestFixture.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Collection/AvatarPicker.h"
#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "Game/Map/GameContext.h"
#include "Game/Story/Sequences/IntroVideo.h"
#include "Game/Story/Sequences/OpeningSequence.h"
#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Memory/NuvroDefaultAllocator.h"

namespace
{
using Game::Story::IntroVideo;
using Game::Story::OpeningSequence;

// A tap's point in the timeline's points (the default device's screen, 375 x 812 points
// from the top left): one beside the title's buttons and one on its Play button.
struct StartupTapPoint
{
    int x;
    int y;
};
constexpr StartupTapPoint kBesideButtons{100, 200};
constexpr StartupTapPoint kOnPlay{187, 456};
// The avatar choice's fourth option (its rows run down from the top) and its confirm
// button at the bottom left.
constexpr StartupTapPoint kOnFourthAvatar{187, 450};
constexpr StartupTapPoint kOnConfirmAvatar{93, 762};

struct StartupTap
{
    double time;
    StartupTapPoint point;
};

// Taps at one point from the first time up to (not including) the last, a step apart.
std::vector<StartupTap> TapsEvery(double step, double from, double to, StartupTapPoint point)
{
    std::vector<StartupTap> taps;
    for (double at = from; at < to; at += step)
        taps.push_back({at, point});
    return taps;
}

// A returning player's save in the home's save folder, written by the game's own encoder:
// a player record holding the unlocks (the rest as a new record has it) under the key
// the player data reads it from. False when it could not be written.
bool WriteSeededSave(const std::string& home, const std::vector<std::string>& unlocks)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(home) / "Documents" / Game::Figures::SaveSystem::kSaveFolderName;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return false;
    ScriptRuntime::InitializeDomain("seeded save");
    std::vector<uint8_t> bytes;
    {
        ScriptRuntime::Ref<Game::Figures::PlayerSaveRecord> record = ScriptRuntime::New<Game::Figures::PlayerSaveRecord>();
        for (const std::string& unlock : unlocks)
            record->UnlockedKeys->Add(System::String::New(unlock));
        std::string failure;
        const std::vector<uint8_t> recordBytes = Game::Figures::EncodeSaveObject(record.Get(), &failure);
        ScriptRuntime::Ref<Game::Core::SaveData> data = ScriptRuntime::New<Game::Core::SaveData>();
        data->SetObject(System::String::New(Game::Figures::SaveSystem::kPlayerRecordKey), System::String::New(ScriptRuntime::EncodeBase64(recordBytes)));
        if (!recordBytes.empty())
            bytes = Game::Figures::EncodeSaveObject(data.Get(), &failure);
    }
    ScriptRuntime::Shutdown();
    if (bytes.empty())
        return false;
    std::ofstream file(folder / Game::Figures::SaveSystem::kMainFileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// The scripts' log only: the frames run on the null device.
class PlayerStartupTimelineTest : public PlayerCaptureTest
{
protected:
    void SetUp() override {}

    // Runs the bundle from the start scene for the frames with a tap (down, up 0.05 s
    // later) at each time, with a home of its own: nothing saved by an earlier run but
    // the unlocks given, seeded as a returning player's save. A scene without videos runs
    // on the fixed step, where its taps land in the same frames however slowly the build
    // loads it.
    Run RunFrom(const std::string& scene, const std::vector<StartupTap>& taps, int frames, bool onSystemClock = true,
                const std::vector<std::string>& unlocks = {})
    {
        m_Folder = TestEnvironment::MakeTempFolder("startup-timeline");
        if (!unlocks.empty())
        {
            EXPECT_TRUE(WriteSeededSave(m_Folder + "/home", unlocks)) << "the returning player's save";
        }
        const std::string timeline = m_Folder + "/timeline.json";
        {
            std::ofstream file(timeline);
            file << "{\"events\": [\n";
            for (size_t i = 0; i < taps.size(); ++i)
            {
                file << "  {\"time\": " << taps[i].time << ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": " << taps[i].point.x
                     << ", \"y\": " << taps[i].point.y << "},\n";
                file << "  {\"time\": " << taps[i].time + 0.05 << ", \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}"
                     << (i + 1 < taps.size() ? "," : "") << "\n";
            }
            file << "]}\n";
        }
        // On the system clock unless asked: the videos open and decode on worker threads in real time,
        // which a virtual clock would outrun.
        return RunPlayer({"--input", timeline, "--frames", std::to_string(frames), "-nographics", "-stackTraceLogType", "None", "--", "start-scene=" + scene},
                         !onSystemClock);
    }
};

// The lines appear in this order, each once at least.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t from = 0;
    for (const std::string& line : lines)
    {
        const size_t at = output.find(line, from);
        ASSERT_NE(at, std::string::npos) << "\"" << line << "\" after the lines before it\n" << output;
        from = at + line.size();
    }
}

void ExpectNoFailure(const std::string& output)
{
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    EXPECT_EQ(output.find("Unable to read movie"), std::string::npos) << output;
}

// No error or warning of the scripts up to the line (to the end without one): the player
// follows each with the line of the log call it came from. Messages that start with one of
// the texts let through are not counted.
void ExpectNoScriptErrorBefore(const std::string& output, const std::string& line = std::string(), const std::vector<std::string>& letThrough = {})
{
    const std::string before = line.empty() ? output : output.substr(0, output.find(line));
    std::istringstream lines(before);
    std::string message;
    for (std::string each; std::getline(lines, each);)
    {
        if (each.find_first_not_of(' ') == std::string::npos)
            continue;
        if (each.rfind("(Filename: ", 0) != 0)
        {
            message = each;
            continue;
        }
        bool allowed = false;
        for (const std::string& text : letThrough)
            allowed = allowed || message.rfind(text, 0) == 0;
        if (!allowed)
            ADD_FAILURE() << message << "\n" << before;
    }
}

TEST_F(PlayerStartupTimelineTest, TheStartUpPlaysItsVideosLogosAndNoticeThenTheTitleOverTheMapAndTapsBringTheTitleSooner)
{
    // A tap every quarter second beside the title's buttons skips each video once it
    // plays and cuts each logo's hold short, however long the videos take to open; the
    // notice's 2 s stay. The title then stays up: the taps miss its buttons.
    const struct
    {
        const char* name;
        std::vector<StartupTap> taps;
    } cases[] = {
        {"untouched", {}},
        {"tapped every quarter second", TapsEvery(0.25, 0.5, 9.0, kBesideButtons)},
    };
    double titleTimes[2] = {};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const Run run = RunFrom(IntroVideo::kStartupSceneName, cases[i].taps, 900);
        ASSERT_EQ(run.status, 0) << run.output;
        ExpectNoFailure(run.output);
        ExpectNoScriptErrorBefore(run.output);
        ExpectInOrder(run.output, {"Loading the start scene 'Startup'", IntroVideo::kSuffixLogText,
                                   std::string(Game::FrontEnd::TitleTransitionManager::kGameUiLog) + "false",
                                   Game::FrontEnd::TitleTransitionManager::kFirstRunLog});
        EXPECT_EQ(run.output.find(IntroVideo::kLastSceneLogText), std::string::npos) << "nothing saved: the first scene";
        EXPECT_EQ(run.output.find(Game::Map::GameContext::kIntroLog), std::string::npos) << "the map's introduction waits while the title shows";
        EXPECT_EQ(run.output.find(OpeningSequence::kFirstVideoLogText), std::string::npos) << "nobody pressed Play";
        titleTimes[i] = TimeOfLine(run.output, Game::FrontEnd::TitleTransitionManager::kFirstRunLog);
    }
    // Untouched: a second of each video, 0.3 s after the first, two logos of 0.3 + 2.0 +
    // 0.5 + 0.3 s and the notice's 2 s come before the map's load.
    EXPECT_GE(titleTimes[0], 9.9);
    // The taps save most of both videos and of the two logos' holds.
    EXPECT_LE(titleTimes[1], titleTimes[0] - 3.0) << titleTimes[1] << " " << titleTimes[0];
}

TEST_F(PlayerStartupTimelineTest, ANewPlayersPlayOnTheTitleLoadsTheOpeningWhoseBattleSceneWakes)
{
    // Taps on the Play button's spot every half second skip the start-up's videos and
    // logos and, once the title shows, press Play; those that fall in the opening only
    // show its skip prompt. Twenty-five seconds: the start-up, the title, the loads and
    // the opening's video and battle intro.
    const Run run = RunFrom(IntroVideo::kStartupSceneName, TapsEvery(0.5, 0.5, 14.0, kOnPlay), 1500);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectNoFailure(run.output);
    // The front end's part: the start-up, the title and the loads up to the opening's video.
    ExpectNoScriptErrorBefore(run.output, OpeningSequence::kFirstVideoLogText);
    ExpectInOrder(run.output, {"Loading the start scene 'Startup'", Game::FrontEnd::TitleTransitionManager::kFirstRunLog, OpeningSequence::kFirstVideoLogText,
                               OpeningSequence::kSkipReadyLogText, Game::Battle::BattleManager::kStartedLogText});
    EXPECT_EQ(run.output.find(Game::Map::GameContext::kIntroLog), std::string::npos) << "the opening comes before the map's introduction";
    EXPECT_EQ(run.output.find(OpeningSequence::kMovieFallbackLogText), std::string::npos) << "the engine's player plays the video";
    EXPECT_EQ(run.output.find(OpeningSequence::kNoTransitionLogText), std::string::npos) << "the opening waits for the title's load to finish its transition";
}

TEST_F(PlayerStartupTimelineTest, AReturningPlayersPlayOnTheTitleHandsTheMapOverInsteadOfLoadingTheOpening)
{
    // The same taps as a new player's, with the opening's unlocks in the saved game: Play
    // turns the title over to the district map it shows, which loads no other scene.
    const Run run = RunFrom(IntroVideo::kStartupSceneName, TapsEvery(0.5, 0.5, 14.0, kOnPlay), 1500, true,
                            {OpeningSequence::kVideoSeenKey, OpeningSequence::kOpeningDoneKey});
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectNoFailure(run.output);
    ExpectNoScriptErrorBefore(run.output, std::string(Game::FrontEnd::TitleTransitionManager::kGameUiLog) + "true");
    ExpectInOrder(run.output, {"Loading the start scene 'Startup'", std::string(Game::FrontEnd::TitleTransitionManager::kGameUiLog) + "false",
                               std::string(Game::FrontEnd::TitleTransitionManager::kGameUiLog) + "true"});
    EXPECT_EQ(run.output.find(Game::FrontEnd::TitleTransitionManager::kFirstRunLog), std::string::npos) << "the saved game has had its opening";
    EXPECT_EQ(run.output.find("OpeningSequence:"), std::string::npos) << "no opening runs\n" << run.output;
}

// On the fixed step a frame lasts about a millisecond, so a worker's job can hold its frame
// allocation for more than the four frames the job allocator allows, and it warns (in two
// messages): that is the step's pace, not the scripts'.
const std::vector<std::string> kFixedStepAllocatorWarnings = {"Internal: JobTempAlloc has allocations that are more than 4 frames old",
                                                              "To Debug, enable the define"};

// No error or warning of the scripts from the line on, the fixed step's allocator warnings
// let through.
void ExpectNoScriptErrorFrom(const std::string& output, const std::string& line)
{
    const size_t at = output.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    ExpectNoScriptErrorBefore(output.substr(at), std::string(), kFixedStepAllocatorWarnings);
}

TEST_F(PlayerStartupTimelineTest, TheWholeChainRunsFromTheStartUpThroughTheOpeningsBattleAndTheAvatarChoiceToTheMap)
{
    // On the fixed step. Taps on the Play button's spot skip the start-up's videos (each
    // 3 s after the first one began) and logos and press Play; from 14 s on they alternate
    // between the avatar choice's fourth option (beside Play) and its confirm button, which
    // in the opening only show its skip prompt and in the battle touch nothing. Side two's
    // computer knocks out side one's team, the second video plays while the avatar choice
    // loads, a confirmed avatar ends the opening's wait, and the opening starts the avatar's
    // missions, records itself as done and loads the first scene, the district map. The
    // battle, on the player's default seed, ends well within the 600 s run.
#if NUVRO_SANITIZER_HEAP
    // The checked player takes more than the test's time-out for the 36,000 frames; each
    // step of the chain runs there in the tests above and in the scenes' own tests.
    GTEST_SKIP() << "the whole chain's 36,000 frames run only in the unchecked build";
#endif
    std::vector<StartupTap> taps = TapsEvery(0.25, 0.5, 14.0, kOnPlay);
    for (double at = 14.0; at < 600.0; at += 0.5)
    {
        taps.push_back({at, kOnFourthAvatar});
        taps.push_back({at + 0.25, kOnConfirmAvatar});
    }
    const Run run = RunFrom(IntroVideo::kStartupSceneName, taps, 36000, false);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectNoFailure(run.output);
    const std::string selected = "8" + std::string(Game::Collection::AvatarPicker::kSelectedLogText);
    ExpectInOrder(run.output, {"Loading the start scene 'Startup'", IntroVideo::kSuffixLogText, Game::FrontEnd::TitleTransitionManager::kFirstRunLog,
                               OpeningSequence::kFirstVideoLogText, Game::Battle::BattleManager::kStartedLogText, "Battle ended: ", selected,
                               OpeningSequence::kMissionsLogText, Game::Map::GameContext::kIntroLog});
    // The front end's part and what follows the battle: the battle's own sounds are its
    // scene's to bring.
    ExpectNoScriptErrorBefore(run.output, OpeningSequence::kFirstVideoLogText, kFixedStepAllocatorWarnings);
    ExpectNoScriptErrorFrom(run.output, "Battle ended: ");
    EXPECT_EQ(run.output.find(OpeningSequence::kMovieFallbackLogText), std::string::npos) << "the engine's player plays the videos";
    const size_t missions = run.output.find(OpeningSequence::kMissionsLogText);
    EXPECT_EQ(run.output.find(OpeningSequence::kMissionsLogText, missions + 1), std::string::npos) << "the opening ends once, whatever the later taps";
}

TEST_F(PlayerStartupTimelineTest, TheOpeningPlaysItsFirstVideoWithTheSkipPromptThenWakesTheBattleSceneWithItsSetUp)
{
    // Ten seconds: the video, the battle scene's load and its intro up to the fight's start.
    const Run run = RunFrom(Game::FrontEnd::TitleTransitionManager::kOpeningSceneName, {{0.5, kBesideButtons}}, 300);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectNoFailure(run.output);
    ExpectInOrder(run.output, {"Loading the start scene 'Opening'", OpeningSequence::kNoTransitionLogText, OpeningSequence::kFirstVideoLogText,
                               OpeningSequence::kSkipReadyLogText, Game::Battle::BattleManager::kStartedLogText});
    EXPECT_EQ(run.output.find(OpeningSequence::kPromptErrorText), std::string::npos) << "the tap's prompt fades its graphic";
    EXPECT_EQ(run.output.find(OpeningSequence::kMovieFallbackLogText), std::string::npos) << "the engine's player plays the video";
    // The battle scene activates once the first video (1 s, from 0.25 s) has ended, and its
    // fight starts when the intro hands over, 6 s later.
    EXPECT_GE(TimeOfLine(run.output, Game::Battle::BattleManager::kStartedLogText), 7.2);
}
TEST_F(PlayerStartupTimelineTest, TheAvatarChoiceOpensItsOptionsAfterItsIntroAndATapAndConfirmChooseTheAvatar)
{
    // A tap before the intro's marker (0.9 s) finds the options locked; the one at 1.5 s
    // opens the fourth character's panel, whose confirm unlocks after its 0.5 s opening.
    const Run run = RunFrom("AvatarChoice", {{0.3, kOnFourthAvatar}, {1.5, kOnFourthAvatar}, {2.5, kOnConfirmAvatar}}, 200, false);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectNoFailure(run.output);
    ExpectNoScriptErrorBefore(run.output);
    const std::string selected = "8" + std::string(Game::Collection::AvatarPicker::kSelectedLogText);
    ExpectInOrder(run.output, {"Loading the start scene 'AvatarChoice'", selected});
    EXPECT_GE(TimeOfLine(run.output, selected), 1.0) << "the early tap selected nothing";
    EXPECT_EQ(run.output.find(selected, run.output.find(selected) + 1), std::string::npos) << "one selection";
}
} // namespace
