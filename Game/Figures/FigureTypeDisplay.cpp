/*
 * Draws a figure's portrait and type icons on the widgets its fields point to. Setting a different
 * figure stores it and runs Refresh, which draws the portrait and its shadow from the definition,
 * then shows either the special object or the type icon with the other types beside it. The setter
 * compares only the reference, so after a change inside the same figure Refresh has to be called
 * directly. Portrait, icon and group widgets that are not set are skipped.
 */
#include "Game/Figures/FigureTypeDisplay.h"

#include <string>

#include "Game/Figures/TypeIconSprites.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
void ShowTypeSprite(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, const std::string& name)
{
    if (sprite.Get() != nullptr)
        sprite->Sprite().SetSprite(name);
}

void ShowTypeObject(const Ref<NuvroEngine::GameObject>& object, bool shown)
{
    if (object.Get() != nullptr)
        object->SetActive(shown);
}
} // namespace

void FigureTypeDisplay::ctor()
{
    otherTypeIcons = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteComponent>>(kOtherTypeCount);
}

void FigureTypeDisplay::OnEnable()
{
    // Drops whatever scale the object was left with when it was last disabled.
    transform()->set_localScale({1.0f, 1.0f, 1.0f});
}

void FigureTypeDisplay::set_Figure(Ref<FigureInstance> value)
{
    // Null counts as a different figure: it is stored, but Refresh then returns at once and the
    // last picture stays.
    if (value.Get() == figure.Get())
        return;
    figure = std::move(value);
    Refresh();
}

void FigureTypeDisplay::Refresh()
{
    if (figure.Get() == nullptr || figure->Definition.Get() == nullptr)
        return;
    const FigureDefinition& shown = *figure->Definition.Get();
    const std::string spriteName = System::String::Utf8Of(shown.IconSpriteName);
    ShowTypeSprite(portraitSprite, spriteName);
    ShowTypeSprite(portraitShadowSprite, spriteName);
    const int32_t type = shown.ValueA();
    // A special figure returns before the icons are touched, so they keep the sprites of the
    // figure shown before.
    if (type == TypeIconSprites::kSpecialType)
    {
        ShowTypeObject(specialTypeObject, true);
        ShowTypeObject(typeGroup, false);
        return;
    }
    // Both objects are switched back, as the figure shown before may have been a special one.
    ShowTypeObject(specialTypeObject, false);
    ShowTypeObject(typeGroup, true);
    if (const char* icon = TypeIconSprites::Of(type))
        ShowTypeSprite(typeIcon, icon);
    // The slot moves on only for a drawn type, so leaving out the figure's own makes no gap: type
    // 2 gives 5, 0, 1, 4, 3.
    int32_t slot = 0;
    for (const auto& [entryType, name] : TypeIconSprites::kEntries)
    {
        if (entryType == type)
            continue;
        // A type missing from the table skips no entry, so there can be more icons than sprites;
        // the rest are dropped.
        if (slot >= otherTypeIcons->Length())
            break;
        ShowTypeSprite((*otherTypeIcons.Get())[slot++], name);
    }
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::FigureTypeDisplay, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "FigureTypeDisplay")
{
    using Game::Figures::FigureTypeDisplay;
    c.Field("portraitSprite", &FigureTypeDisplay::portraitSprite);
    c.Field("portraitShadowSprite", &FigureTypeDisplay::portraitShadowSprite);
    c.Field("typeIcon", &FigureTypeDisplay::typeIcon);
    c.Field("specialTypeObject", &FigureTypeDisplay::specialTypeObject);
    c.Field("typeGroup", &FigureTypeDisplay::typeGroup);
    c.Field("otherTypeIcons", &FigureTypeDisplay::otherTypeIcons);
    c.Field("figure", &FigureTypeDisplay::figure);
    c.Method("ctor", &FigureTypeDisplay::ctor);
    c.Method("OnEnable", &FigureTypeDisplay::OnEnable);
    c.Method("get_Figure", &FigureTypeDisplay::get_Figure);
    c.Method("set_Figure", &FigureTypeDisplay::set_Figure);
    c.Method("Refresh", &FigureTypeDisplay::Refresh);
}
