// The option bubble: the kinds' outline colours in both looks, the look switched only
// when it changes (a new bubble is available already), the tap target with the look,
// and what a refresh shows for each kind (icon, caption or none, the paid mode's price).

#include "Game/Story/Dialogue/OptionBubble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Localization/LocalizedString.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Story::DialogueItem;
using Game::Story::OptionBubble;
using NuvroEngine::Color;
using NuvroEngine::Color32;
using ScriptRuntime::Ref;

// Holds the channels as int so that a failed expectation prints numbers; byte-sized values would
// be streamed as characters.
struct Bytes
{
    int r, g, b, a;
    bool operator==(const Bytes&) const = default;
};
// Goes through the engine's own conversion, so colours are compared as whole bytes: 0.6 becomes
// 153 and float noise drops out.
Bytes BytesOf(Color colour)
{
    const Color32 bytes = Color32::op_Implicit(colour);
    return {bytes.r, bytes.g, bytes.b, bytes.a};
}
std::ostream& operator<<(std::ostream& out, const Bytes& b)
{
    return out << b.r << ", " << b.g << ", " << b.b << ", " << b.a;
}

Ref<DialogueItem> ItemOf(int32_t kind)
{
    return DialogueItem::Create(kind);
}

// Installs itself as the price source for as long as it lives and removes itself on destruction,
// so no later test sees the price or a dangling pointer.
class FixedPrice final : public Game::Story::OptionPriceSource
{
public:
    FixedPrice() { Install(this); }
    ~FixedPrice() override { Install(nullptr); }
    int32_t OptionPrice() override { return 250; }
};

