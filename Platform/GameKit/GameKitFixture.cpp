#include "Platform/GameKit/GameKitFixture.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitAchievements.h"
#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitLeaderboards.h"
#include "Platform/GameKit/GameKitPlayers.h"

namespace
{
using GameKitFixture::Request;

// The scores stay in the order the fixture lists them; nothing sorts them by value or rank, and
// the positions of a range count in this order.
struct FixtureLeaderboard
{
    std::string identifier;
    std::optional<std::string> title;
    std::vector<GKScore> scores;
};

struct FixtureData
{
    std::optional<std::string> alias;
    std::optional<std::string> playerID;
    bool underage = false;
    // Matches the fallback ReadFixture passes for this member, so a fixture without "localPlayer"
    // signs in just like one whose "localPlayer" leaves the member out.
    bool authenticated = true;
    std::vector<GKPlayer> friends;
    std::vector<GKPlayer> players;
    std::vector<GKAchievement> achievements;
    std::vector<GKAchievementDescription> descriptions;
    std::vector<FixtureLeaderboard> leaderboards;
};

// Reads members of one object of the fixture; the first member of a wrong type is the
// error, and later reads do nothing.
class FixtureReader
{
public:
    // The text must be empty at this point: Failed() takes any content as a failure, and Fail()
    // never overwrites it.
    explicit FixtureReader(std::string& error) : m_Error(error) {}

    bool Failed() const { return !m_Error.empty(); }

    // Null when the member is absent. The value must already be known to be an object, which
    // FindMember requires, and the result points into the parsed document.
    const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
    {
        auto found = object.FindMember(name);
        return found != object.MemberEnd() ? &found->value : nullptr;
    }

    // A JSON null counts as absent here, while the other readers refuse it. In the failing return
    // the comma operator records the error first and then yields the empty result.
    std::optional<std::string> Text(const rapidjson::Value& object, const char* name)
    {
        const rapidjson::Value* value = Member(object, name);
        if (value == nullptr || value->IsNull())
            return std::nullopt;
        if (!value->IsString())
            return Fail(name, "a text"), std::nullopt;
        return std::string(value->GetString(), value->GetStringLength());
    }

    bool Flag(const rapidjson::Value& object, const char* name, bool fallback)
    {
        const rapidjson::Value* value = Member(object, name);
        if (value == nullptr)
            return fallback;
        if (!value->IsBool())
            return Fail(name, "true or false"), fallback;
        return value->GetBool();
    }

    double Number(const rapidjson::Value& object, const char* name)
    {
        const rapidjson::Value* value = Member(object, name);
        if (value == nullptr)
            return 0.0;
        if (!value->IsNumber())
            return Fail(name, "a number"), 0.0;
        return value->GetDouble();
    }

    // Accepts only what the parser stored as a 64-bit integer: 10 passes, while 1.5, 10.0 and
    // integers beyond the int64_t range are errors.
    int64_t Whole(const rapidjson::Value& object, const char* name)
    {
        const rapidjson::Value* value = Member(object, name);
        if (value == nullptr)
            return 0;
        if (!value->IsInt64())
            return Fail(name, "a whole number"), 0;
        return value->GetInt64();
    }

    // The objects of an array member; an absent member is empty.
    std::vector<const rapidjson::Value*> Objects(const rapidjson::Value& object, const char* name)
    {
        // These point into the document rather than copy it, so they are good only while the
        // document lives; ReadFixture copies what it needs out of them.
        std::vector<const rapidjson::Value*> objects;
        const rapidjson::Value* value = Member(object, name);
        if (value == nullptr)
            return objects;
        if (!value->IsArray())
            return Fail(name, "a list"), objects;
        for (const rapidjson::Value& element : value->GetArray())
        {
            // One element of another type drops the whole list, including the objects already
            // collected.
            if (!element.IsObject())
                return Fail(name, "a list of objects"), std::vector<const rapidjson::Value*>();
            objects.push_back(&element);
        }
        return objects;
    }

private:
    void Fail(const char* name, const char* expected)
    {
        if (m_Error.empty())
            m_Error = std::string("\"") + name + "\" must be " + expected;
    }

