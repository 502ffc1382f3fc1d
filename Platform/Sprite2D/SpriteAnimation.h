#pragma once
// Frame animation of a sprite: clips of sprite ids played at a frame rate, and a cycler
// that steps a sprite through a list at a fixed interval. Both are stepped by their
// caller's frame delta, so nothing here reads a clock.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/ToolkitEvent.h"

namespace Sprite2D
{
enum class WrapMode
{
    kOnce,     // stops on the last frame and raises the finish event
    kLoop,
    kPingPong, // forwards then backwards, without showing the end frames twice
};

struct AnimationClip
{
    std::string name;
    std::vector<int> frames; // sprite ids of the sprite's collection
    float fps = 30;
    WrapMode wrap = WrapMode::kLoop;
};

class ClipPlayer
{
public:
    explicit ClipPlayer(Sprite& sprite, std::vector<AnimationClip> clips = {});

    void AddClip(AnimationClip clip) { m_Clips.push_back(std::move(clip)); }
    // A name the player lacks logs an error line and leaves the current clip playing.
    bool Play(std::string_view name);
    void Stop() { m_Playing = false; }
    bool IsPlaying() const { return m_Playing; }
    const AnimationClip* CurrentClip() const;
    int CurrentFrame() const { return m_Frame; }

    void Update(float deltaTime);

    Event<ClipPlayer&, const AnimationClip&> OnFinish;

private:
    void Show(int frame);

    Sprite& m_Sprite;
    std::vector<AnimationClip> m_Clips;
    int m_Clip = -1;
    int m_Frame = 0;
    float m_Time = 0;
    bool m_Playing = false;
};

class SpriteCycler
{
public:
    SpriteCycler(Sprite& sprite, std::vector<int> spriteIds, float interval);

    void Update(float deltaTime);
    int Index() const { return m_Index; }

private:
    Sprite& m_Sprite;
    std::vector<int> m_Ids;
    float m_Interval;
    float m_Time = 0;
    int m_Index = 0;
};
}
