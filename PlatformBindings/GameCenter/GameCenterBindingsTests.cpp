/*
 * Runs the registered Game Center script calls against a GameKit feed that the tests control, and
 * checks what comes back through the completion queue. A test looks a call up by its full name,
 * invokes it, feeds in the framework's answer and then steps the queue by hand. Some tests read
 * completions as text from the recording invoker that the fixture installs; others replace it with
 * the real script invoker and listen in script callbacks. Queue, bridge, feed and user image are
 * shared by the whole process, so the fixture resets them around each test.
 */
#include "PlatformBindings/GameCenter/GameCenterBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlatformBindings/GameCenter/GameCenterScriptInvoker.h"
#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GameKitAchievements.h"
#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitLeaderboards.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"
#include "PlatformDependent/iPhonePlayer/GameCenterAchievements.h"
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/GameCenterViews.h"

namespace
{
using ScriptObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;
using ScriptRuntime::Ref;

// The list is a function-local static so that the recording invoker, a lambda without captures,
// can reach it. It outlives a single test, which is why SetUp clears it.
std::vector<std::string>& Delivered()
{
    static std::vector<std::string> calls;
    return calls;
}

class GameCenterBindingsTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        // Tests here create textures, so the Texture2D class is registered in addition to the base
        // fixture's classes.
        RegisterTexture2DClass();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        GameKitFeed::Reset();
        GameCenterBridge::ResetForTests();
        GetGameCenterCallbackQueue().Clear();
        Delivered().clear();
        // Writes a completion as its method name with the arguments in parentheses. An index
        // listed in nullArguments is written as null whatever its text holds: arguments "1" and ""
        // with index 1 listed read "(1, null)".
        GetGameCenterCallbackQueue().SetInvoker([](const GameCenterCompletion& call) {
            std::string text = call.method;
            for (size_t i = 0; i < call.arguments.size(); ++i)
            {
                const bool isNull = std::find(call.nullArguments.begin(), call.nullArguments.end(), i) != call.nullArguments.end();
                text += (i == 0 ? "(" : ", ") + (isNull ? std::string("null") : call.arguments[i]);
            }
            Delivered().push_back(text + ")");
        });
        // Just the call tables are registered, so the recording invoker above stays in place until
        // a test installs the real one.
        RegisterGameCenterInternalCalls();
    }
    void TearDown() override
    {
        // The invoker is detached first, so nothing is delivered to it while the shared state is
        // taken down. Clearing the queue also drops the callback handles its completions hold, and
        // that has to happen before the base fixture's teardown at the end.
        GetGameCenterCallbackQueue().SetInvoker(nullptr);
        GetGameCenterCallbackQueue().Clear();
        GameCenterBridge::ResetForTests();
        GameCenterBridge::ResetAchievementsForTests();
        GameKitFeed::Reset();
        NuvroEngine::SocialPlatforms::GameCenter::GameCenterStatics::Reset();
        GameCenterBridge::ResetViewsForTests();
        SetGameCenterUserImage(nullptr);
        ScriptHostTest::TearDown();
    }
};

// Null is written as "(null)", so an expectation of "" proves that a real, empty script string
// came back.
std::string TextOf(const ScriptObjectRef& text)
{
    return text.Get() != nullptr ? static_cast<System::String*>(text.Get())->ToUtf8() : "(null)";
}

// Joins two string literals at compile time, so the name must itself be a literal.
#define GAME_CENTER_CALL(name) "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name