    std::string& m_Error;
};

// The last parameter is the fallback for a missing "isFriend": true for entries of "friends",
// false for entries of "players". A flag in the fixture itself wins over it.
GKPlayer ReadPlayer(FixtureReader& reader, const rapidjson::Value& object, bool isFriend)
{
    GKPlayer player;
    player.playerID = reader.Text(object, "playerID");
    player.alias = reader.Text(object, "alias");
    player.isFriend = reader.Flag(object, "isFriend", isFriend);
    return player;
}

bool ReadFixture(const rapidjson::Value& root, FixtureData& data, std::string& error)
{
    if (!root.IsObject())
    {
        error = "the fixture must be one object";
        return false;
    }
    FixtureReader reader(error);
    if (const rapidjson::Value* local = reader.Member(root, "localPlayer"))
    {
        if (!local->IsObject())
        {
            error = "\"localPlayer\" must be an object";
            return false;
        }
        data.alias = reader.Text(*local, "alias");
        data.playerID = reader.Text(*local, "playerID");
        data.underage = reader.Flag(*local, "underage", false);
        data.authenticated = reader.Flag(*local, "authenticated", true);
    }
    for (const rapidjson::Value* player : reader.Objects(root, "friends"))
        data.friends.push_back(ReadPlayer(reader, *player, true));
    for (const rapidjson::Value* player : reader.Objects(root, "players"))
        data.players.push_back(ReadPlayer(reader, *player, false));
    for (const rapidjson::Value* object : reader.Objects(root, "achievements"))
    {
        GKAchievement achievement(reader.Text(*object, "identifier").value_or(""));
        achievement.setPercentComplete(reader.Number(*object, "percentComplete"));
        achievement.setHidden(reader.Flag(*object, "hidden", false));
        achievement.setLastReportedDate(reader.Number(*object, "lastReportedDate"));
        data.achievements.push_back(achievement);
    }
    for (const rapidjson::Value* object : reader.Objects(root, "achievementDescriptions"))
    {
        GKAchievementDescription description;
        description.identifier = reader.Text(*object, "identifier");
        description.title = reader.Text(*object, "title");
        description.achievedDescription = reader.Text(*object, "achievedDescription");
        description.unachievedDescription = reader.Text(*object, "unachievedDescription");
        description.isHidden = reader.Flag(*object, "hidden", false);
        description.maximumPoints = reader.Whole(*object, "maximumPoints");
        data.descriptions.push_back(description);
    }
    for (const rapidjson::Value* object : reader.Objects(root, "leaderboards"))
    {
        FixtureLeaderboard board;
        board.identifier = reader.Text(*object, "identifier").value_or("");
        board.title = reader.Text(*object, "title");
        for (const rapidjson::Value* entry : reader.Objects(*object, "scores"))
        {
            GKScore score(board.identifier);
            score.playerID = reader.Text(*entry, "playerID");
            score.value = reader.Whole(*entry, "value");
            score.rank = reader.Whole(*entry, "rank");
            score.formattedValue = reader.Text(*entry, "formattedValue");
            score.date = reader.Number(*entry, "date");
            board.scores.push_back(score);
        }
        data.leaderboards.push_back(std::move(board));
    }
    // Asked once at the end: a failed read yields its fallback and the loops carry on, so data may
    // be partly filled when this is false and must then be thrown away, as Load does.
    return !reader.Failed();
}

// The scores of a load: the board's scores of the players it asks for (everyone's when
// it names none), within its range (its first position is 1).
std::vector<GKScore> ScoresInRange(const FixtureLeaderboard& board, const GKLeaderboard& load)
{
    // The players are chosen first and the range is applied to what is left, so positions count
    // among the chosen scores and not on the whole board.
    std::vector<GKScore> chosen;
    for (const GKScore& score : board.scores)
    {
        bool asked = load.players().empty();
        // The check for an ID matters because two empty optionals compare equal: without it, a
        // player with no ID would match every score with no ID.
        for (const GKPlayer& player : load.players())
            asked = asked || (player.playerID && player.playerID == score.playerID);
        if (asked)
            chosen.push_back(score);
    }
    const GKLeaderboard::Range range = load.range();
    // From the 1-based location to a 0-based index. A location below 1 is treated as 1, and a
    // negative length as 0, which gives no scores.
    const int64_t first = std::max<int64_t>(range.location, 1) - 1;
    const int64_t length = std::max<int64_t>(range.length, 0);
    std::vector<GKScore> inRange;
    // With three scores chosen, location 2 and length 1 give first = 1 and just the second score;
    // location 5 gives first = 4 and nothing. Comparing i - first with the length avoids the sum
    // first + length, which could overflow for a very large length.
    for (int64_t i = first; i < int64_t(chosen.size()) && i - first < length; ++i)
        inRange.push_back(chosen[size_t(i)]);
    return inRange;
}

// The worker that answers the requests in order; its data changes with the reports and
// resets it answers, and only on its thread.
class FixtureWorker
{
public:
    explicit FixtureWorker(FixtureData data) : m_Data(std::move(data)), m_Thread([this] { Run(); }) {}

