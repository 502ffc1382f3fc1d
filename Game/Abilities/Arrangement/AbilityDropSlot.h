#pragma once
// One place of the arrangement screen's ability row: it holds at most one card, can be
// locked, shows a marked or plain look, and lists captions that tell which stat the
// placed ability changes and in which direction once its position differs from before.

#include <cstdint>
#include <string>

#include "Game/Abilities/Arrangement/ArrangementAbilityCard.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Abilities
{
class AbilityDropSlot : public NuvroEngine::NovaBehaviour
{
public:
    using CaptionArray = ScriptRuntime::Array<ScriptRuntime::Ref<RichText::RichTextBase>>;

    static constexpr const char* kMarkedSprite = "DropSlotMarked";
    static constexpr const char* kPlainSprite = "DropSlotPlain";
    // The caption keys by what the ability changes, the caption's format (the stat, then
    // the direction) and the two direction words.
    static constexpr const char* kCaptionKeys[] = {"caption_stat_a", "caption_stat_b", "caption_stat_c", "caption_stat_d",
                                                   "caption_stat_e", "caption_stat_f", "caption_stat_g"};
    static constexpr const char* kCaptionFormat = "{0} {1}";
    static constexpr const char* kRaisedWord = "up";
    static constexpr const char* kLoweredWord = "down";
    static constexpr const char* kStatusKindError = "AbilityDropSlot: the status kind is out of range (1 to 29): ";
    static const NuvroEngine::Color kRaisedCaptionColour;
    static const NuvroEngine::Color kLoweredCaptionColour;

    // The caption key of an ability of the kind (the status kind for kind 2), or none.
    static const char* CaptionKey(int32_t kind, int32_t statusKind, int32_t shareKind, float amountMiddle);

    void Awake();
    // Nothing for the card held; else holds it and refreshes.
    void SetCard(ScriptRuntime::Ref<ArrangementAbilityCard> card);
    void Refresh();
    void RefreshCaptions();
    void ClearCaptions();
    // Shows the next caption line with the text; false once every line is in use.
    bool AddCaption(ScriptRuntime::Ref<System::String> text, NuvroEngine::Color colour);
    void SetMarked(int32_t value);
    void SetLocked(bool value);

    const ScriptRuntime::Ref<ArrangementAbilityCard>& Card() const { return m_Card; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& Extra() const { return m_Extra; }
    void set_Extra(ScriptRuntime::Ref<ScriptRuntime::Object> value) { m_Extra = std::move(value); }
    int32_t Marked() const { return m_Marked; }
    bool Locked() const { return m_Locked; }

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> MarkerSprite;
    ScriptRuntime::Ref<NuvroEngine::Component> LockObject;
    ScriptRuntime::Ref<Sprite2DToolkit::SlicedSpriteComponent> TintSprite;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> HitArea;
    ScriptRuntime::Ref<CaptionArray> Captions;
    int32_t CaptionCount;
    ScriptRuntime::Ref<ArrangementAbilityCard> m_Card;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Extra;
    int32_t m_Marked;
    bool m_Locked;

private:
    // Adds the caption of a status kind; a kind out of range logs an error instead.
    void AddStatusCaption(int32_t statusKind, float amountMiddle, const std::string& direction, NuvroEngine::Color colour);
    void AddCaptionOfKey(const char* key, const std::string& direction, NuvroEngine::Color colour);
};
} // namespace Game::Abilities