TEST_F(GameCenterBindingsTest, WithoutGameCenterSignInIsRefusedAtOnceAndThePlayerReadsEmpty)
{
    auto* authenticate = ScriptRuntime::FindInternalCall<void()>(GAME_CENTER_CALL("Authenticate"));
    auto* authenticated = ScriptRuntime::FindInternalCall<bool()>(GAME_CENTER_CALL("GetAuthenticated"));
    auto* userName = ScriptRuntime::FindInternalCall<ScriptObjectRef()>(GAME_CENTER_CALL("Internal_UserName"));
    auto* userID = ScriptRuntime::FindInternalCall<ScriptObjectRef()>(GAME_CENTER_CALL("Internal_UserID"));
    auto* underage = ScriptRuntime::FindInternalCall<bool()>(GAME_CENTER_CALL("GetIsUnderage"));
    ASSERT_NE(nullptr, authenticate);
    ASSERT_NE(nullptr, authenticated);
    ASSERT_NE(nullptr, userName);
    ASSERT_NE(nullptr, userID);
    ASSERT_NE(nullptr, underage);

    // The feed is still as Reset left it, without the framework, so the refusal reaches the
    // invoker during this very call and no queue step is needed.
    authenticate();
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper(0, GameCenter is not supported)"}, Delivered());
    EXPECT_EQ(0u, GetGameCenterCallbackQueue().GetCount()) << "nothing waits for a frame";
    EXPECT_FALSE(authenticated());
    EXPECT_EQ("", TextOf(userName()));
    EXPECT_EQ("", TextOf(userID()));
    EXPECT_FALSE(underage());
}

// With the framework present, the framework's answer from its own thread waits in the
// queue for the frame step; a player already signed in is answered at once.
TEST_F(GameCenterBindingsTest, TheFrameworksAnswerWaitsForTheFrameAndASignedInPlayerIsAnsweredAtOnce)
{
    auto* authenticate = ScriptRuntime::FindInternalCall<void()>(GAME_CENTER_CALL("Authenticate"));
    auto* authenticated = ScriptRuntime::FindInternalCall<bool()>(GAME_CENTER_CALL("GetAuthenticated"));
    ASSERT_NE(nullptr, authenticate);
    ASSERT_NE(nullptr, authenticated);
    GameKitFeed::SetPresent(true);

    authenticate();
    EXPECT_TRUE(Delivered().empty());
    // A refused sign-in turns into answer 0 with the error's text as the second argument.
    ASSERT_TRUE(GameKitFeed::SignIn(false, false, "The user cancelled"));
    EXPECT_TRUE(Delivered().empty()) << "queued, not delivered on the framework's thread";
    ASSERT_EQ(1u, GetGameCenterCallbackQueue().GetCount());
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper(0, The user cancelled)"}, Delivered());
    EXPECT_FALSE(authenticated());

    ASSERT_TRUE(GameKitFeed::SignIn(true, false, nullptr));
    // The photo has a size but no PNG bytes. That is enough here, because the recording invoker
    // writes down the arguments and never makes a texture.
    const GKPhoto photo{57.9, 57.9, {}};
    ASSERT_TRUE(GameKitFeed::CompletePhoto(&photo, nullptr));
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_TRUE(authenticated());
    // Drops the answer to the first sign-in, so the next expectation sees just what the second
    // call delivers.
    Delivered().clear();
    authenticate();
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper(1, null)"}, Delivered());
}

// Filled by the script callbacks below, whereas Delivered() is filled by the recording invoker.
// SetUp does not clear this list, so each test that uses it clears it first.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// The percentage is cut to an int to keep the text short: 40.0 is written as "40".
void HearAchievements(ScriptRuntime::Ref<NuvroEngine::SocialPlatforms::RefArray<NuvroEngine::SocialPlatforms::Achievement>> achievements)
{
    std::string text = "achievements";
    for (const auto& achievement : *achievements)
        text += " " + achievement->id()->ToUtf8() + " " + std::to_string(int(achievement->percentCompleted()));
    Heard().push_back(text);
}

void HearBool(bool value)
{
    Heard().push_back(value ? "true" : "false");
}

