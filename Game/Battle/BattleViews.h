#pragma once
// The battle's view components: each side's battle camera, the split-screen controller
// over the two side cameras, and the full-screen fader of the battle's pauses.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class BattleCamera : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~BattleCamera() = default;

    void ctor() {}

    bool IsFirstSide() const { return m_IsFirstSide; }
    void set_IsFirstSide(bool value) { m_IsFirstSide = value; }

    bool m_IsFirstSide;
};

class SplitScreenView : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~SplitScreenView() = default;

    void ctor() {}

    bool IsSplit() const { return m_IsSplit; }

    bool m_IsSplit;
};

class ScreenFader : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~ScreenFader() = default;

    void ctor() {}

    bool IsFaded() const { return m_IsFaded; }

    bool m_IsFaded;
};
} // namespace Game::Battle
