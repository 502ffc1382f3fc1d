#pragma once
// The base of every gesture and the manager that feeds them. Each frame the caller hands
// the manager the frame's pointers (touches) with their phases and the frame's delta;
// the manager keeps each pointer's previous position and time held, raises its touch-list
// events and passes each pointer to the enabled gestures whose area it began in. Every
// event carries its sender. Nothing here reads a clock: time is the deltas handed in.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace Gestures
{
struct Vector2
{
    float x = 0, y = 0;
};

inline float Distance(Vector2 a, Vector2 b)
{
    float x = b.x - a.x, y = b.y - a.y;
    return std::sqrt(x * x + y * y);
}

struct Vector3
{
    float x = 0, y = 0, z = 0;
};

// Screen pixels, x and y the lower left corner; an empty rectangle is the whole screen.
struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const
    {
        return (width <= 0 && height <= 0) ||
               (p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height);
    }
};

enum class PointerPhase
{
    kBegan,
    kMoved,
    kStationary,
    kEnded,
    kCancelled,
};

// A pointer as the input reports it in one frame.
struct PointerInput
{
    int id = 0;
    Vector2 position;
    PointerPhase phase = PointerPhase::kBegan;
};

// A pointer as the gestures see it.
struct Pointer
{
    int id = 0;
    Vector2 position, previousPosition, startPosition;
    float heldTime = 0;
};

// Handlers called with the sender and the event's own arguments, in the order added; one
// removed while the event is raised is not called after.
template <typename... Args>
class Event
{
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    ~Event() { Clear(); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    int Add(Handler handler)
    {
        m_Entries.push_back(std::make_shared<Entry>(Entry{++m_LastId, std::move(handler), true}));
        return m_LastId;
    }
    void Remove(int id)
    {
        for (size_t i = 0; i < m_Entries.size(); ++i)
            if (m_Entries[i]->id == id)
            {
                m_Entries[i]->live = false;
                m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void Clear()
    {
        for (auto& entry : m_Entries)
            entry->live = false;
        m_Entries.clear();
    }
    void Raise(Args... args) const
    {
        auto snapshot = m_Entries;
        for (const auto& entry : snapshot)
            if (entry->live)
                entry->handler(args...);
    }

private:
    struct Entry
    {
        int id;
        Handler handler;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> m_Entries;
    int m_LastId = 0;
};

enum class GestureState
{
    kIdle,       // waiting for pointers
    kPossible,   // pointers on it, not recognised yet
    kBegan,      // a continuous gesture started
    kChanged,    // a continuous gesture moved
    kRecognized, // a discrete gesture happened
    kEnded,
    kCancelled,
    kFailed,
};

class GestureManager;

class Gesture
{
public:
    virtual ~Gesture();
    Gesture(const Gesture&) = delete;
    Gesture& operator=(const Gesture&) = delete;

    // A disabled gesture takes no pointers; one in progress is cancelled.
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    Rect Area() const { return m_Area; }
    void SetArea(Rect area) { m_Area = area; }

    GestureState State() const { return m_State; }
    // The pointers the gesture holds, in the order they began.
    const std::vector<Pointer>& ActivePointers() const { return m_Pointers; }
    // The centre of the active pointers (of the last ones, once they are gone).
    Vector2 ScreenPosition() const { return m_ScreenPosition; }

    Event<Gesture&, GestureState> OnStateChanged;

protected:
    explicit Gesture(GestureManager& manager);

    void SetState(GestureState state);
    Vector2 Centre(bool previous = false) const;
    void DropPointers() { m_Pointers.clear(); }

    virtual void PointerBegan(const Pointer&) {}
    virtual void PointerMoved(const Pointer&) {}
    virtual void PointerEnded(const Pointer&, bool /*cancelled*/) {}
    // Once a frame before its pointers, with the time passed since the last frame.
    virtual void Tick(float /*deltaTime*/) {}
    // Once a frame after its pointers.
    virtual void FrameDone() {}
    virtual void Cancel();

    GestureManager& m_Manager;

private:
    friend class GestureManager;
    void Feed(const Pointer& pointer, PointerPhase phase);

    bool m_Enabled = true;
    Rect m_Area;
    GestureState m_State = GestureState::kIdle;
    std::vector<Pointer> m_Pointers;
    Vector2 m_ScreenPosition;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// Outlives the gestures made on it.
class GestureManager
{
public:
    GestureManager() = default;
    GestureManager(const GestureManager&) = delete;
    GestureManager& operator=(const GestureManager&) = delete;

    void Update(float deltaTime, const std::vector<PointerInput>& pointers);

    // What lies under a screen point: the script side casts a ray into the scene. Without
    // a tester nothing is hit.
    using HitTester = std::function<bool(Vector2 screen, Vector3& point, Vector3& normal)>;
    void SetHitTester(HitTester tester) { m_HitTester = std::move(tester); }
    bool HitTest(Vector2 screen, Vector3& point, Vector3& normal) const
    {
        return m_HitTester && m_HitTester(screen, point, normal);
    }
    // Every pointer the manager follows, in the order they began.
    const std::vector<Pointer>& Pointers() const { return m_Pointers; }

    // The touch-list events: the pointers that began, moved, or ended or were cancelled in
    // this frame.
    Event<GestureManager&, const std::vector<Pointer>&> OnPointersPressed, OnPointersUpdated, OnPointersReleased;

private:
    friend class Gesture;
    struct Entry
    {
        Gesture* gesture;
        std::shared_ptr<bool> alive;
    };
    template <typename Action>
    void ForEachGesture(Action action);

    std::vector<Entry> m_Gestures;
    HitTester m_HitTester;
    std::vector<Pointer> m_Pointers;
};
}