// The invoker hands the queued answers to the script class's methods, with the callback
// object held from the request until its answer has run.
TEST_F(GameCenterBindingsTest, AchievementAnswersReachTheScriptCallbacksThroughTheQueue)
{
    using namespace NuvroEngine::SocialPlatforms;
    // The invoker looks GameCenterPlatform up in this assembly and drops the whole completion when
    // it finds no such class, so without this line no callback would be heard.
    MakeOpenManager({"NuvroEngine.GameCenterModule.dll"});
    // Takes the place of the fixture's recording invoker; from here on, results show up in Heard()
    // and no longer in Delivered().
    InstallGameCenterScriptInvoker();
    Heard().clear();
    auto* load = ScriptRuntime::FindInternalCall<void(ScriptRuntime::Object*)>(GAME_CENTER_CALL("InternalLoadAchievements"));
    auto* report = ScriptRuntime::FindInternalCall<void(System::String*, double, ScriptRuntime::Object*)>(GAME_CENTER_CALL("InternalReportProgress"));
    auto* banner = ScriptRuntime::FindInternalCall<void(bool)>(GAME_CENTER_CALL("ShowDefaultAchievementBanner"));
    ASSERT_NE(nullptr, load);
    ASSERT_NE(nullptr, report);
    ASSERT_NE(nullptr, banner);

    load(AchievementsCallback::Of(&HearAchievements).Get());
    // The temporary reference to the callback ended with the statement above, so the held handle
    // is what keeps the object alive now. A full collection at this point would expose a missing
    // hold as a lost callback.
    Scripting::CollectGarbage(Scripting::GetMaxGCGeneration());
    GKAchievement first("first.win");
    first.setPercentComplete(40.0);
    const std::vector<GKAchievement> loaded = {first};
    {
        LogCapture quiet;
        ASSERT_TRUE(GameKitFeed::CompleteAchievementLoad(&loaded, nullptr));
    }
    EXPECT_TRUE(Heard().empty());
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ(std::vector<std::string>{"achievements first.win 40"}, Heard());

    banner(true);
    EXPECT_TRUE(GameCenterBridge::GetShowDefaultAchievementBanner());
    report(System::String::New("first.win").Get(), 40.0, BoolCallback::Of(&HearBool).Get());
    // Two reports for the same achievement are now open, but the framework completes one of them
    // below. Two queue steps still bring two answers, false and then true, so neither callback is
    // left waiting.
    report(System::String::New("first.win").Get(), 60.0, BoolCallback::Of(&HearBool).Get());
    Scripting::CollectGarbage(Scripting::GetMaxGCGeneration());
    // Neither a result nor an error is passed, which counts as a successful report and gives the
    // answer true.
    ASSERT_TRUE(GameKitFeed::CompleteAchievementReport(nullptr, nullptr));
    GetGameCenterCallbackQueue().ExecuteNext();
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ((std::vector<std::string>{"achievements first.win 40", "false", "true"}), Heard());
    EXPECT_EQ(0u, GetGameCenterCallbackQueue().GetCount());
}

