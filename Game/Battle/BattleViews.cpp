/*
 * Registers the battle camera, split-screen view and fader with the script runtime, tying each
 * listed name to a C++ member.
 */
#include "Game/Battle/BattleViews.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::BattleCamera, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleCamera")
{
    using Game::Battle::BattleCamera;
    c.Field("isFirstSide", &BattleCamera::m_IsFirstSide);
    c.Method("ctor", &BattleCamera::ctor);
    // The side flag is registered as a field and also through a get_ and set_ pair; the C++ getter
    // carries no prefix, so its two names differ.
    c.Method("get_IsFirstSide", &BattleCamera::IsFirstSide);
    c.Method("set_IsFirstSide", &BattleCamera::set_IsFirstSide);
}

NUVRO_SCRIPT_CLASS(Game::Battle::SplitScreenView, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "SplitScreenView")
{
    using Game::Battle::SplitScreenView;
    c.Field("isSplit", &SplitScreenView::m_IsSplit);
    c.Method("ctor", &SplitScreenView::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Battle::ScreenFader, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "ScreenFader")
{
    using Game::Battle::ScreenFader;
    c.Field("isFaded", &ScreenFader::m_IsFaded);
    c.Method("ctor", &ScreenFader::ctor);
}
