/*
 * Turns a dialogue item into what its bubble shows, using a fixed table of icon, colour and
 * caption key per kind. Enabling the component or setting its item or variant runs Refresh, which
 * fills in the icon, outline and caption. The available and unavailable looks are a separate path
 * that retints the parts and switches the tap target, guarded by a flag so that repeated calls do
 * nothing. Prices come from a single source shared by the bubbles. Parts may be null and are
 * checked before use.
 */
#include "Game/Story/Dialogue/OptionBubble.h"

#include <string>
#include <utility>

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
namespace
{
using NuvroEngine::Color;
using ScriptRuntime::Ref;

// A plain pointer that is not owned here: the owner has to install null before destroying its
// source, or the next price request would call a dead object.
OptionPriceSource* s_OptionPriceSource = nullptr;

// One row per kind. Colours are bytes from 0 to 255, and a null captionKey means the kind has no
// fixed caption.
struct KindLook
{
    const char* icon;
    uint8_t r, g, b;
    const char* captionKey;
};

// Kind 7 takes the item's own icon, colour and caption.
constexpr KindLook kKindLooks[OptionBubble::kKindCount] = {
    {"OptionTalk", 81, 17, 108, "dialogue_option_talk"},
    {"OptionBattle", 175, 75, 124, "dialogue_option_battle"},
    {"OptionShop", 83, 92, 59, "dialogue_option_shop"},
    {"OptionModes", 27, 27, 27, "dialogue_option_modes"},
    {"OptionNone", 0, 0, 0, nullptr},
    {"OptionOpen", 0, 0, 0, nullptr},
    {"OptionScreen", 27, 27, 27, "dialogue_option_screen"},
    {"OptionCustom", 27, 27, 27, nullptr},
    {"OptionScreenB", 27, 27, 27, "dialogue_option_screen_b"},
};
// Indexed by variants 0 to 2. The plain variant, 3, lies just past the end and has no icon of its
// own.
constexpr const char* kVariantIcons[3] = {"OptionModeEasy", "OptionModeNormal", "OptionModeHard"};

// Kinds outside the table, such as -1 or 9, give null, and each caller picks its own fallback:
// white, an empty icon name or no caption key.
const KindLook* LookOf(int32_t kind)
{
    return kind >= 0 && kind < OptionBubble::kKindCount ? &kKindLooks[kind] : nullptr;
}

void SetLabelColour(const Ref<RichText::RichTextBase>& label, Color colour)
{
    if (label != nullptr)
        label->set_color(colour);
}

void TintSprite(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, Color colour)
{
    if (sprite != nullptr)
        sprite->Sprite().SetColor(Sprite2D::Color{colour.r, colour.g, colour.b, colour.a});
}

// Deactivates the whole game object, so the part stays hidden until something activates it again.
void Hide(const Ref<NuvroEngine::Component>& part)
{
    if (part != nullptr)
        part->gameObject()->SetActive(false);
}
} // namespace

int32_t OptionPriceSource::Current()
{
    // Asked anew on each call, so a changed price appears at the next Refresh.
    return s_OptionPriceSource != nullptr ? s_OptionPriceSource->OptionPrice() : 0;
}

void OptionPriceSource::Install(OptionPriceSource* source)
{
    s_OptionPriceSource = source;
}

void OptionBubble::ctor()
{
    // Starting as available lets the first MarkUnavailable take effect, while a first
    // MarkAvailable has nothing to do.
    available = true;
    variant = kPlainVariant;
}

Color OptionBubble::KindColour(int32_t kind)
{
    const KindLook* look = LookOf(kind);
    if (look == nullptr)
        return kWhite;
    // Scales bytes to the 0 to 1 range: kind 0, with 81, 17 and 108, becomes about 0.32, 0.07 and
    // 0.42.
    return Color{look->r / 255.0f, look->g / 255.0f, look->b / 255.0f, 1.0f};
}

const char* OptionBubble::KindIcon(int32_t kind)
{
    const KindLook* look = LookOf(kind);
    return look != nullptr ? look->icon : "";
}

const char* OptionBubble::VariantIcon(int32_t entryVariant)
{
    return entryVariant >= 0 && entryVariant < 3 ? kVariantIcons[entryVariant] : "";
}

const char* OptionBubble::CaptionKey(int32_t kind)
{
    const KindLook* look = LookOf(kind);
    return look != nullptr ? look->captionKey : nullptr;
}

Color OptionBubble::AvailableOutline(const DialogueItem* entry)
{
    if (entry == nullptr)
        return kWhite;
    // A custom colour keeps its own alpha here, whereas the unavailable outline forces alpha to 1.
    return entry->kind == kCustomKind ? entry->colour : KindColour(entry->kind);
}

Color OptionBubble::UnavailableOutline(const DialogueItem* entry)
{
    if (entry == nullptr)
        return kGrey;
    if (entry->kind == kCustomKind)
        return Color{entry->colour.r, entry->colour.g, entry->colour.b, 1.0f};
    const Color kindColour = KindColour(entry->kind);
    // Halves the channels but not alpha: kind 1 has a red of 175 / 255, about 0.69, which drops to
    // about 0.34.
    return Color{kindColour.r * 0.5f, kindColour.g * 0.5f, kindColour.b * 0.5f, 1.0f};
}

