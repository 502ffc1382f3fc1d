// The conversation asset and its records: the asset's defaults, the variant look-up,
// the payload each line kind is made with, and copies of lines that share nothing that
// the copy may change.

#include "Game/Story/Dialogue/Conversation.h"

#include <gtest/gtest.h>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Story;
using ScriptRuntime::Ref;

// Each test gets a fresh conversation asset. Lines, variants, rewards and actions are made inside
// the tests themselves, and the copy tests work on those records without touching the asset.
class ConversationTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first here and goes down last in TearDown, so the asset is
        // created and destroyed while the base is still in place.
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Conversation = NuvroEngine::ScriptableObject::CreateInstance<Conversation>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use m_Conversation
        // without a null check of their own.
        ASSERT_NE(nullptr, m_Conversation);
    }
    void TearDown() override
    {
        NuvroEngine::Object::DestroyImmediate(m_Conversation.Get(), true);
        m_Conversation = nullptr;
        ScriptLoopTest::TearDown();
    }

    Ref<Conversation> m_Conversation;
};

TEST_F(ConversationTest, ANewConversationShowsItsBackPanelAndOffersNothing)
{
    EXPECT_TRUE(m_Conversation->showBackPanel);
    EXPECT_FALSE(m_Conversation->useVariants);
    EXPECT_EQ(-1, m_Conversation->offeredMissionId);
    EXPECT_EQ(-1, m_Conversation->completedEntryId);
    // The default is an empty string, not null. The check is fatal because the next line
    // dereferences the pointer.
    ASSERT_NE(nullptr, m_Conversation->achievementId);
    EXPECT_EQ("", m_Conversation->achievementId->ToUtf8());
    EXPECT_EQ(-1, m_Conversation->leftReservedA);
    EXPECT_EQ(-1, m_Conversation->rightReservedB);
    EXPECT_EQ(0, m_Conversation->lines->Count());
    EXPECT_EQ(0, m_Conversation->variants->Count());
    EXPECT_EQ(0, m_Conversation->extraRecords->Count());
}

TEST_F(ConversationTest, TheFirstVariantOfAnIdIsFoundAndNoneOnAnEmptyList)
{
    // The look-up runs before anything is added, so an empty list has to give null and not a
    // made-up variant.
    EXPECT_EQ(nullptr, m_Conversation->GetVariant(1));
    Ref<ConversationVariant> two = ConversationVariant::Create(2);
    Ref<ConversationVariant> firstFour = ConversationVariant::Create(4);
    Ref<ConversationVariant> secondFour = ConversationVariant::Create(4);
    // The order of insertion matters: the two variants with id 4 must go in as first and second
    // for the duplicate check below to mean anything.
    for (const Ref<ConversationVariant>& variant : {two, firstFour, secondFour})
        m_Conversation->variants->Add(variant);
    // Compared by address, because both variants carry id 4 and comparing ids could not tell a
    // first match from a last one.
    EXPECT_EQ(firstFour.Get(), m_Conversation->GetVariant(4).Get());
    EXPECT_EQ(two.Get(), m_Conversation->GetVariant(2).Get());
    // 8 is a valid avatar id, yet no variant here has it, so the result is null and not some other
    // variant.
    EXPECT_EQ(nullptr, m_Conversation->GetVariant(8));
    EXPECT_EQ(0, two->lines->Count());
    EXPECT_EQ(-1, two->leftReservedB);
}

TEST_F(ConversationTest, EachLineKindIsMadeWithItsOwnPayload)
{
    // One row per line kind. The value -1 keeps a missing collection apart from an empty one: kind
    // 2 expects 0 rewards, an array of length zero, while kind 0 expects -1, no array at all.
    const struct
    {
        int32_t kind;
        int32_t options;  // -1: no list
        int32_t rewards;  // -1: no array
        bool action;
    } kinds[] = {{0, -1, -1, false}, {1, 3, -1, false}, {2, -1, 0, false}, {3, -1, -1, false}, {4, -1, -1, true}};
    for (const auto& c : kinds)
    {
        Ref<ConversationLine> line = ConversationLine::Create(c.kind);
        EXPECT_EQ(c.kind, line->get_Kind());
        // The collection is tested for null before it is counted, and the streamed kind names the
        // failing row, since the loop runs on after a failed EXPECT.
        EXPECT_EQ(c.options, line->options.Get() != nullptr ? line->options->Count() : -1) << c.kind;
        EXPECT_EQ(c.rewards, line->rewards.Get() != nullptr ? line->rewards->Length() : -1) << c.kind;
        EXPECT_EQ(c.action, line->action.Get() != nullptr) << c.kind;
        // These defaults hold for every kind, also for those that show no text or mission: -1 for
        // the mission and empty, non-null strings.
        EXPECT_EQ(-1, line->missionId);
        EXPECT_EQ("", line->text->ToUtf8());
        EXPECT_EQ("", line->textKey->ToUtf8());
    }
    Ref<ConversationLine> options = ConversationLine::Create(1);
    // The options must be separate objects; one option placed in the list three times would pass
    // the count above, but setting its text would change all three choices.
    EXPECT_NE((*options->options.Get())[0].Get(), (*options->options.Get())[1].Get());
    EXPECT_EQ("", (*options->options.Get())[2]->text->ToUtf8());
    EXPECT_FLOAT_EQ(1.0f, ConversationLine::Create(4)->action->volume);
}