// A script leaderboard's load through the real calls: the scores, the local player's
// score, the range and the title reach the leaderboard before its answer, in one frame.
TEST_F(GameCenterBindingsTest, ALeaderboardLoadFillsTheScriptLeaderboardBeforeItsAnswer)
{
    using namespace NuvroEngine::SocialPlatforms;
    using namespace NuvroEngine::SocialPlatforms::GameCenter;
    MakeOpenManager({"NuvroEngine.GameCenterModule.dll"});
    InstallGameCenterScriptInvoker();
    Heard().clear();

    Ref<Leaderboard> board = ScriptRuntime::New<Leaderboard>();
    Ref<GcLeaderboard> native = ScriptRuntime::New<GcLeaderboard>(board);
    native->StartLoad(System::String::New("weekly"), 1, 10, nullptr, PlayerScope::Global, TimeScope::AllTime, BoolCallback::Of(&HearBool));
    EXPECT_TRUE(native->Loading());
    // The shared pointer keeps the framework's leaderboard alive, so the test can still set its
    // details below.
    std::shared_ptr<GKLeaderboard> asked = GameKitFeed::OldestScoreLoad();
    ASSERT_NE(nullptr, asked);
    EXPECT_EQ("weekly", asked->identifier());

    GKScore best("weekly");
    // The value is 4294967301, too large for 32 bits. It travels as two halves, 5 in the low one
    // and 1 in the high one, so a lost or swapped half would change the value read back below.
    best.value = (int64_t(1) << 32) + 5;
    best.rank = 1;
    best.playerID = "G:1";
    // The title, the range of 40 and the player's own score belong to the leaderboard, not to the
    // score list, and so are set apart from it.
    asked->SetLoadedDetails(std::string("Weekly best"), 40, best);
    const std::vector<GKScore> scores = {best};
    {
        LogCapture quiet;
        ASSERT_TRUE(GameKitFeed::CompleteScoreLoad(&scores, nullptr));
    }
    // Loading ends as soon as the framework completes, while the scores wait for the queue step. A
    // script that polls Loading can therefore see false before the data is there.
    EXPECT_FALSE(native->Loading());
    EXPECT_TRUE(board->scores().Get() == nullptr || board->scores()->Length() == 0) << "nothing reaches the scripts on the framework's thread";
    // A single step brings the details and the answer, so the callback already finds the
    // leaderboard filled.
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ(std::vector<std::string>{"true"}, Heard());
    ASSERT_NE(nullptr, board->scores().Get());
    ASSERT_EQ(1, board->scores()->Length());
    EXPECT_EQ((int64_t(1) << 32) + 5, (*board->scores())[0]->value());
    EXPECT_EQ("G:1", (*board->scores())[0]->userID()->ToUtf8());
    ASSERT_NE(nullptr, board->localUserScore().Get());
    EXPECT_EQ(1, board->localUserScore()->rank());
    EXPECT_EQ(40u, board->maxRange());
    EXPECT_EQ("Weekly best", board->title()->ToUtf8());
    native->Dispose();
    // A second Dispose has to do no harm.
    native->Dispose();
}