    // Requests still queued are dropped, but an answer under way is finished first. It must not
    // run on the worker, nor in a completion the worker is waiting for, since the join would then
    // never end.
    ~FixtureWorker()
    {
        {
            // The flag is set under the lock so that the worker cannot test it, miss the change
            // and then sleep through the notification. The lock is released before the join
            // because Run needs it to see the flag.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_one();
        m_Idle.notify_all();
        m_Thread.join();
    }

    // An empty queue is not enough, since the last request may still be in Handle; m_Busy covers
    // that. A completion run by Handle must not call this, as it would wait for itself.
    void WaitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Idle.wait(lock, [this] { return m_Stopping || (m_Requests.empty() && !m_Busy); });
    }

    void Post(Request request)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        m_Wake.notify_one();
    }

private:
    void Run()
    {
        for (;;)
        {
            Request request;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                // Cleared under the same lock that guards the queue, so a request posted by the
                // answer just given is already queued when waiters look again, and they go on
                // waiting.
                m_Busy = false;
                m_Idle.notify_all();
                m_Wake.wait(lock, [this] { return m_Stopping || !m_Requests.empty(); });
                // Tested before the queue is read, so stopping wins over requests that still wait.
                if (m_Stopping)
                    return;
                request = m_Requests.front();
                m_Requests.pop_front();
                // Taking the request and setting the flag happen under one lock; otherwise a
                // waiter could find the queue empty and nothing busy before the answer was given.
                m_Busy = true;
            }
            // Called with the lock released, because completions may post further requests.
            Handle(request);
        }
    }

    void Handle(Request request)
    {
        switch (request)
        {
            case Request::SignIn: GameKitFeed::SignIn(m_Data.authenticated, false, m_Data.authenticated ? nullptr : "The player is not signed in"); break;
            case Request::LocalPhoto: GameKitFeed::CompletePhoto(nullptr, "The player has no photo"); break;
            case Request::FriendPlayers: GameKitFeed::CompleteFriendPlayersLoad(&m_Data.friends, nullptr); break;
            case Request::FriendIDs:
            {
                // Friends without an ID are left out, so this list can be shorter than the one
                // FriendPlayers gives.
                std::vector<std::string> identifiers;
                for (const GKPlayer& player : m_Data.friends)
                    if (player.playerID)
                        identifiers.push_back(*player.playerID);
                GameKitFeed::CompleteFriendIDsLoad(&identifiers, nullptr);
                break;
            }
            case Request::PlayerLookup:
            {
                // The result follows the order of the identifiers asked for. An identifier found
                // in both lists gives the entry from "players", one asked for twice gives one
                // player, and an unknown one is skipped: G:3, G:2, G:9 gives G:3 and G:2 when G:9
                // is in neither list.
                std::vector<GKPlayer> found;
                for (const std::string& identifier : GameKitFeed::OldestPlayerLoadIdentifiers())
                    for (const std::vector<GKPlayer>* list : {&m_Data.players, &m_Data.friends})
                        for (const GKPlayer& player : *list)
                            if (player.playerID == identifier && std::none_of(found.begin(), found.end(), [&](const GKPlayer& known) {
                                    return known.playerID == identifier;
                                }))
                                found.push_back(player);
                GameKitFeed::CompletePlayerLoad(&found, nullptr, nullptr);
                break;
            }
            case Request::PlayerPhoto: GameKitFeed::CompletePlayerPhoto(0, nullptr, "The player has no photo"); break;
            case Request::AchievementLoad: GameKitFeed::CompleteAchievementLoad(&m_Data.achievements, nullptr); break;
            case Request::AchievementReport:
            {
                // The completion hears of success before the data is updated. A load it makes
                // still sees the update, because that load waits in the queue until this case has
                // ended.
                std::vector<GKAchievement> reported;
                GameKitFeed::CompleteAchievementReport(nullptr, &reported);
                for (const GKAchievement& achievement : reported)
                {
                    // A known identifier has its whole record replaced, not only its progress: a
                    // hidden achievement at 40 reported as a new value at 100 is no longer hidden.
                    // An unknown identifier is appended.
                    auto known = std::find_if(m_Data.achievements.begin(), m_Data.achievements.end(),
                                              [&](const GKAchievement& kept) { return kept.identifier() == achievement.identifier(); });
                    if (known != m_Data.achievements.end())
                        *known = achievement;
                    else
                        m_Data.achievements.push_back(achievement);
                }
                break;
            }
            case Request::AchievementReset:
                m_Data.achievements.clear();
                GameKitFeed::CompleteAchievementReset(nullptr);
                break;
            case Request::DescriptionLoad: GameKitFeed::CompleteDescriptionLoad(&m_Data.descriptions, nullptr); break;
            case Request::DescriptionImage: GameKitFeed::CompleteDescriptionImage(0, nullptr, "The achievement has no image"); break;
            // Succeeds without touching the boards, so later score loads still give the fixture's
            // scores.
            case Request::ScoreReport: GameKitFeed::CompleteScoreReport(nullptr, nullptr); break;
            case Request::ScoreLoad: AnswerScoreLoad(); break;
        }
    }

    void AnswerScoreLoad()
    {
        std::shared_ptr<GKLeaderboard> load = GameKitFeed::OldestScoreLoad();
        if (!load)
            return;
        const std::string identifier = load->identifier();
        auto board = std::find_if(m_Data.leaderboards.begin(), m_Data.leaderboards.end(),
                                  [&](const FixtureLeaderboard& known) { return known.identifier == identifier; });
        if (board == m_Data.leaderboards.end())
        {
            GameKitFeed::CompleteScoreLoad(nullptr, "The requested leaderboard does not exist");
            return;
        }
        // Searched on the whole board, whatever players or range the load asks for. If the local
        // player has several scores, the last one listed is taken.
        std::optional<GKScore> local;
        for (const GKScore& score : board->scores)
            if (m_Data.playerID && score.playerID == m_Data.playerID)
                local = score;
        const std::vector<GKScore> scores = ScoresInRange(*board, *load);
        // Set before completing, so the completion can already read the title, the count and the
        // local score. The count is that of the whole board, not of the scores returned.
        load->SetLoadedDetails(board->title, static_cast<uint32_t>(board->scores.size()), local);
        GameKitFeed::CompleteScoreLoad(&scores, nullptr);
    }

    FixtureData m_Data;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<Request> m_Requests;
    bool m_Busy = false;
    bool m_Stopping = false;
    // Declared last on purpose: members are built in this order, and the thread starts using the
    // data, mutexes and flags as soon as it is built.
    std::thread m_Thread;
};

