/*
 * Sets the starting values of a conversation asset, finds its variants by id and makes the
 * dialogue screen's action items. A new conversation gets empty lists for its lines, variants and
 * extra records, so they can be filled without first being created. GetVariant still copes with a
 * missing list or null entries. The registrations at the end expose fields and methods to the
 * script runtime, and DialogueItem adds a traversal function for the references held by its
 * callback.
 */
#include "Game/Story/Dialogue/Conversation.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

void Conversation::ctor()
{
    showBackPanel = true;
    // The -1 values here and below keep an unset number apart from a real 0.
    leftReservedA = leftReservedB = -1;
    rightReservedA = rightReservedB = -1;
    reservedPairA = reservedPairB = -1;
    offeredMissionId = -1;
    completedEntryId = -1;
    // Starts as an empty string object, not a null reference.
    achievementId = System::String::New("");
    extraRecords = ScriptRuntime::New<RecordList<ConversationExtra>>();
    lines = ScriptRuntime::New<RecordList<ConversationLine>>();
    variants = ScriptRuntime::New<RecordList<ConversationVariant>>();
    // The base ctor runs last, after this class has set its own fields.
    NuvroEngine::ScriptableObject::ctor();
}

// Walks the list in order and compares ids, as a variant's index need not equal its id. With ids
// 2, 5, 5, asking for 5 gives the entry at index 1. Null entries are passed over, and a missing
// list gives the same null as no match.
Ref<ConversationVariant> Conversation::GetVariant(int32_t variantId) const
{
    if (variants.Get() == nullptr)
        return nullptr;
    const int32_t count = variants->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ConversationVariant> variant = (*variants.Get())[i];
        if (variant.Get() != nullptr && variant->id == variantId)
            return variant;
    }
    return nullptr;
}

Ref<DialogueItem> DialogueItem::Create(int32_t itemKind)
{
    Ref<DialogueItem> item = ScriptRuntime::New<DialogueItem>();
    // The ctor is called by hand because New is given no kind to pass on. Only the kind is set
    // here; the other fields are for the caller to fill.
    item->ctor(itemKind);
    return item;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::Conversation, NuvroEngine::ScriptableObject, "Game.Story.dll", "Game.Story", "Conversation")
{
    using Game::Story::Conversation;
    c.Field("useVariants", &Conversation::useVariants);
    c.Field("showBackPanel", &Conversation::showBackPanel);
    c.Field("reservedFlag", &Conversation::reservedFlag);
    c.Field("startsBattle", &Conversation::startsBattle);
    c.Field("opensTarget", &Conversation::opensTarget);
    c.Field("target", &Conversation::target);
    c.Field("sendsRequest", &Conversation::sendsRequest);
    c.Field("requestName", &Conversation::requestName);
    c.Field("requestArgument", &Conversation::requestArgument);
    c.Field("fixedSpeakers", &Conversation::fixedSpeakers);
    c.Field("leftSpeakerId", &Conversation::leftSpeakerId);
    c.Field("rightSpeakerId", &Conversation::rightSpeakerId);
    c.Field("leftReservedA", &Conversation::leftReservedA);
    c.Field("leftReservedB", &Conversation::leftReservedB);
    c.Field("leftPose", &Conversation::leftPose);
    c.Field("leftFace", &Conversation::leftFace);
    c.Field("rightReservedA", &Conversation::rightReservedA);
    c.Field("rightReservedB", &Conversation::rightReservedB);
    c.Field("rightPose", &Conversation::rightPose);
    c.Field("rightFace", &Conversation::rightFace);
    c.Field("offeredMissionId", &Conversation::offeredMissionId);
    c.Field("completedEntryId", &Conversation::completedEntryId);
    c.Field("achievementId", &Conversation::achievementId);
    c.Field("hideLeftSpeaker", &Conversation::hideLeftSpeaker);
    c.Field("hideRightSpeaker", &Conversation::hideRightSpeaker);
    c.Field("reservedValueA", &Conversation::reservedValueA);
    c.Field("reservedValueB", &Conversation::reservedValueB);
    c.Field("reservedPairA", &Conversation::reservedPairA);
    c.Field("reservedPairB", &Conversation::reservedPairB);
    c.Field("extraRecords", &Conversation::extraRecords);
    c.Field("lines", &Conversation::lines);
    c.Field("variants", &Conversation::variants);
    c.Method("ctor", &Conversation::ctor);
    c.Method("GetVariant", &Conversation::GetVariant);
}

namespace
{
// Hands the references held by the item's callback to the visitor. The callback is the one member
// of DialogueItem with no Field line in its registration, so this function is what leads the
// visitor to it.
void TraverseDialogueItem(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The cast is unchecked. It holds because the function is registered for DialogueItem alone
    // and must not be reused for another class.
    static_cast<Game::Story::DialogueItem*>(object)->callback.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Story::DialogueItem, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "DialogueItem")
{
    using Game::Story::DialogueItem;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Traverse(&TraverseDialogueItem);
    c.Field("kind", &DialogueItem::kind);
    c.Field("icon", &DialogueItem::icon);
    c.Field("caption", &DialogueItem::caption);
    c.Field("colour", &DialogueItem::colour);
    c.Field("shopEntryId", &DialogueItem::shopEntryId);
    c.Field("priceCurrency", &DialogueItem::priceCurrency);
    c.Field("price", &DialogueItem::price);
    c.Field("target", &DialogueItem::target);
    // This ctor takes the kind as its argument, unlike Conversation's, which takes none.
    c.Method("ctor", &Game::Story::DialogueItem::ctor);
}
