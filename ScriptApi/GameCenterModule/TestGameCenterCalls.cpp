/*
 * Plays the native side of Game Center for tests by registering a handler for each engine call the
 * platform and its leaderboards make. A handler that has something to report copies what it needs
 * from the request and posts a closure. The script callback runs later, when RunNextAnswer or
 * RunAnswers takes that closure off the queue. Tests steer the results through the player,
 * friends, scores and outcome held by the object, most of them read at the time of the request.
 * Leaderboard loads are also recorded by handle, so a test can inspect their arguments, progress
 * and releases.
 */
#include "ScriptApi/GameCenterModule/TestGameCenterCalls.h"

#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace NuvroEngine::SocialPlatforms::GameCenter
{
namespace
{
using ScriptObject = ScriptRuntime::Object;
// The prefix is joined by literal concatenation, so the argument must be a string literal. It
// includes the parameter list, which is part of the registered name.
#define NUVRO_GAME_CENTER_CALL(name) "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name

// Makes a new script string on each call, so it needs a running script runtime.
Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// Keeps a callback the backend passes back later.
template<typename T>
Ref<T> Keep(ScriptObject* callback)
{
    // The cast is unchecked: T has to be the callback type the script side passes to that call.
    return Ref<T>(static_cast<T*>(callback));
}

// Splits the value the way the backend sends it, low half first. 8589934591 gives low -1 and high
// 1. Going through uint64_t makes the shift bring in zeros for a negative value, so -1 gives -1 in
// both halves. The date is 0, and the formatted text is the plain number.
GcScoreData ScoreRecord(const std::string& board, int64_t value, int32_t rank, const std::string& player)
{
    return GcScoreData{Text(board), int32_t(uint32_t(uint64_t(value))), int32_t(uint64_t(value) >> 32), 0, Text(std::to_string(value)), Text(player), rank};
}
} // namespace

// The handlers capture this, so the object must stay at one address while the table is in use. Its
// mutex member already rules out copying and moving.
TestGameCenterCalls::TestGameCenterCalls() : m_Fakes(std::make_unique<ScriptRuntime::FakeInternalCalls>())
{
    auto& fakes = *m_Fakes;
    // New textures (the placeholder image of a profile).
    fakes.Add<bool(int32_t)>("NuvroEngine.SystemInfo::SupportsTextureFormatNative(NuvroEngine.TextureFormat)", [](int32_t) { return true; });
    // The format answered here is the same for each request, and the texture fake below ignores
    // it.
    fakes.Add<int32_t(int32_t, bool)>(
        "NuvroEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(NuvroEngine.TextureFormat,System.Boolean)",
        [](int32_t, bool) { return 8; });
    fakes
        .Add<bool(ScriptObject*, int32_t, int32_t, int32_t, int32_t, intptr_t)>(
            "NuvroEngine.Texture2D::Internal_CreateImpl(NuvroEngine.Texture2D,System.Int32,System.Int32,NuvroEngine.Experimental.Rendering.GraphicsFormat,"
            "NuvroEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)",
            [](ScriptObject* texture, int32_t, int32_t, int32_t, int32_t, intptr_t) {
                // A fake native pointer is attached to the script texture, so a placeholder image
                // can be made without a graphics device.
                static_cast<NuvroEngine::Object*>(texture)->m_CachedPtr = FakeNativeObject();
                return true;
            })
        .Static();

    // Signing in is answered through the queue in both branches, so the script side's request
    // returns before its callback runs. The supported flag is read now, not when the answer runs.
    fakes.Add<void()>(NUVRO_GAME_CENTER_CALL("Authenticate()"), [this] {
        if (!m_Supported)
        {
            Post([] { GameCenterPlatform::AuthenticateCallbackWrapper(0, Text("GameCenter is not supported")); });
            return;
        }
        // The state changes at once while the callback still waits in the queue. GetAuthenticated
        // therefore returns true before the script side has been told.
        m_SignedIn = true;
        Post([] { GameCenterPlatform::AuthenticateCallbackWrapper(1, nullptr); });
    });
    fakes.Add<bool()>(NUVRO_GAME_CENTER_CALL("GetAuthenticated()"), [this] { return m_SignedIn; });
    // While signed out, the name and the id are empty strings, not null.
    fakes.Add<Ref<ScriptObject>()>(NUVRO_GAME_CENTER_CALL("Internal_UserName()"), [this] { return Ref<ScriptObject>(Text(m_SignedIn ? m_Player.name : "")); });
    fakes.Add<Ref<ScriptObject>()>(NUVRO_GAME_CENTER_CALL("Internal_UserID()"), [this] { return Ref<ScriptObject>(Text(m_SignedIn ? m_Player.id : "")); });
    fakes.Add<bool()>(NUVRO_GAME_CENTER_CALL("GetIsUnderage()"), [this] { return m_SignedIn && m_Player.underage; });
    fakes.Add<Ref<ScriptObject>()>(NUVRO_GAME_CENTER_CALL("GetUserImage()"));
    // The friends and the outcome are copied when the request is made, so a test can change them
    // afterwards without affecting an answer already queued.
    fakes.Add<void(ScriptObject*)>(NUVRO_GAME_CENTER_CALL("LoadFriends(System.Object)"), [this](ScriptObject* callback) {
        Ref<BoolCallback> kept = Keep<BoolCallback>(callback);
        const std::vector<Player> friends = m_Friends;
        const bool outcome = m_Outcome;
        Post([kept, friends, outcome] {
            // The backend's protocol has three steps: size the list, fill it by index, then
            // trigger the callback. The list is filled even when the outcome is a failure, and the
            // callback alone reports that.
            GameCenterPlatform::ClearFriends(int32_t(friends.size()));
            for (size_t i = 0; i < friends.size(); ++i)
                GameCenterPlatform::SetFriends(GcUserProfileData{Text(friends[i].name), Text(friends[i].id), 1, nullptr}, int32_t(i));
            GameCenterPlatform::TriggerFriendsCallbackWrapper(kept, outcome ? 1 : 0);
        });
    });
    // Answers with one fixed description and does not look at m_Outcome.
    fakes.Add<void(ScriptObject*)>(NUVRO_GAME_CENTER_CALL("InternalLoadAchievementDescriptions(System.Object)"), [this](ScriptObject* callback) {
        Ref<AchievementDescriptionsCallback> kept = Keep<AchievementDescriptionsCallback>(callback);
        Post([kept] {
            GameCenterPlatform::ClearAchievementDescriptions(1);
            GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData{Text("first.win"), Text("First win"), nullptr, Text("Won"), Text("Win once"), 0, 10}, 0);
            GameCenterPlatform::TriggerAchievementDescriptionCallback(kept);
        });
    });
    // Answers with one achievement at 100 percent, whatever m_Outcome says. Its date of 86400
    // seconds is one day after the Unix epoch.
    fakes.Add<void(ScriptObject*)>(NUVRO_GAME_CENTER_CALL("InternalLoadAchievements(System.Object)"), [this](ScriptObject* callback) {
        Ref<AchievementsCallback> kept = Keep<AchievementsCallback>(callback);
        Post([kept] {
            Ref<ScriptRuntime::Array<GcAchievementData>> records = ScriptRuntime::NewArray<GcAchievementData>(1);
            (*records)[0] = GcAchievementData{Text("first.win"), 100.0, 1, 0, 86400};
            GameCenterPlatform::AchievementCallbackWrapper(kept, records);
        });
    });
    // The id and the progress are ignored. What comes back is the outcome that was set when the
    // report was made.
    fakes.Add<void(System::String*, double, ScriptObject*)>(NUVRO_GAME_CENTER_CALL("InternalReportProgress(System.String,System.Double,System.Object)"),
                                                            [this](System::String*, double, ScriptObject* callback) {
                                                                Ref<BoolCallback> kept = Keep<BoolCallback>(callback);
                                                                const bool outcome = m_Outcome;
                                                                Post([kept, outcome] { GameCenterPlatform::ProgressCallbackWrapper(kept, outcome); });
                                                            });
    // Works like the progress report: the score is not stored, so it does not appear in later
    // loads.
    fakes.Add<void(int64_t, System::String*, ScriptObject*)>(NUVRO_GAME_CENTER_CALL("InternalReportScore(System.Int64,System.String,System.Object)"),
                                                             [this](int64_t, System::String*, ScriptObject* callback) {
                                                                 Ref<BoolCallback> kept = Keep<BoolCallback>(callback);
                                                                 const bool outcome = m_Outcome;
                                                                 Post([kept, outcome] { GameCenterPlatform::ScoreCallbackWrapper(kept, outcome); });
                                                             });
    fakes.Add<void(System::String*, ScriptObject*)>(NUVRO_GAME_CENTER_CALL("InternalLoadScores(System.String,System.Object)"),
                                                    [this](System::String* board, ScriptObject* callback) {
                                                        Ref<ScoresCallback> kept = Keep<ScoresCallback>(callback);
                                                        // The board name is copied into a std::string
                                                        // because the raw argument is not kept beyond this
                                                        // call. A null board becomes an empty name.
                                                        const std::string boardID = board != nullptr ? board->ToUtf8() : "";
                                                        const auto scores = m_Scores;
                                                        const std::string player = m_Player.id;
                                                        Post([kept, boardID, scores, player] {
                                                            // The records are built when the answer runs, from
                                                            // the scores copied at the request. They all carry
                                                            // the player's id, and m_Outcome plays no part.
                                                            auto records = ScriptRuntime::NewArray<GcScoreData>(int32_t(scores.size()));
                                                            for (size_t i = 0; i < scores.size(); ++i)
                                                                (*records)[int32_t(i)] = ScoreRecord(boardID, scores[i].first, scores[i].second, player);
                                                            GameCenterPlatform::ScoreLoaderCallbackWrapper(kept, records);
                                                        });
                                                    });
    fakes.Add<void()>(NUVRO_GAME_CENTER_CALL("Internal_ShowAchievementsUI()"));
    fakes.Add<void()>(NUVRO_GAME_CENTER_CALL("Internal_ShowLeaderboardUI()"));
    // Each requested id comes back as a profile in the same position, so "p1" returns with the
    // name "user p1" and a friend flag of 0. A null array gives an empty list, and a null entry
    // gives an empty id.
    fakes.Add<void(ScriptObject*, ScriptObject*)>(NUVRO_GAME_CENTER_CALL("Internal_LoadUsers(System.String[],System.Object)"),
                                                  [this](ScriptObject* ids, ScriptObject* callback) {
                                                      Ref<ProfilesCallback> kept = Keep<ProfilesCallback>(callback);
                                                      std::vector<std::string> users;
                                                      if (ids != nullptr)
                                                          for (const Ref<System::String>& id : *static_cast<RefArray<System::String>*>(ids))
                                                              users.push_back(id.Get() != nullptr ? id->ToUtf8() : "");
                                                      Post([kept, users] {
                                                          GameCenterPlatform::ClearUsers(int32_t(users.size()));
                                                          for (size_t i = 0; i < users.size(); ++i)
                                                              GameCenterPlatform::SetUser(GcUserProfileData{Text("user " + users[i]), Text(users[i]), 0, nullptr}, int32_t(i));
                                                          GameCenterPlatform::TriggerUsersCallbackWrapper(kept);
                                                      });
                                                  });
    // A reset succeeds just when the platform is present and m_Outcome is true. No callback is
    // passed in: the result goes to one the platform holds itself.
    fakes.Add<void()>(NUVRO_GAME_CENTER_CALL("ResetAllAchievements()"), [this] {
        const bool outcome = m_Supported && m_Outcome;
        Post([outcome] { GameCenterPlatform::TriggerResetAchievementCallback(outcome); });
    });
    fakes.Add<void(bool)>(NUVRO_GAME_CENTER_CALL("ShowDefaultAchievementBanner(System.Boolean)"));
    fakes.Add<void(System::String*, int32_t)>(NUVRO_GAME_CENTER_CALL("ShowSpecificLeaderboardUI(System.String,System.Int32)"));
    fakes
        .Add<intptr_t(ScriptObject*, System::String*, int32_t, int32_t, ScriptObject*, int32_t, int32_t, ScriptObject*)>(
            "NuvroEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_LoadScores(System.Object,System.String,System.Int32,System.Int32,"
            "System.String[],System.Int32,System.Int32,System.Object)",
            [this](ScriptObject* record, System::String* board, int32_t from, int32_t count, ScriptObject* ids, int32_t playerScope, int32_t timeScope,
                   ScriptObject* callback) {
                // Handles count up from 1, so the first load does not get 0, which would look like
                // a null pointer on the script side.
                const intptr_t handle = m_NextLoad++;
                LeaderboardLoad load;
                load.board = board != nullptr ? board->ToUtf8() : "";
                load.from = from;
                load.count = count;
                // Records whether the filter was null, because a null filter and an empty one both
                // leave userIDs empty.
                load.userFilterNull = ids == nullptr;
                if (ids != nullptr)
                    for (const Ref<System::String>& id : *static_cast<RefArray<System::String>*>(ids))
                        load.userIDs.push_back(id.Get() != nullptr ? id->ToUtf8() : "");
                load.playerScope = playerScope;
                load.timeScope = timeScope;
                m_Loads[handle] = load;
                // The leaderboard record and its callback are held until the answer has run, even
                // if the script side lets go of them earlier.
                Ref<GcLeaderboard> kept = Keep<GcLeaderboard>(record);
                Ref<BoolCallback> keptCallback = Keep<BoolCallback>(callback);
                const auto scores = m_Scores;
                const bool outcome = m_Outcome;
                const std::string player = m_Player.id;
                // This answer captures this as well, because it updates m_Loads when it runs. The
                // destructor clears the queue, so the closure does not outlive the object.
                Post([this, handle, kept, keptCallback, scores, outcome, player] {
                    const std::string boardID = m_Loads[handle].board;
                    // Loading ends before the callback runs, so a callback that asks finds the
                    // load finished.
                    m_Loads[handle].loading = false;
                    // On failure the record keeps what it had, and the callback with false is the
                    // one sign of it.
                    if (outcome)
                    {
                        auto records = ScriptRuntime::NewArray<GcScoreData>(int32_t(scores.size()));
                        for (size_t i = 0; i < scores.size(); ++i)
                            (*records)[int32_t(i)] = ScoreRecord(boardID, scores[i].first, scores[i].second, player);
                        kept->SetScores(records);
                        // The local player's score takes the first entry's value with rank 1,
                        // whatever rank that entry has. With no scores the value is 0.
                        kept->SetLocalScore(ScoreRecord(boardID, scores.empty() ? 0 : scores[0].first, 1, player));
                        kept->SetMaxRange(uint32_t(scores.size()));
                        kept->SetTitle(Text(boardID + " title"));
                    }
                    // The callback comes last, so the scores, range and title are already in place
                    // when the script side reads them.
                    GameCenterPlatform::LeaderboardCallbackWrapper(keptCallback, outcome);
                });
                return handle;
            })
        .Static();
    // The count is checked first because operator[] would add an entry for an unknown handle, and
    // a new entry starts as loading.
    fakes.Add<bool(intptr_t)>("NuvroEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Loading(System.IntPtr)",
                              [this](intptr_t handle) { return m_Loads.count(handle) != 0 && m_Loads[handle].loading; });
    fakes.Add<void(intptr_t)>("NuvroEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Dispose(System.IntPtr)", [this](intptr_t handle) {
        // Releases are counted and the entry stays, so a test can tell a missing release from a
        // double one.
        ++m_Loads[handle].releases;
    });
}

