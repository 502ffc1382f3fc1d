/*
 * Keeps a list of saved follow speeds and a counter that numbers them, and wraps both in an enter
 * and leave pair that also switches player input, the head-up display and the hub object. A
 * sequence calls Enter, keeps the number it answers and hands that number to Leave. The list and
 * the counter are function statics shared by every caller, and they last until ResetStatics.
 */
#include "Game/Missions/MapHub/MapCinemaFrame.h"

#include <vector>

#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions::MapCinemaFrame
{
using Game::Map::GameContext;
using ScriptRuntime::Ref;

namespace
{
struct SavedSpeed
{
    int32_t save;
    float speed;
};

std::vector<SavedSpeed>& Saves()
{
    static std::vector<SavedSpeed> saves;
    return saves;
}

int32_t& NextSave()
{
    static int32_t next = 1;
    return next;
}
} // namespace

Ref<Game::Map::MapCameraFollow> Follow()
{
    const Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr)
        return nullptr;
    // The touch camera's own follow component wins; the one on the map camera is the fallback.
    if (context->TouchCamera != nullptr && context->TouchCamera->Follow != nullptr)
        return context->TouchCamera->Follow;
    return context->MapCamera() != nullptr ? context->MapCamera()->GetComponent<Game::Map::MapCameraFollow>() : nullptr;
}

int32_t PushFollowSpeed(float speed)
{
    const Ref<Game::Map::MapCameraFollow> follow = Follow();
    // The number advances even without a follow component, so each Enter has a save to hand to
    // Leave.
    const int32_t save = NextSave()++;
    Saves().push_back({save, follow != nullptr ? follow->FollowSpeed : 0.0f});
    if (follow != nullptr)
        follow->FollowSpeed = speed;
    return save;
}

void PopFollowSpeed(int32_t save)
{
    std::vector<SavedSpeed>& saves = Saves();
    for (size_t i = 0; i < saves.size(); ++i)
    {
        // A save that is unknown or already ended matches nothing, and the camera keeps its speed.
        if (saves[i].save != save)
            continue;
        // Example: at speed 5, save 1 stores 5 and save 2 stores 1. Ending save 1 first hands 5 to
        // save 2, whose end then writes 5 to the camera.
        if (i + 1 < saves.size())
            saves[i + 1].speed = saves[i].speed;
        else if (const Ref<Game::Map::MapCameraFollow> follow = Follow(); follow != nullptr)
            follow->FollowSpeed = saves[i].speed;
        saves.erase(saves.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void FollowTarget(Ref<NuvroEngine::Transform> target)
{
    const Ref<Game::Map::MapCameraFollow> follow = Follow();
    if (follow == nullptr)
        return;
    // Without a context or path finder the null itself is passed on as the target.
    if (target == nullptr)
        if (const Ref<GameContext> context = GameContext::Instance(); context != nullptr && context->PathFinder != nullptr)
            target = context->PathFinder->transform();
    follow->set_Target(std::move(target));
}

void SetControlsEnabled(bool enabled)
{
    if (const Ref<GameContext> context = GameContext::Instance(); context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->SetAcceptsInput(enabled);
}

int32_t Enter()
{
    SetControlsEnabled(false);
    if (const Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance(); hud != nullptr)
    {
        hud->HideButtons(true);
        hud->Show(kPanelSeconds);
        Game::Map::GameHud::HideWidgetsWithout();
    }
    if (const Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current(); hub != nullptr)
        hub->gameObject()->SetActive(false);
    return PushFollowSpeed(1.0f);
}

void Leave(int32_t save)
{
    if (const Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance(); hud != nullptr)
    {
        hud->Hide(kPanelSeconds);
        hud->ShowButtons();
    }
    if (const Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current(); hub != nullptr)
        hub->gameObject()->SetActive(true);
    // Widgets are asked for only once the hub is active again, the reverse of the order in Enter.
    if (const Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance(); hud != nullptr)
        hud->ShowAvailableWidgets();
    PopFollowSpeed(save);
    FollowTarget(nullptr);
    SetControlsEnabled(true);
}

void ResetStatics()
{
    Saves().clear();
    NextSave() = 1;
}
} // namespace Game::Missions::MapCinemaFrame
