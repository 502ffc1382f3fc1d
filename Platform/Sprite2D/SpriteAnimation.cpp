/*
 * Steps a sprite through frames using the caller's deltas. Play picks a clip and shows its first
 * frame; Update then adds to the elapsed time, derives the frame from the whole of it and calls
 * Show when the frame changes. SpriteCycler instead keeps only the time left over from its last
 * step.
 */
#include "Platform/Sprite2D/SpriteAnimation.h"

#include <cmath>
#include <memory>

namespace Sprite2D
{
ClipPlayer::ClipPlayer(Sprite& sprite, std::vector<AnimationClip> clips) : m_Sprite(sprite), m_Clips(std::move(clips))
{
}

bool ClipPlayer::Play(std::string_view name)
{
    for (size_t i = 0; i < m_Clips.size(); ++i)
        if (m_Clips[i].name == name)
        {
            m_Clip = static_cast<int>(i);
            m_Time = 0;
            m_Playing = !m_Clips[i].frames.empty();
            Show(0);
            return true;
        }
    LogError("Animation clip \"" + std::string(name) + "\" not found");
    return false;
}

const AnimationClip* ClipPlayer::CurrentClip() const
{
    return m_Clip >= 0 ? &m_Clips[static_cast<size_t>(m_Clip)] : nullptr;
}

void ClipPlayer::Show(int frame)
{
    const AnimationClip* clip = CurrentClip();
    if (!clip || clip->frames.empty())
        return;
    m_Frame = frame;
    m_Sprite.SetSprite(clip->frames[static_cast<size_t>(frame)]);
}

void ClipPlayer::Update(float deltaTime)
{
    const AnimationClip* clip = CurrentClip();
    // Play starts only clips that have frames, so the count below is never zero; the negated
    // comparisons also turn NaN away.
    if (!m_Playing || !clip || !(clip->fps > 0) || !(deltaTime > 0))
        return;
    m_Time += deltaTime;
    int count = static_cast<int>(clip->frames.size());
    double elapsedFrames = std::floor(static_cast<double>(m_Time) * clip->fps);
    int frame = 0;
    switch (clip->wrap)
    {
    case WrapMode::kOnce:
        if (elapsedFrames >= count - 1)
        {
            Show(count - 1);
            // Cleared before the event, so a handler that calls Play keeps its new clip running.
            m_Playing = false;
            OnFinish.Raise(*this, *clip);
            return;
        }
        frame = static_cast<int>(elapsedFrames);
        break;
    case WrapMode::kLoop:
        frame = static_cast<int>(std::fmod(elapsedFrames, count));
        break;
    case WrapMode::kPingPong:
    {
        // Three frames give a period of 4: positions 0, 1, 2, 3 show frames 0, 1, 2, 1.
        int period = count > 1 ? 2 * (count - 1) : 1;
        int at = static_cast<int>(std::fmod(elapsedFrames, period));
        frame = at < count ? at : period - at;
        break;
    }
    }
    if (frame != m_Frame)
        Show(frame);
}

SpriteCycler::SpriteCycler(Sprite& sprite, std::vector<int> spriteIds, float interval)
    : m_Sprite(sprite), m_Ids(std::move(spriteIds)), m_Interval(interval)
{
    if (!m_Ids.empty())
        m_Sprite.SetSprite(m_Ids[0]);
}

void SpriteCycler::Update(float deltaTime)
{
    if (m_Ids.size() < 2 || !(m_Interval > 0) || !(deltaTime > 0))
        return;
    m_Time += deltaTime;
    int steps = 0;
    // A long delta takes several steps but sets the sprite once: 1.0 at an interval of 0.5 moves
    // two ids on.
    while (m_Time >= m_Interval)
    {
        m_Time -= m_Interval;
        ++steps;
    }
    if (steps == 0)
        return;
    m_Index = (m_Index + steps) % static_cast<int>(m_Ids.size());
    m_Sprite.SetSprite(m_Ids[static_cast<size_t>(m_Index)]);
}
}
