#pragma once
// Players, scores and leaderboards of the Game Center framework as the engine reaches
// them. Players and scores are values; a leaderboard is shared (the engine keeps it
// while its scores load) and guards its state, which the framework's threads change.
// Every request waits for its completion until a test completes it (GameKitFeed);
// completions are called on the framework's own threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GKPlayer
{
public:
    using LoadCompletion = std::function<void(const std::vector<GKPlayer>* players, const std::string* error)>;

    // Absent texts are what the framework leaves nil.
    std::optional<std::string> playerID;
    std::optional<std::string> alias;
    bool isFriend = false;

    static void loadPlayersForIdentifiers(std::vector<std::string> identifiers, LoadCompletion completion);
};

class GKScore
{
public:
    using ErrorCompletion = std::function<void(const std::string* error)>;

    GKScore() = default;
    explicit GKScore(std::string leaderboardIdentifier) : leaderboardIdentifier(std::move(leaderboardIdentifier)) {}

    std::optional<std::string> leaderboardIdentifier;
    int64_t value = 0;
    std::optional<std::string> formattedValue;
    std::optional<std::string> playerID;
    int64_t rank = 0;
    // Seconds since 1970.
    double date = 0.0;

    static void reportScores(std::vector<GKScore> scores, ErrorCompletion completion);
};

class GKLeaderboard : public std::enable_shared_from_this<GKLeaderboard>
{
public:
    using ScoresCompletion = std::function<void(const std::vector<GKScore>* scores, const std::string* error)>;
    struct Range
    {
        int64_t location = 1;
        int64_t length = 25;
    };

    // A leaderboard of everyone (init) or of these players only (initWithPlayers:).
    static std::shared_ptr<GKLeaderboard> init();
    static std::shared_ptr<GKLeaderboard> initWithPlayers(std::vector<GKPlayer> players);

    void setIdentifier(std::string identifier);
    std::string identifier() const;
    void setTimeScope(int64_t scope);
    int64_t timeScope() const;
    void setPlayerScope(int64_t scope);
    int64_t playerScope() const;
    void setRange(Range range);
    Range range() const;
    const std::vector<GKPlayer>& players() const { return m_Players; }
    bool isLoading() const { return m_Loading.load(); }
    // Filled by the framework when a load completes.
    std::optional<std::string> title() const;
    uint32_t maxRange() const;
    std::optional<GKScore> localPlayerScore() const;
    void SetLoadedDetails(std::optional<std::string> title, uint32_t maxRange, std::optional<GKScore> localPlayerScore);

    void loadScoresWithCompletionHandler(ScoresCompletion completion);
    // The framework's side: the load has finished.
    void FinishLoading() { m_Loading = false; }

private:
    mutable std::mutex m_Mutex;
    std::string m_Identifier;
    int64_t m_TimeScope = 2;
    int64_t m_PlayerScope = 0;
    Range m_Range;
    std::vector<GKPlayer> m_Players;
    std::atomic<bool> m_Loading{false};
    std::optional<std::string> m_Title;
    uint32_t m_MaxRange = 0;
    std::optional<GKScore> m_LocalPlayerScore;
};
