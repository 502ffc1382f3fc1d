#include "Platform/GameKit/GameKitLeaderboards.h"

#include <deque>
#include <thread>
#include <utility>

#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitFixture.h"

namespace
{
struct PendingPlayerLoad
{
    std::vector<std::string> identifiers;
    GKPlayer::LoadCompletion completion;
};

struct PendingScoreReport
{
    std::vector<GKScore> scores;
    GKScore::ErrorCompletion completion;
};

struct PendingScoreLoad
{
    std::shared_ptr<GKLeaderboard> leaderboard;
    GKLeaderboard::ScoresCompletion completion;
};

struct LeaderboardRequests
{
    std::mutex mutex;
    std::deque<PendingPlayerLoad> playerLoads;
    std::deque<PendingScoreReport> scoreReports;
    std::deque<PendingScoreLoad> scoreLoads;
};

LeaderboardRequests& LeaderboardRequestQueue()
{
    static LeaderboardRequests requests;
    return requests;
}

template<typename Request>
std::optional<Request> TakeOldestLeaderboardRequest(std::deque<Request>& pending)
{
    std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
    if (pending.empty())
        return std::nullopt;
    Request oldest = std::move(pending.front());
    pending.pop_front();
    return oldest;
}

template<typename Call>
void RunOnLeaderboardThread(Call call)
{
    std::thread worker(call);
    worker.join();
}

const std::string* ErrorText(const char* error, std::string& storage)
{
    if (error == nullptr)
        return nullptr;
    storage = error;
    return &storage;
}
} // namespace

void GKPlayer::loadPlayersForIdentifiers(std::vector<std::string> identifiers, LoadCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
        LeaderboardRequestQueue().playerLoads.push_back({std::move(identifiers), std::move(completion)});
    }
    GameKitFixture::Answer(GameKitFixture::Request::PlayerLookup);
}

void GKScore::reportScores(std::vector<GKScore> scores, ErrorCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
        LeaderboardRequestQueue().scoreReports.push_back({std::move(scores), std::move(completion)});
    }
    GameKitFixture::Answer(GameKitFixture::Request::ScoreReport);
}

std::shared_ptr<GKLeaderboard> GKLeaderboard::init()
{
    return std::make_shared<GKLeaderboard>();
}

std::shared_ptr<GKLeaderboard> GKLeaderboard::initWithPlayers(std::vector<GKPlayer> players)
{
    std::shared_ptr<GKLeaderboard> leaderboard = init();
    leaderboard->m_Players = std::move(players);
    return leaderboard;
}

void GKLeaderboard::setIdentifier(std::string identifier)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Identifier = std::move(identifier);
}

std::string GKLeaderboard::identifier() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Identifier;
}

void GKLeaderboard::setTimeScope(int64_t scope)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TimeScope = scope;
}

int64_t GKLeaderboard::timeScope() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_TimeScope;
}

void GKLeaderboard::setPlayerScope(int64_t scope)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PlayerScope = scope;
}

int64_t GKLeaderboard::playerScope() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_PlayerScope;
}

void GKLeaderboard::setRange(Range range)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Range = range;
}

GKLeaderboard::Range GKLeaderboard::range() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Range;
}

std::optional<std::string> GKLeaderboard::title() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Title;
}

uint32_t GKLeaderboard::maxRange() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MaxRange;
}

std::optional<GKScore> GKLeaderboard::localPlayerScore() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LocalPlayerScore;
}

void GKLeaderboard::SetLoadedDetails(std::optional<std::string> title, uint32_t maxRange, std::optional<GKScore> localPlayerScore)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Title = std::move(title);
    m_MaxRange = maxRange;
    m_LocalPlayerScore = std::move(localPlayerScore);
}

void GKLeaderboard::loadScoresWithCompletionHandler(ScoresCompletion completion)
{
    m_Loading = true;
    {
        std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
        LeaderboardRequestQueue().scoreLoads.push_back({shared_from_this(), std::move(completion)});
    }
    GameKitFixture::Answer(GameKitFixture::Request::ScoreLoad);
}

namespace GameKitFeed
{
void ResetLeaderboards()
{
    std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
    LeaderboardRequestQueue().playerLoads.clear();
    LeaderboardRequestQueue().scoreReports.clear();
    LeaderboardRequestQueue().scoreLoads.clear();
}

size_t PendingPlayerLoads()
{
    std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
    return LeaderboardRequestQueue().playerLoads.size();
}

std::vector<std::string> OldestPlayerLoadIdentifiers()
{
    std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
    if (LeaderboardRequestQueue().playerLoads.empty())
        return {};
    return LeaderboardRequestQueue().playerLoads.front().identifiers;
}

bool CompletePlayerLoad(const std::vector<GKPlayer>* players, const char* error, std::vector<std::string>* askedFor)
{
    std::optional<PendingPlayerLoad> load = TakeOldestLeaderboardRequest(LeaderboardRequestQueue().playerLoads);
    if (!load)
        return false;
    if (askedFor != nullptr)
        *askedFor = load->identifiers;
    std::string text;
    const std::string* errorText = ErrorText(error, text);
    RunOnLeaderboardThread([&] { load->completion(players, errorText); });
    return true;
}

size_t PendingScoreReports()
{
    std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
    return LeaderboardRequestQueue().scoreReports.size();
}

bool CompleteScoreReport(const char* error, std::vector<GKScore>* reported)
{
    std::optional<PendingScoreReport> report = TakeOldestLeaderboardRequest(LeaderboardRequestQueue().scoreReports);
    if (!report)
        return false;
    if (reported != nullptr)
        *reported = report->scores;
    std::string text;
    const std::string* errorText = ErrorText(error, text);
    RunOnLeaderboardThread([&] { report->completion(errorText); });
    return true;
}

size_t PendingScoreLoads()
{
    std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
    return LeaderboardRequestQueue().scoreLoads.size();
}

std::shared_ptr<GKLeaderboard> OldestScoreLoad()
{
    std::lock_guard<std::mutex> lock(LeaderboardRequestQueue().mutex);
    return LeaderboardRequestQueue().scoreLoads.empty() ? nullptr : LeaderboardRequestQueue().scoreLoads.front().leaderboard;
}

bool CompleteScoreLoad(const std::vector<GKScore>* scores, const char* error)
{
    std::optional<PendingScoreLoad> load = TakeOldestLeaderboardRequest(LeaderboardRequestQueue().scoreLoads);
    if (!load)
        return false;
    load->leaderboard->FinishLoading();
    std::string text;
    const std::string* errorText = ErrorText(error, text);
    RunOnLeaderboardThread([&] { load->completion(scores, errorText); });
    return true;
}
} // namespace GameKitFeed