TEST_F(ConversationTest, ACopiedOfferKeepsItsValuesAndHasTextsOfItsOwn)
{
    Ref<ConversationLine> offer = ConversationLine::Create(3);
    offer->price = 250;
    offer->priceCurrency = 1;
    offer->missionId = 17;
    offer->characterSpeaks = true;
    // A real array is needed here: with null on both sides the same-array check below would pass
    // without proving anything.
    offer->formatArguments = ScriptRuntime::NewArray<Ref<System::String>>(1);
    // Only the title is set. The body stays null, so one copy covers both a present and a missing
    // text pair.
    offer->offerTitle = ScriptRuntime::New<Game::Core::TextKeyPair>();
    offer->offerTitle->Text = System::String::New("Deal");
    offer->offerTitle->Key = System::String::New("offer.title");

    Ref<ConversationLine> copy = offer->Clone();
    EXPECT_EQ(3, copy->get_Kind());
    EXPECT_EQ(250, copy->price);
    EXPECT_EQ(1, copy->priceCurrency);
    EXPECT_EQ(17, copy->missionId);
    EXPECT_TRUE(copy->characterSpeaks);
    EXPECT_EQ(offer->formatArguments.Get(), copy->formatArguments.Get());
    ASSERT_NE(nullptr, copy->offerTitle);
    // The address must differ while the contents match, so that giving the copy another title
    // leaves the original offer alone.
    EXPECT_NE(offer->offerTitle.Get(), copy->offerTitle.Get());
    EXPECT_EQ("Deal", copy->offerTitle->Text->ToUtf8());
    EXPECT_EQ("offer.title", copy->offerTitle->Key->ToUtf8());
    EXPECT_EQ(nullptr, copy->offerBody) << "a missing text stays missing";
    EXPECT_EQ(nullptr, copy->action);
}

TEST_F(ConversationTest, CopiedOptionsRewardsAndActionsAreCopiesOfTheirOwn)
{
    Ref<ConversationLine> choice = ConversationLine::Create(1);
    // Ids 10, 11 and 12 differ per option, so a copy that mixed up the order would be noticed.
    for (int32_t i = 0; i < 3; ++i)
    {
        (*choice->options.Get())[i]->optionId = 10 + i;
        (*choice->options.Get())[i]->text = System::String::New(i == 0 ? "yes" : "no");
    }
    Ref<ConversationLine> choiceCopy = choice->Clone();
    ASSERT_NE(choice->options.Get(), choiceCopy->options.Get());
    // A new options line already holds three options. A copy that appended to them instead of
    // replacing them would count six.
    ASSERT_EQ(3, choiceCopy->options->Count());
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE((*choice->options.Get())[i].Get(), (*choiceCopy->options.Get())[i].Get());
        EXPECT_EQ(10 + i, (*choiceCopy->options.Get())[i]->optionId);
    }
    EXPECT_EQ("yes", (*choiceCopy->options.Get())[0]->text->ToUtf8());

    Ref<ConversationLine> rewards = ConversationLine::Create(2);
    // A reward line with two levels: a bundle of kind 2 that holds one reward with amount 40. The
    // second level shows whether copying goes on below the first.
    Ref<ConversationReward> bundle = ScriptRuntime::New<ConversationReward>();
    bundle->kind = 2;
    bundle->rewards = ScriptRuntime::NewArray<Ref<ConversationReward>>(1);
    (*bundle->rewards.Get())[0] = ScriptRuntime::New<ConversationReward>();
    (*bundle->rewards.Get())[0]->amount = 40;
    rewards->rewards = ScriptRuntime::NewArray<Ref<ConversationReward>>(1);
    (*rewards->rewards.Get())[0] = bundle;
    Ref<ConversationLine> rewardsCopy = rewards->Clone();
    // Fatal, because element 0 is read straight afterwards.
    ASSERT_EQ(1, rewardsCopy->rewards->Length());
    const Ref<ConversationReward>& bundleCopy = (*rewardsCopy->rewards.Get())[0];
    EXPECT_NE(bundle.Get(), bundleCopy.Get());
    EXPECT_EQ(2, bundleCopy->kind);
    // A copy that duplicated the bundle but kept its inner array would pass the checks above and
    // fail here. The next check goes one step further, to the reward inside that array.
    ASSERT_NE(bundle->rewards.Get(), bundleCopy->rewards.Get());
    EXPECT_NE((*bundle->rewards.Get())[0].Get(), (*bundleCopy->rewards.Get())[0].Get());
    EXPECT_EQ(40, (*bundleCopy->rewards.Get())[0]->amount);

    Ref<ConversationLine> sound = ConversationLine::Create(4);
    // Volume 0.5 and loop true differ from what a new action starts with, so a copy that was only
    // constructed, with no fields carried over, would fail.
    sound->action->type = 7;
    sound->action->soundName = System::String::New("Chime");
    sound->action->volume = 0.5f;
    sound->action->loop = true;
    Ref<ConversationLine> soundCopy = sound->Clone();
    ASSERT_NE(sound->action.Get(), soundCopy->action.Get());
    EXPECT_EQ(7, soundCopy->action->type);
    EXPECT_EQ("Chime", soundCopy->action->soundName->ToUtf8());
    EXPECT_FLOAT_EQ(0.5f, soundCopy->action->volume);
    EXPECT_TRUE(soundCopy->action->loop);
}
} // namespace
