/*
 * Start works out the screen's left edge once, and Update then measures the text, compares the
 * ticker's right end with that edge and either moves the ticker or sends it back to StartX. The
 * text component is looked up on demand and kept.
 */
#include "Game/Map/NewsTicker.h"

#include "Game/Map/GameHud.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

Ref<RichText::RichTextBase> NewsTicker::get_Text()
{
    if (Text == nullptr)
        Text = GetComponent<RichText::RichTextBase>();
    return Text;
}

void NewsTicker::Start()
{
    Ref<GameHud> hud = GameHud::Instance();
    // Without a HUD or its camera, ScreenLeftX keeps the value it had.
    if (hud != nullptr && hud->hudCamera != nullptr)
        ScreenLeftX = hud->hudCamera->ScreenToWorldPoint(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}).x;
}

void NewsTicker::Update()
{
    // With no text the last width stays, which is the constructor's 100 at first.
    if (Ref<RichText::RichTextBase> text = get_Text(); text != nullptr)
        TextWidth = text->bounds().size().x;
    Ref<NuvroEngine::Transform> own = transform();
    NuvroEngine::Vector3 local = own->localPosition();
    // The edge is a world x, so the world position is compared, while moving and restarting change
    // the local x. With width 0 and an edge of -10, x = -9 moves on and x = -10.5 restarts.
    if (own->position().x + TextWidth < ScreenLeftX)
        local.x = StartX;
    else
        local.x -= kSpeed * NuvroEngine::Time::deltaTime();
    own->set_localPosition(local);
}

void NewsTicker::ResetPosition()
{
    Ref<NuvroEngine::Transform> own = transform();
    NuvroEngine::Vector3 local = own->localPosition();
    local.x = StartX;
    own->set_localPosition(local);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::NewsTicker, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "NewsTicker")
{
    using Game::Map::NewsTicker;
    c.Field("StartX", &NewsTicker::StartX);
    c.Field("ScreenLeftX", &NewsTicker::ScreenLeftX);
    c.Field("TextWidth", &NewsTicker::TextWidth);
    c.Field("Text", &NewsTicker::Text, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Start", &NewsTicker::Start);
    c.Method("Update", &NewsTicker::Update);
    c.Method("ResetPosition", &NewsTicker::ResetPosition);
}
