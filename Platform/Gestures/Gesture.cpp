#include "Platform/Gestures/Gesture.h"

#include <algorithm>

namespace Gestures
{
Gesture::Gesture(GestureManager& manager) : m_Manager(manager)
{
    m_Manager.m_Gestures.push_back({this, m_Alive});
}

Gesture::~Gesture()
{
    *m_Alive = false;
    auto& list = m_Manager.m_Gestures;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& e) { return e.gesture == this; }),
               list.end());
}

void Gesture::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    if (!enabled)
        Cancel();
}

void Gesture::SetState(GestureState state)
{
    m_State = state;
    OnStateChanged.Raise(*this, state);
}

Vector2 Gesture::Centre(bool previous) const
{
    if (m_Pointers.empty())
        return m_ScreenPosition;
    Vector2 sum;
    for (const Pointer& p : m_Pointers)
    {
        const Vector2& at = previous ? p.previousPosition : p.position;
        sum.x += at.x;
        sum.y += at.y;
    }
    float count = static_cast<float>(m_Pointers.size());
    return {sum.x / count, sum.y / count};
}

void Gesture::Cancel()
{
    bool inProgress = m_State == GestureState::kPossible || m_State == GestureState::kBegan ||
                      m_State == GestureState::kChanged || m_State == GestureState::kRecognized;
    m_Pointers.clear();
    if (inProgress)
        SetState(GestureState::kCancelled);
    m_State = GestureState::kIdle;
}

void Gesture::Feed(const Pointer& pointer, PointerPhase phase)
{
    auto held = std::find_if(m_Pointers.begin(), m_Pointers.end(), [&](const Pointer& p) { return p.id == pointer.id; });
    switch (phase)
    {
    case PointerPhase::kBegan:
        if (!m_Enabled || !m_Area.Contains(pointer.position) || held != m_Pointers.end())
            return;
        m_Pointers.push_back(pointer);
        m_ScreenPosition = Centre();
        PointerBegan(pointer);
        return;
    case PointerPhase::kMoved:
    case PointerPhase::kStationary:
        if (held == m_Pointers.end())
            return;
        *held = pointer;
        m_ScreenPosition = Centre();
        if (phase == PointerPhase::kMoved)
            PointerMoved(pointer);
        return;
    case PointerPhase::kEnded:
    case PointerPhase::kCancelled:
        if (held == m_Pointers.end())
            return;
        m_Pointers.erase(held);
        m_ScreenPosition = pointer.position;
        if (!m_Pointers.empty())
            m_ScreenPosition = Centre();
        PointerEnded(pointer, phase == PointerPhase::kCancelled);
        return;
    }
}

template <typename Action>
void GestureManager::ForEachGesture(Action action)
{
    // Handlers may make or destroy gestures: the walk is over the list as it was, and
    // skips those gone meanwhile.
    std::vector<Entry> snapshot = m_Gestures;
    for (const Entry& entry : snapshot)
        if (*entry.alive)
            action(*entry.gesture);
}

void GestureManager::Update(float deltaTime, const std::vector<PointerInput>& inputs)
{
    if (!(deltaTime >= 0))
        deltaTime = 0;
    for (Pointer& p : m_Pointers)
    {
        p.previousPosition = p.position;
        p.heldTime += deltaTime;
    }
    ForEachGesture([&](Gesture& gesture) {
        for (Pointer& p : gesture.m_Pointers)
        {
            p.previousPosition = p.position;
            p.heldTime += deltaTime;
        }
        gesture.Tick(deltaTime);
    });

    std::vector<Pointer> pressed, updated, released;
    for (const PointerInput& input : inputs)
    {
        auto known = std::find_if(m_Pointers.begin(), m_Pointers.end(), [&](const Pointer& p) { return p.id == input.id; });
        if (input.phase == PointerPhase::kBegan)
        {
            if (known != m_Pointers.end())
            {
                // The pointer's end was lost: it ends as cancelled before it begins again.
                Pointer lost = *known;
                m_Pointers.erase(known);
                released.push_back(lost);
                ForEachGesture([&](Gesture& gesture) { gesture.Feed(lost, PointerPhase::kCancelled); });
            }
            Pointer pointer{input.id, input.position, input.position, input.position, 0};
            m_Pointers.push_back(pointer);
            pressed.push_back(pointer);
            ForEachGesture([&](Gesture& gesture) { gesture.Feed(pointer, PointerPhase::kBegan); });
            continue;
        }
        if (known == m_Pointers.end())
            continue;
        known->position = input.position;
        Pointer pointer = *known;
        if (input.phase == PointerPhase::kEnded || input.phase == PointerPhase::kCancelled)
        {
            m_Pointers.erase(known);
            released.push_back(pointer);
        }
        else if (input.phase == PointerPhase::kMoved)
            updated.push_back(pointer);
        ForEachGesture([&](Gesture& gesture) {
            // A gesture's own copy keeps its previous position of this frame.
            for (const Pointer& held : gesture.m_Pointers)
                if (held.id == pointer.id)
                {
                    Pointer mine = pointer;
                    mine.previousPosition = held.previousPosition;
                    gesture.Feed(mine, input.phase);
                    return;
                }
        });
    }
    ForEachGesture([](Gesture& gesture) { gesture.FrameDone(); });

    if (!pressed.empty())
        OnPointersPressed.Raise(*this, pressed);
    if (!updated.empty())
        OnPointersUpdated.Raise(*this, updated);
    if (!released.empty())
        OnPointersReleased.Raise(*this, released);
}
}