std::mutex s_FixtureMutex;
std::shared_ptr<FixtureWorker> s_Fixture;
} // namespace

namespace GameKitFixture
{
bool Load(const std::string& json, std::string& error)
{
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError())
    {
        error = std::string("the fixture is not JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) + " (at " +
                std::to_string(document.GetErrorOffset()) + ")";
        return false;
    }
    FixtureData data;
    // The document is local, but the records own copies of their texts, so they can outlive it.
    if (!ReadFixture(document, data, error))
        return false;
    // Must come before the lock below: it takes the same mutex, which is not recursive, and it
    // ends the old worker before the new profile is set.
    Unload();
    GameKitFeed::SetPresent(true);
    GameKitFeed::SetLocalProfile(data.alias, data.playerID, data.underage);
    std::lock_guard<std::mutex> lock(s_FixtureMutex);
    s_Fixture = std::make_shared<FixtureWorker>(std::move(data));
    return true;
}

bool LoadFile(const std::string& path, std::string& error)
{
    // Binary mode keeps the bytes as they are, so the offset in a parse error counts the file's
    // own bytes. An empty file reaches Load as an empty text and is refused as not JSON.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "the fixture " + path + " cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Load(text.str(), error);
}

void Unload()
{
    // Declared outside the inner block so that the worker is destroyed after the lock is released.
    // Its destructor waits for the current answer, and that answer may need the same mutex in
    // Answer; joining under the lock could block both forever.
    std::shared_ptr<FixtureWorker> stopped;
    {
        std::lock_guard<std::mutex> lock(s_FixtureMutex);
        stopped = std::move(s_Fixture);
    }
}

bool IsLoaded()
{
    std::lock_guard<std::mutex> lock(s_FixtureMutex);
    return s_Fixture != nullptr;
}

void WaitUntilIdle()
{
    // Waited for outside the lock: the answers make requests of their own.
    std::shared_ptr<FixtureWorker> worker;
    {
        std::lock_guard<std::mutex> lock(s_FixtureMutex);
        worker = s_Fixture;
    }
    if (worker)
        worker->WaitUntilIdle();
}

void Answer(Request request)
{
    // Held across Post so that Unload cannot destroy the worker in between. Post only queues and
    // returns, so the lock is held briefly.
    std::lock_guard<std::mutex> lock(s_FixtureMutex);
    if (s_Fixture)
        s_Fixture->Post(request);
}
} // namespace GameKitFixture