// The image a player has until the photo comes: a new 76 x 76 ARGB32 texture without
// mipmaps on every call.
TEST_F(GameCenterBindingsTest, ThePlaceholderImageIsANew76By76TextureEachTime)
{
    Texture2D* first = NewGameCenterPlaceholderTexture();
    // Made while the first texture still exists, so the two pointers cannot be equal merely
    // because an address was used again.
    Texture2D* second = NewGameCenterPlaceholderTexture();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(76, first->GetDataWidth());
    EXPECT_EQ(76, first->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, first->GetTextureFormat());
    EXPECT_FALSE(first->HasMipMap());
    ::Object::DestroyPersistentAware(first);
    ::Object::DestroyPersistentAware(second);
}
// After sign-in the local player's small photo becomes the user's image, a texture of
// the photo's size in whole points, kept for every later call; before sign-in each call
// makes a new placeholder.
TEST_F(GameCenterBindingsTest, TheLocalPlayersPhotoBecomesTheUserImageWithTheSignInAnswer)
{
    MakeOpenManager({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.GameCenterModule.dll"});
    InstallGameCenterScriptInvoker();
    auto* authenticate = ScriptRuntime::FindInternalCall<void()>(GAME_CENTER_CALL("Authenticate"));
    auto* userImage = ScriptRuntime::FindInternalCall<ScriptObjectRef()>(GAME_CENTER_CALL("GetUserImage"));
    ASSERT_NE(nullptr, authenticate);
    ASSERT_NE(nullptr, userImage);
    GameKitFeed::SetPresent(true);

    userImage();
    // The texture is read through the remembered instance ID, which the call above has just set;
    // the wrapper it returned is not needed.
    Texture2D* first = GameCenterUserImage();
    userImage();
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first, GameCenterUserImage()) << "a new placeholder each time before sign-in";

    authenticate();
    ASSERT_TRUE(GameKitFeed::SignIn(true, false, nullptr));
    // A 57 x 57 PNG of a photo of 57.9 points.
    std::vector<uint8_t> pixels(57 * 57 * 4, 0x80);
    // The size is truncated, not rounded: 57.9 gives 57, which matches the PNG made below, and not
    // 58.
    GKPhoto photo{57.9, 57.9, {}};
    // Rows lie 57 * 4 = 228 bytes apart without padding, so 57 of them fill the 12996 bytes of the
    // pixel buffer exactly.
    ASSERT_TRUE(EncodeImageToPNG(ImageReference(57, 57, 57 * 4, kTexFormatRGBA32, pixels.data()), photo.png));
    ASSERT_TRUE(GameKitFeed::CompletePhoto(&photo, nullptr));
    // The invoker makes the texture and remembers it before it calls the script method, so one
    // step is enough for the checks below.
    GetGameCenterCallbackQueue().ExecuteNext();
    Texture2D* image = GameCenterUserImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(57, image->GetDataWidth());
    EXPECT_EQ(57, image->GetDataHeight());
    // Two more calls must hand out the held photo. A new placeholder would replace the remembered
    // image, and the comparison below would fail.
    userImage();
    userImage();
    EXPECT_EQ(image, GameCenterUserImage()) << "the signed-in player keeps its photo";
}

// A photo that failed with an error gives the placeholder as the user's image.
TEST_F(GameCenterBindingsTest, AFailedLocalPhotoLeavesAPlaceholderAsTheUserImage)
{
    MakeOpenManager({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.GameCenterModule.dll"});
    InstallGameCenterScriptInvoker();
    GameKitFeed::SetPresent(true);
    // The bridge is called directly, since this test is about the photo's path and not about the
    // script call.
    GameCenterBridge::Authenticate();
    ASSERT_TRUE(GameKitFeed::SignIn(true, false, nullptr));
    // No photo together with an error is the one combination that selects the placeholder.
    ASSERT_TRUE(GameKitFeed::CompletePhoto(nullptr, "no photo"));
    GetGameCenterCallbackQueue().ExecuteNext();
    Texture2D* image = GameCenterUserImage();
    ASSERT_NE(nullptr, image);
    // 76 is the placeholder's own size, so it shows where the texture came from.
    EXPECT_EQ(76, image->GetDataWidth());
    EXPECT_EQ(76, image->GetDataHeight());
}

// Writes each description as id/title/points/hidden or shown, in the order of the array, so one
// string checks both the fields and the order.
void HearDescriptions(ScriptRuntime::Ref<NuvroEngine::SocialPlatforms::RefArray<NuvroEngine::SocialPlatforms::AchievementDescription>> descriptions)
{
    std::string text = "descriptions";
    for (const auto& description : *descriptions)
        text += " " + description->id()->ToUtf8() + "/" + description->title()->ToUtf8() + "/" + std::to_string(description->points()) + "/" +
                (description->hidden() ? "hidden" : "shown");
    Heard().push_back(text);
}

// Descriptions through the real calls: the records reach the script descriptions, and
// the callback hears them after the last image.
TEST_F(GameCenterBindingsTest, AchievementDescriptionsReachTheScriptCallbackWithTheirImages)
{
    using namespace NuvroEngine::SocialPlatforms;
    MakeOpenManager({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.GameCenterModule.dll"});
    InstallGameCenterScriptInvoker();
    Heard().clear();
    auto* load = ScriptRuntime::FindInternalCall<void(ScriptRuntime::Object*)>(GAME_CENTER_CALL("InternalLoadAchievementDescriptions"));
    ASSERT_NE(nullptr, load);
    load(AchievementDescriptionsCallback::Of(&HearDescriptions).Get());
    Scripting::CollectGarbage(Scripting::GetMaxGCGeneration());

    // The two records differ in every field that is written out, and the first keeps its default
    // for isHidden, so a mix-up between them would show.
    std::vector<GKAchievementDescription> descriptions(2);
    descriptions[0].identifier = "first.win";
    descriptions[0].title = "First win";
    descriptions[0].maximumPoints = 10;
    descriptions[1].identifier = "secret";
    descriptions[1].title = "Secret";
    descriptions[1].isHidden = true;
    descriptions[1].maximumPoints = 50;
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionLoad(&descriptions, nullptr));
    const GKPhoto image{32.0, 32.0, {}};
    // The images are completed in reverse order and the one for index 0 fails. The callback must
    // still come, with the descriptions in their first order.
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionImage(1, &image, nullptr));
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionImage(0, nullptr, "no image"));
    {
        LogCapture quiet;
        // Runs the queue until it is empty, so the test does not depend on how many completions
        // the records, the images and the final answer are split into.
        while (GetGameCenterCallbackQueue().GetCount() > 0)
            GetGameCenterCallbackQueue().ExecuteNext();
    }
    EXPECT_EQ(std::vector<std::string>{"descriptions first.win/First win/10/shown secret/Secret/50/hidden"}, Heard());
}

// The three screen calls show the framework's screens over the application's window.
TEST_F(GameCenterBindingsTest, TheScreenCallsShowTheFrameworksScreens)
{
    auto* achievements = ScriptRuntime::FindInternalCall<void()>(GAME_CENTER_CALL("Internal_ShowAchievementsUI"));
    auto* leaderboards = ScriptRuntime::FindInternalCall<void()>(GAME_CENTER_CALL("Internal_ShowLeaderboardUI"));
    auto* specific = ScriptRuntime::FindInternalCall<void(System::String*, int32_t)>(GAME_CENTER_CALL("ShowSpecificLeaderboardUI"));
    ASSERT_NE(nullptr, achievements);
    ASSERT_NE(nullptr, leaderboards);
    ASSERT_NE(nullptr, specific);
    GameKitFeed::SetPresent(true);
    UIWindow window{CGRect{}};
    UIViewController root;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    // The cast gives null both when nothing is presented and when another kind of controller is,
    // so one check for null covers both cases.
    auto shown = [&root] { return dynamic_cast<GKGameCenterViewController*>(root.presentedViewController()); };

    achievements();
    ASSERT_NE(nullptr, shown());
    EXPECT_EQ(GKGameCenterViewController::kViewStateAchievements, shown()->viewState());
    // Finishing takes the screen off the root controller, which leaves it free to present the next
    // one.
    shown()->Finish();
    EXPECT_EQ(nullptr, root.presentedViewController());

    leaderboards();
    ASSERT_NE(nullptr, shown());
    EXPECT_EQ(GKGameCenterViewController::kViewStateLeaderboards, shown()->viewState());
    // The general screen has no identifier at all, unlike the call with a null identifier below,
    // which carries an empty one.
    EXPECT_FALSE(shown()->leaderboardIdentifier().has_value());
    shown()->Finish();

    specific(System::String::New("weekly").Get(), 1);
    ASSERT_NE(nullptr, shown());
    EXPECT_EQ(std::optional<std::string>("weekly"), shown()->leaderboardIdentifier());
    EXPECT_EQ(std::optional<int64_t>(1), shown()->leaderboardTimeScope());
    shown()->Finish();
    // The null pointer from the script ends up as a present but empty string, so the optional must
    // hold a value here.
    specific(nullptr, 2);
    ASSERT_NE(nullptr, shown());
    EXPECT_EQ(std::optional<std::string>(""), shown()->leaderboardIdentifier());
    shown()->Finish();
    // The root controller was declared after the window and is destroyed before it, so it is
    // detached while both still exist.
    window.setRootViewController(nullptr);
}
} // namespace