class OptionBubbleTest : public ScriptLoopTest
{
protected:
    // The tables are filled before the host is installed. The Common table holds just the three
    // keys that the refresh test expects to resolve.
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        m_Host.AddTable("EN", "Common",
                        "<texts><entry key='dialogue_option_talk'>Talk</entry><entry key='dialogue_option_modes'>Modes</entry>"
                        "<entry key='custom_key'>Custom</entry></texts>");
        m_Host.AddTable("EN", "Battle", "<texts/>");
        m_Host.Install();
    }
    // The service's host is cleared because m_Host is a member of the fixture and goes away with
    // it. The objects are destroyed first, in reverse order of making.
    void TearDown() override
    {
        m_Bubble = nullptr;
        m_Caption = nullptr;
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        Game::Core::LocalizationService::SetHost(nullptr);
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> Make(const std::string& name)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        m_Made.push_back(made);
        return made;
    }
    // A bubble with all its parts; its prefab colours are red.
    void MakeBubble()
    {
        m_Bubble = Make("bubble")->AddComponent<OptionBubble>();
        m_Bubble->tapTarget = Make("tap")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Bubble->icon = Make("icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Caption = Make("caption")->AddComponent<RichText::RecordingRichText>();
        // The same caption is kept under its recording type, so that tests can read back the text,
        // colour and outline.
        m_Bubble->caption = m_Caption;
        m_Bubble->firstDecoration = Make("decoration1")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Bubble->secondDecoration = Make("decoration2")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Bubble->secondaryLabel = Make("secondary")->AddComponent<RichText::RecordingRichText>();
        // Pure red makes each look visible in a channel: a recolour to white raises green from 0
        // to 1, and one to grey lowers red from 1 to 0.6.
        m_Bubble->icon->Sprite().SetColor(Sprite2D::Color{1, 0, 0, 1});
        m_Caption->set_color(Color{1, 0, 0, 1});
    }
    bool CaptionShown() { return m_Caption->gameObject()->activeSelf(); }
    std::string CaptionText() { return System::String::Utf8Of(m_Caption->text()); }

    Game::Core::TestLocalizationHost m_Host;
    Ref<OptionBubble> m_Bubble;
    Ref<RichText::RecordingRichText> m_Caption;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

// The unavailable outline is half the available one, rounded down, with alpha kept: 81, 17, 108
// gives 40, 8, 54. Kind 7 is checked apart from the table because it takes its colour from the
// item.
TEST_F(OptionBubbleTest, TheKindsOutlinesInBothLooks)
{
    struct Case
    {
        int32_t kind;
        Bytes available;
        Bytes unavailable;
    };
    const Case cases[] = {
        {0, {81, 17, 108, 255}, {40, 8, 54, 255}},   {1, {175, 75, 124, 255}, {87, 37, 62, 255}}, {2, {83, 92, 59, 255}, {41, 46, 29, 255}},
        {3, {27, 27, 27, 255}, {13, 13, 13, 255}},   {4, {0, 0, 0, 255}, {0, 0, 0, 255}},         {5, {0, 0, 0, 255}, {0, 0, 0, 255}},
        {6, {27, 27, 27, 255}, {13, 13, 13, 255}},   {8, {27, 27, 27, 255}, {13, 13, 13, 255}},
    };
    for (const Case& c : cases)
    {
        Ref<DialogueItem> item = ItemOf(c.kind);
        EXPECT_EQ(c.available, BytesOf(OptionBubble::AvailableOutline(item.Get()))) << c.kind;
        EXPECT_EQ(c.unavailable, BytesOf(OptionBubble::UnavailableOutline(item.Get()))) << c.kind;
    }
    Ref<DialogueItem> custom = ItemOf(7);
    // In bytes this is 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.8 * 255 = 204, while an alpha of
    // 127.5 comes out as 127.
    custom->colour = Color{0.2f, 0.4f, 0.8f, 0.5f};
    EXPECT_EQ((Bytes{51, 102, 204, 127}), BytesOf(OptionBubble::AvailableOutline(custom.Get())));
    EXPECT_EQ((Bytes{51, 102, 204, 255}), BytesOf(OptionBubble::UnavailableOutline(custom.Get()))) << "full strength, alpha 1";
    // Without an item the outline falls back to white, and to 0.6 grey, which is 153, when
    // unavailable.
    EXPECT_EQ((Bytes{255, 255, 255, 255}), BytesOf(OptionBubble::AvailableOutline(nullptr)));
    EXPECT_EQ((Bytes{153, 153, 153, 255}), BytesOf(OptionBubble::UnavailableOutline(nullptr)));
}

// Walks one bubble through both looks. Each look is asked for when it already holds as well as
// when it changes, since just the change may touch the colours.
TEST_F(OptionBubbleTest, ANewBubbleIsAvailableSoOnlyAChangeOfLookRecolours)
{
    MakeBubble();
    m_Bubble->SetEntry(ItemOf(1), OptionBubble::kPlainVariant);
    m_Bubble->MarkAvailable();
    EXPECT_FLOAT_EQ(0.0f, m_Bubble->icon->Sprite().GetColor().g) << "the prefab's colours stay";
    EXPECT_TRUE(m_Bubble->get_IsAvailable());

    m_Bubble->MarkUnavailable();
    EXPECT_FALSE(m_Bubble->tapTarget->enabled());
    // Red falls from the prefab's 1 to 0.6, while the decoration's green shows that the other
    // sprites follow the icon.
    EXPECT_FLOAT_EQ(0.6f, m_Bubble->icon->Sprite().GetColor().r);
    EXPECT_FLOAT_EQ(0.6f, m_Bubble->firstDecoration->Sprite().GetColor().g);
    EXPECT_EQ((Bytes{87, 37, 62, 255}), BytesOf(Color32::op_Implicit(m_Caption->outlineColor())));
    m_Bubble->MarkUnavailable();
    EXPECT_FALSE(m_Bubble->get_IsAvailable());

    // Coming back gives white and not the prefab's red, so the first change of look gives up the
    // prefab colours for good.
    m_Bubble->MarkAvailable();
    EXPECT_TRUE(m_Bubble->tapTarget->enabled());
    EXPECT_FLOAT_EQ(1.0f, m_Bubble->icon->Sprite().GetColor().g);
    EXPECT_FLOAT_EQ(1.0f, m_Caption->color().b);
    EXPECT_EQ((Bytes{175, 75, 124, 255}), BytesOf(Color32::op_Implicit(m_Caption->outlineColor())));
}

// The cases run on one bubble in turn, so a case also shows that the refresh undoes what the case
// before it left behind.
TEST_F(OptionBubbleTest, WhatARefreshShowsForEachKind)
{
    // Must outlive the loop, because the paid mode's caption asks for the price at refresh: 250
    // becomes "x250".
    FixedPrice price;
    MakeBubble();
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t variant;
        bool shown;
        const char* text;
    };
    // Kind 3 appears twice: the plain variant 3 shows the name of the option, while variant 1
    // stands for a mode and shows the price.
    const Case cases[] = {
        {"talk", 0, 3, true, "Talk"},
        {"no action", 4, 3, false, ""},
        {"open", 5, 3, false, ""},
        {"paid modes, plain", 3, 3, true, "Modes"},
        {"paid modes, variant 1", 3, 1, true, "x250"},
    };
    for (const Case& c : cases)
    {
        // Clears the text of the previous case, so a caption that was not written again cannot
        // pass by accident.
        m_Caption->set_text(System::String::New(""));
        m_Bubble->SetEntry(ItemOf(c.kind), c.variant);
        EXPECT_EQ(c.shown, CaptionShown()) << c.name;
        if (c.shown)
        {
            EXPECT_EQ(c.text, CaptionText()) << c.name;
        }
        EXPECT_FALSE(m_Bubble->firstDecoration->gameObject()->activeSelf()) << c.name;
        EXPECT_EQ(BytesOf(OptionBubble::KindColour(c.kind)), BytesOf(Color32::op_Implicit(m_Caption->outlineColor()))) << c.name;
    }

    // For a custom item the key wins over the plain text. The three steps cover no key, a key
    // found in the table, and neither, which hides the caption.
    Ref<DialogueItem> custom = ItemOf(7);
    custom->caption = ScriptRuntime::New<Game::Core::LocalizedString>();
    custom->caption->text = System::String::New("Dig here");
    m_Bubble->SetEntry(custom, 3);
    EXPECT_TRUE(CaptionShown());
    EXPECT_EQ("Dig here", CaptionText()) << "no key: the plain text as it is";
    custom->caption->key = System::String::New("custom_key");
    // The item is changed in place after it was set, so the bubble has to read it again to notice.
    m_Bubble->Refresh();
    EXPECT_EQ("Custom", CaptionText());
    custom->caption->key = nullptr;
    custom->caption->text = nullptr;
    m_Bubble->Refresh();
    EXPECT_FALSE(CaptionShown()) << "both texts empty";
}
} // namespace