TestGameCenterCalls::~TestGameCenterCalls()
{
    // Answers hold script objects: they go before the runtime does.
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Answers.clear();
}

// This makes the platform available but does not sign in: m_SignedIn changes with Authenticate or
// MarkSignedIn. Until then the name and id still read as empty.
void TestGameCenterCalls::SignIn(Player player, std::vector<Player> friends)
{
    m_Supported = true;
    m_Player = std::move(player);
    m_Friends = std::move(friends);
}

// The lock covers the queue and nothing else, so a post from another thread does not protect the
// player, scores or loads.
void TestGameCenterCalls::Post(std::function<void()> answer)
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Answers.push_back(std::move(answer));
}

// Answers run in the order they were posted, on the thread that calls this.
bool TestGameCenterCalls::RunNextAnswer()
{
    std::function<void()> answer;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        if (m_Answers.empty())
            return false;
        answer = std::move(m_Answers.front());
        m_Answers.pop_front();
    }
    // The answer runs after the lock is released. It may start another request, which posts again,
    // and std::mutex cannot be locked twice by one thread.
    answer();
    return true;
}

// Answers posted by a running answer count too, and the budget stops a chain that keeps posting.
// The budget is tested first, so with 3 queued and a budget of 2, two run and the third stays
// queued.
int TestGameCenterCalls::RunAnswers(int frameBudget)
{
    int frames = 0;
    while (frames < frameBudget && RunNextAnswer())
        ++frames;
    return frames;
}

// Gives the count at this moment; another thread may post right after.
size_t TestGameCenterCalls::QueuedAnswers() const
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_Answers.size();
}
} // namespace NuvroEngine::SocialPlatforms::GameCenter