// Stores both values before the single Refresh, so a new item is never drawn with the previous
// item's variant.
void OptionBubble::SetEntry(Ref<DialogueItem> entry, int32_t entryVariant)
{
    item = std::move(entry);
    variant = entryVariant;
    Refresh();
}

void OptionBubble::set_Entry(Ref<DialogueItem> entry)
{
    item = std::move(entry);
    Refresh();
}

void OptionBubble::set_Variant(int32_t entryVariant)
{
    variant = entryVariant;
    Refresh();
}

void OptionBubble::TintParts(Color colour, Color outline)
{
    TintSprite(icon, colour);
    SetLabelColour(caption, colour);
    // The outline is passed separately because it carries the kind's colour, while the parts
    // themselves turn plain white or grey. The secondary label's outline is left alone.
    if (caption != nullptr)
        caption->set_outlineColor(NuvroEngine::Color32::op_Implicit(outline));
    TintSprite(firstDecoration, colour);
    TintSprite(secondDecoration, colour);
    SetLabelColour(secondaryLabel, colour);
}

void OptionBubble::MarkAvailable()
{
    if (available)
        return;
    TintParts(kWhite, AvailableOutline(item.Get()));
    if (tapTarget != nullptr)
        tapTarget->set_enabled(true);
    available = true;
}

void OptionBubble::MarkUnavailable()
{
    if (!available)
        return;
    TintParts(kGrey, UnavailableOutline(item.Get()));
    if (tapTarget != nullptr)
        tapTarget->set_enabled(false);
    available = false;
}

// Without an item it returns at once and leaves the parts as they were. Otherwise the icon and
// outline are set first, and the caption is shown only if a text is found for it.
void OptionBubble::Refresh()
{
    if (item == nullptr)
        return;
    // Hidden up front so that the early returns below cannot leave a previous item's caption on
    // screen. Only the caption is turned on again in this method; the decorations stay hidden.
    Hide(caption);
    Hide(firstDecoration);
    Hide(secondDecoration);
    const bool custom = item->kind == kCustomKind;
    if (icon != nullptr)
        icon->Sprite().SetSprite(custom ? (System::String::Utf8Of(item->icon)) : std::string(KindIcon(item->kind)));
    if (caption != nullptr)
        caption->set_outlineColor(NuvroEngine::Color32::op_Implicit(custom ? item->colour : KindColour(item->kind)));

    Ref<System::String> text;
    if (custom)
    {
        // A custom item without a caption ends here, with its icon and outline already applied.
        if (item->caption == nullptr || item->caption->IsEmpty())
            return;
        text = item->caption->Resolve();
    }
    else if (item->kind == kPaidModeKind && variant >= 0 && variant < kPlainVariant)
    {
        // Replaces the kind's icon set above: variant 1 shows OptionModeNormal. A paid mode with
        // the plain variant skips this branch and gets its kind's caption instead of a price.
        if (icon != nullptr)
            icon->Sprite().SetSprite(VariantIcon(variant));
        std::string price = kPriceFormat;
        // A price of 25 turns "x{0}" into "x25". The format has to keep its "{0}", since replace
        // throws when find returns npos.
        price.replace(price.find("{0}"), 3, std::to_string(OptionPriceSource::Current()));
        text = System::String::New(price);
    }
    else if (const char* key = CaptionKey(item->kind))
    {
        text = System::String::New(Game::Core::LocalizationService::GetText(key));
    }
    else
    {
        // Reached by kinds 4 and 5, whose caption key is null, and by kinds outside the table.
        return;
    }
    if (caption != nullptr)
    {
        caption->gameObject()->SetActive(true);
        caption->set_text(text);
    }
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::OptionBubble, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "OptionBubble")
{
    using Game::Story::OptionBubble;
    c.Field("tapTarget", &OptionBubble::tapTarget);
    c.Field("icon", &OptionBubble::icon);
    c.Field("caption", &OptionBubble::caption);
    c.Field("firstDecoration", &OptionBubble::firstDecoration);
    c.Field("secondDecoration", &OptionBubble::secondDecoration);
    c.Field("secondaryLabel", &OptionBubble::secondaryLabel);
    c.Field("available", &OptionBubble::available);
    // Flagged private and not serialized, unlike the other fields, so the item has to be set at
    // run time.
    c.Field("item", &OptionBubble::item, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("variant", &OptionBubble::variant);
    c.Method("OnEnable", &OptionBubble::OnEnable);
    c.Method("SetEntry", &OptionBubble::SetEntry);
    c.Method("set_Entry", &OptionBubble::set_Entry);
    c.Method("set_Variant", &OptionBubble::set_Variant);
    c.Method("get_Variant", &OptionBubble::get_Variant);
    c.Method("get_IsAvailable", &OptionBubble::get_IsAvailable);
    c.Method("MarkAvailable", &OptionBubble::MarkAvailable);
    c.Method("MarkUnavailable", &OptionBubble::MarkUnavailable);
    c.Method("SetAvailable", &OptionBubble::SetAvailable);
    c.Method("Refresh", &OptionBubble::Refresh);
}
