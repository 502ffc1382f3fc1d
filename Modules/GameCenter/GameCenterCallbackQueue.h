#pragma once
// Completions of Game Center requests waiting for the main thread: each names a static
// method of the script class GameCenterPlatform (for example
// "AuthenticateCallbackWrapper") and carries its arguments. The platform layer posts
// them from whatever thread its requests complete on; the player loop hands at most one
// to the scripts per frame, oldest first.

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct GameCenterCompletion
{
    std::string method;
    std::vector<std::string> arguments;
    // Indices of the arguments that are null strings rather than texts.
    std::vector<size_t> nullArguments = {};
    // Indices of the arguments the script method takes as strings; the others are whole
    // numbers written in decimal.
    std::vector<size_t> textArguments = {};
    // The script callback object the call hands back as its first argument, held until
    // the call has run; a call that passes one may pass it null.
    bool passesCallback = false;
    std::shared_ptr<void> callback = {};
    // Loaded data the call hands over after its texts (for example a list of
    // GameCenterAchievementRecord); empty when it carries none.
    std::any records = {};
    // A step of the platform layer that must run on the main thread (showing a view,
    // the player's focus), run before the script method; a call without a method runs
    // the step alone.
    std::function<void()> mainThreadStep = {};
};

class GameCenterCallbackQueue
{
public:
    // The script side's call of a completion; without one completions are dropped unheard.
    typedef void (*Invoker)(const GameCenterCompletion& completion);

    void Post(GameCenterCompletion completion);
    // Runs the oldest completion, when there is one: its main-thread step, then the
    // invoker when it names a method; it is removed first. Both run outside the lock, so
    // a completion may post the next one.
    void ExecuteNext();
    // Hands a completion to the invoker at once, on the calling thread, for the answers
    // the platform gives synchronously.
    void InvokeAtOnce(const GameCenterCompletion& completion);
    size_t GetCount() const;
    void Clear();

    void SetInvoker(Invoker invoker);

private:
    mutable std::mutex m_Mutex;
    std::deque<GameCenterCompletion> m_Completions;
    Invoker m_Invoker = nullptr;
};

GameCenterCallbackQueue& GetGameCenterCallbackQueue();
