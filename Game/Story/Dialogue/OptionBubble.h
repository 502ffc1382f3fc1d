#pragma once
// The selectable bubble in which the dialogue screen offers one action: an icon, a
// one-line caption with an outline in the action kind's colour, two decorations and a tap
// target. It shows one dialogue item and has two looks: available (full colour, taps on)
// and unavailable (greyed, taps off). Refresh applies the item and never changes the look.

#include <cstdint>

#include "Game/Story/Dialogue/Conversation.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Story
{
// What the bubbles read of the game's settings: the price of a paid mode, in the first
// currency. The application layer installs the source; without one the price is 0.
class OptionPriceSource
{
public:
    virtual ~OptionPriceSource() = default;
    virtual int32_t OptionPrice() = 0;

    static int32_t Current();
    // Installs the source (null removes it); the caller keeps ownership.
    static void Install(OptionPriceSource* source);
};

class OptionBubble : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kKindCount = 9;
    static constexpr int32_t kPlainVariant = 3;
    static constexpr int32_t kPaidModeKind = 3;
    static constexpr int32_t kCustomKind = 7;
    static constexpr NuvroEngine::Color kGrey{0.6f, 0.6f, 0.6f, 1.0f};
    static constexpr NuvroEngine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr const char* kPriceFormat = "x{0}";

    void ctor();
    void OnEnable() { Refresh(); }

    void SetEntry(ScriptRuntime::Ref<DialogueItem> entry, int32_t entryVariant);
    void set_Entry(ScriptRuntime::Ref<DialogueItem> entry);
    void set_Variant(int32_t entryVariant);
    const ScriptRuntime::Ref<DialogueItem>& get_Entry() const { return item; }
    int32_t get_Variant() const { return variant; }
    bool get_IsAvailable() const { return available; }

    // Full colour and taps on; nothing when already available.
    void MarkAvailable();
    // Grey and taps off; nothing when already unavailable.
    void MarkUnavailable();
    void SetAvailable(bool value) { value ? MarkAvailable() : MarkUnavailable(); }
    void Refresh();

    // The kind's outline colour (kinds 0 to 8).
    static NuvroEngine::Color KindColour(int32_t kind);
    static const char* KindIcon(int32_t kind);
    static const char* VariantIcon(int32_t variant);
    // The kind's caption key; null for the kinds without a fixed caption (4, 5 and 7).
    static const char* CaptionKey(int32_t kind);
    // The caption's outline in each look: white or grey without an item, the custom
    // item's own colour (at full strength even when grey, alpha 1), else the kind's
    // colour (halved when grey).
    static NuvroEngine::Color AvailableOutline(const DialogueItem* item);
    static NuvroEngine::Color UnavailableOutline(const DialogueItem* item);

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> tapTarget;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> icon;
    ScriptRuntime::Ref<RichText::RichTextBase> caption;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> firstDecoration;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> secondDecoration;
    ScriptRuntime::Ref<RichText::RichTextBase> secondaryLabel;
    bool available;
    ScriptRuntime::Ref<DialogueItem> item;
    int32_t variant;

private:
    void TintParts(NuvroEngine::Color colour, NuvroEngine::Color outline);
};
} // namespace Game::Story
