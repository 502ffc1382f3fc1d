// The game's prefabs in the default bundle the build writes, read back as the player
// reads them: a prefab loads by its path as one game object with its hierarchy, its
// behaviours' fields refer to its own parts, a clone's to the clone's, and the game's
// code shows it through the object pool and closes it by its button. The tutorial's
// widgets bring the animator controller they play, whose states the engine's animator
// runs.

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"

#include <cmath>
#include <string>
#include <vector>

#include "Game/AbilityEffects/TicketPickup.h"
#include "Game/Collection/AbilitySlots.h"
#include "Game/Collection/FigureCard.h"
#include "Game/Collection/FigureInfoPopup.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/App/AssetRegistry.h"
#include "Game/App/GameSettings.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Ui/NoticePopup.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/Navigation/CharacterSoundTable.h"
#include "Game/Map/Navigation/DestinationMarker.h"
#include "Game/Map/Navigation/GroundSurface.h"
#include "Game/Map/Navigation/MapNode.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Story/Tutorial/TransitionWipe.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using Game::Core::NoticePopup;
using Game::Core::ObjectPool;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Each helper below turns a reference into something easy to compare. Placed gives a string such
// as "Title<Panel", so one comparison tells whether a field is set, which object it names and
// where that object hangs. Names alone cannot tell a clone's part from the prefab's part of the
// same name, so the tests also compare pointers where that matters.
class GamePrefabBundleTest : public DefaultBundleTest
{
protected:
    // Clears what one test leaves in the game's statics, so that an open notice, pooled clones,
    // player data or a running tween does not reach the next one. A test that touches another
    // static of the game needs its reset added here.
    void ResetGameStatics() override
    {
        ObjectPool::ResetStatics();
        NoticePopup::ResetStatics();
        Game::Story::TransitionWipe::ResetStatics();
        Game::Core::AssetRegistry::ResetStatics();
        // The localization service is put back by taking its host away, not by a ResetStatics call
        // like its neighbours. The tests that compare localized text ask the same service for the
        // text they expect, so they hold with no host set.
        Game::Core::LocalizationService::SetHost(nullptr);
        Game::Figures::PlayerData::ResetStatics();
        Tweening::TweenHost::Reset();
    }

    static std::string NameOf(const Ref<GameObject>& object) { return object->name()->ToUtf8(); }
    // Gives the loaded prefab itself, not a copy: the notice test checks that two loads of one
    // path hand back the same object. Whatever a test does to it is therefore seen by later loads,
    // so tests that show, bind or play something work on an Instantiate clone and only read the
    // prefab.
    static Ref<GameObject> LoadPrefab(const char* path) { return NuvroEngine::Resources::Load<GameObject>(System::String::New(path)); }
    // The owner's name and its parent's ("" for none), as "Owner<Parent".
    template<typename T>
    static std::string Placed(const Ref<T>& part)
    {
        // A null reference and a part without an owner both come out as "missing", so a field the
        // prefab left unset shows up as a differing string in the comparison, with the other parts
        // still listed beside it.
        Ref<GameObject> owner = OwnerOf(part);
        if (owner == nullptr)
            return "missing";
        // A root has no parent, so its string ends at the "<": the root of the pointer prefab
        // gives "TutorialPointer<", while its box gives "Box<TutorialPointer". Only one level up
        // is told, which is why deeper parts are listed against their own parent.
        Ref<NuvroEngine::Transform> parent = owner->transform()->parent();
        return NameOf(owner) + "<" + (parent != nullptr ? NameOf(parent->gameObject()) : "");
    }
    // Goes by the object's transform, whose owner is the object itself, so a field holding a
    // GameObject and one holding a component of that object give the same string. The card relies
    // on it: its XpBar object and XpBar component are both expected as "XpBar<" and the root's
    // name. The argument passed on is a Ref to a Transform, so the call picks the template above
    // and does not come back here.
    static std::string Placed(const Ref<GameObject>& object) { return Placed(object != nullptr ? object->transform() : nullptr); }
    template<typename T>
    static Ref<GameObject> OwnerOf(const Ref<T>& component)
    {
        // Null in gives null out, so callers may pass a field straight from a prefab and check the
        // result once.
        return component != nullptr ? component->gameObject() : nullptr;
    }
    // The notice's fields each name a part of the hierarchy under the root.
    static void ExpectNoticeParts(const Ref<GameObject>& root, const char* what)
    {
        // Takes either the prefab's root or a clone's and looks for the panel below that very
        // root. A clone whose fields still pointed into the prefab would have the right names but
        // the wrong pointers, and would fail here. The ASSERT lines end this helper only, not the
        // test that called it, which goes on with its next line.
        Ref<NoticePopup> notice = root->GetComponent<NoticePopup>();
        ASSERT_NE(notice, nullptr) << what;
        Ref<NuvroEngine::Transform> panel = root->transform()->Find(System::String::New("Panel"));
        ASSERT_NE(panel, nullptr) << what;
        // The backdrop is a component of the root itself, while the texts and the button sit one
        // level lower, under the panel that grows when the notice opens.
        EXPECT_EQ(OwnerOf(notice->backdrop).Get(), root.Get()) << what;
        EXPECT_EQ(notice->panel.Get(), panel.Get()) << what;
        // Button is there twice because two fields name parts of that one object: the label's text
        // and the item that takes the click.
        const struct
        {
            Ref<GameObject> owner;
            const char* name;
        } parts[] = {
            {OwnerOf(notice->titleText), "Title"},
            {OwnerOf(notice->bodyText), "Body"},
            {OwnerOf(notice->buttonText), "Button"},
            {OwnerOf(notice->closeButton), "Button"},
        };
        for (const auto& [owner, name] : parts)
        {
            ASSERT_NE(owner, nullptr) << what << ": " << name;
            EXPECT_EQ(NameOf(owner), name) << what;
            // The parent is compared by pointer, since a clone's panel and the prefab's are both
            // called Panel and the name would not tell them apart.
            EXPECT_EQ(owner->transform()->parent().Get(), panel.Get()) << what << ": " << name;
        }
    }
    // The parts each widget's fields name, as "Owner<Parent" in the field order, for the
    // prefab's hierarchy or a clone's; every part belongs to the widget given.
    static std::vector<std::string> TutorialWidgetParts(const Ref<GameObject>& root, std::vector<const void*>& parts)
    {
        using namespace Game::Story;
        std::vector<std::string> placed;
        // Fills both lists in step, so that entry i of the strings and entry i of the pointers
        // speak of the same field. The pointers serve only as identities and are never followed;
        // they are compared while the clone still lives.
        auto note = [&](const std::string& where, const void* part) {
            placed.push_back(where);
            parts.push_back(part);
        };
        // Each of the three blocks adds its fields only when the root carries that widget, so one
        // helper serves all three prefabs. A root without a widget gives an empty list, which
        // differs from any expected one, and the order of the notes has to match the order of the
        // strings in the test's table. The pointers are appended, so the caller starts with an
        // empty vector.
        if (Ref<TutorialPointer> pointer = root->GetComponent<TutorialPointer>())
        {
            note(Placed(pointer->Animator), pointer->Animator.Get());
            note(Placed(pointer->Box), pointer->Box.Get());
            note(Placed(pointer->Background), pointer->Background.Get());
            note(Placed(pointer->Text), pointer->Text.Get());
            note(Placed(pointer->Hand), pointer->Hand.Get());
        }
        if (Ref<TutorialCallout> callout = root->GetComponent<TutorialCallout>())
        {
            note(Placed(callout->Animator), callout->Animator.Get());
            note(Placed(callout->Text), callout->Text.Get());
            note(Placed(callout->TailA), callout->TailA.Get());
            note(Placed(callout->TailB), callout->TailB.Get());
            note(Placed(callout->TailC), callout->TailC.Get());
        }
        if (Ref<TransitionWipe> wipe = root->GetComponent<TransitionWipe>())
        {
            note(Placed(wipe->Animator), wipe->Animator.Get());
            note(Placed(wipe->Cover), wipe->Cover.Get());
        }
        return placed;
    }
};

// The path comes from the pathfinder's own constant, so the prefab checked is the one the game
// asks for. Both references are followed back to the object that owns them and compared with the
// clone, which shows that the copy points at its own animator and relay and not at the prefab's.
TEST_F(GamePrefabBundleTest, TheDestinationMarkerLoadsWithItsAnimatorAndRelayOnItsRoot)
{
    Ref<GameObject> prefab = LoadPrefab(Game::Map::MapPathfinder::kTargetMarkerPath);
    ASSERT_NE(prefab, nullptr);
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone, nullptr);
    Ref<Game::Map::DestinationMarker> marker = clone->GetComponent<Game::Map::DestinationMarker>();
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->animator, nullptr);
    EXPECT_NE(marker->animator->runtimeAnimatorController(), nullptr);
    EXPECT_EQ(clone.Get(), marker->animator->gameObject().Get());
    ASSERT_NE(marker->animationEvents, nullptr);
    EXPECT_EQ(clone.Get(), marker->animationEvents->gameObject().Get());
    // The tests take their clones out of the scene before they end, so that later ones do not find
    // them there.
    NuvroEngine::Object::DestroyImmediate(clone.Get());
}

TEST_F(GamePrefabBundleTest, TheNoticePrefabLoadsWholeAndItsCloneRefersToItsOwnParts)
{
    Ref<GameObject> prefab = NuvroEngine::Resources::Load<GameObject>(System::String::New(NoticePopup::kDefaultPrefabPath));
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(NameOf(prefab), "NoticePopup");
    EXPECT_TRUE(prefab->activeSelf()) << "the stored root is active";
    // A prefab's root hangs under nothing; a parent here would mean that the path led to an inner
    // part of some hierarchy.
    EXPECT_EQ(prefab->transform()->parent(), nullptr);
    ExpectNoticeParts(prefab, "prefab");
    EXPECT_EQ(NuvroEngine::Resources::Load<GameObject>(System::String::New("ui/popups/noticepopup")).Get(), prefab.Get())
        << "the path in any case finds the one loaded object";

    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone.Get(), prefab.Get());
    ExpectNoticeParts(clone, "clone");
    // ExpectNoticeParts has checked each hierarchy against its own root. These lines set the two
    // side by side and show that the copy shares neither its panel, its title nor its button with
    // the prefab.
    Ref<NoticePopup> original = prefab->GetComponent<NoticePopup>();
    Ref<NoticePopup> copy = clone->GetComponent<NoticePopup>();
    EXPECT_NE(copy->panel.Get(), original->panel.Get());
    EXPECT_NE(copy->titleText.Get(), original->titleText.Get());
    EXPECT_NE(copy->closeButton.Get(), original->closeButton.Get());
    NuvroEngine::Object::DestroyImmediate(clone.Get());
}

TEST_F(GamePrefabBundleTest, TheNoticeShowsFromItsPrefabAndItsButtonClosesIt)
{
    // The body is given with a backslash followed by the letter n, two characters, because the
    // source escapes the backslash. The text shown is expected to hold a real line break in that
    // place, so the check further down covers the notice's own conversion.
    ASSERT_NE(NoticePopup::Show("Gift", "Line one\\nLine two", "Close", ""), nullptr);
    Ref<NoticePopup> open = NoticePopup::Instance();
    ASSERT_NE(open, nullptr);
    Ref<GameObject> shown = open->gameObject();
    EXPECT_EQ(NameOf(shown), "NoticePopup");
    EXPECT_TRUE(shown->activeInHierarchy());
    EXPECT_FLOAT_EQ(shown->transform()->position().x, NoticePopup::kSpawnPosition.x);
    EXPECT_EQ(open->titleText->text()->ToUtf8(), "Gift");
    EXPECT_EQ(open->bodyText->text()->ToUtf8(), "Line one\nLine two");
    EXPECT_EQ(open->buttonText->text()->ToUtf8(), "Close");
    EXPECT_FLOAT_EQ(open->panel->localScale().x, NoticePopup::kStartScale);
    // No player loop runs in this test, so the tween manager is stepped by hand. One update that
    // carries the whole appear time takes the panel from its start scale to the end of its growth.
    Tweening::TweenHost::Manager().Update(0.0f, NoticePopup::kAppearSeconds);
    EXPECT_FLOAT_EQ(open->panel->localScale().x, 1.0f) << "to the prefab's own scale";

    // The button's click handler, subscribed when the spawned notice was enabled.
    open->closeButton->Item().OnClick.Raise();
    EXPECT_EQ(NoticePopup::Instance(), nullptr);
    EXPECT_NE(NoticePopup::Show("Again", "Body", "OK", ""), nullptr) << "a closed notice lets the next one open";
    // Closes the second notice, so that the test ends with none open.
    NoticePopup::Instance()->Close();
}

TEST_F(GamePrefabBundleTest, TheTutorialWidgetPrefabsLoadWholeAndTheirClonesReferToTheirOwnParts)
{
    // The strings follow the order in which TutorialWidgetParts notes the fields, animator first.
    // An entry "@<" says that the part sits on the root itself: the pointer and the wipe carry
    // their animator there, while the callout's is on its Bubble child.
    const struct
    {
        const char* path;
        std::vector<std::string> parts;
    } cases[] = {
        {"Tutorial/TutorialPointer", {"@<", "Box<@", "Background<Box", "Text<Box", "Hand<@"}},
        {"Tutorial/TutorialCallout", {"Bubble<@", "Text<Bubble", "TailA<Bubble", "TailB<Bubble", "TailC<Bubble"}},
        {"Tutorial/TransitionWipe", {"@<", "Cover<@"}},
    };
    // "@" stands for the root's name.
    auto expected = [](const std::vector<std::string>& parts, const Ref<GameObject>& root) {
        // Puts the name of the root at hand in place of the "@": for the pointer prefab "Box<@"
        // becomes "Box<TutorialPointer", and "Text<Box" stays as it is. A clone's strings are
        // built from the clone's own name, whatever that is. The loop takes each string by value
        // because replace changes it in place.
        std::vector<std::string> named;
        for (std::string part : parts)
        {
            const size_t at = part.find('@');
            named.push_back(at == std::string::npos ? part : part.replace(at, 1, NameOf(root)));
        }
        return named;
    };
    for (const auto& c : cases)
    {
        Ref<GameObject> prefab = LoadPrefab(c.path);
        ASSERT_NE(prefab, nullptr) << c.path;
        EXPECT_TRUE(prefab->activeSelf()) << c.path;
        // The root is named after the last part of its path: in "Tutorial/TutorialPointer" the
        // slash is at index 8, so the name starts at 9 and reads "TutorialPointer".
        EXPECT_EQ(NameOf(prefab), std::string(c.path).substr(std::string(c.path).rfind('/') + 1));
        std::vector<const void*> prefabParts;
        EXPECT_EQ(expected(c.parts, prefab), TutorialWidgetParts(prefab, prefabParts)) << c.path;

        Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
        ASSERT_NE(clone, nullptr) << c.path;
        std::vector<const void*> cloneParts;
        EXPECT_EQ(expected(c.parts, clone), TutorialWidgetParts(clone, cloneParts)) << c.path << ": clone";
        // Has to hold before the loop below, which uses one index for both lists.
        ASSERT_EQ(prefabParts.size(), cloneParts.size());
        // The strings were equal for prefab and clone in all but the root's name, so only the
        // pointers can show that each part was copied. A shared part would let one open widget
        // change the stored prefab and with it every later clone.
        for (size_t i = 0; i < cloneParts.size(); ++i)
            EXPECT_NE(prefabParts[i], cloneParts[i]) << c.path << ": part " << i << " is the prefab's";
        NuvroEngine::Object::DestroyImmediate(clone.Get());
    }
    // Read from the prefab, not from a clone, since it is the stored state that keeps the cover
    // from being drawn when the widget is first placed in a scene.
    Ref<Game::Story::TransitionWipe> wipe = LoadPrefab("Tutorial/TransitionWipe")->GetComponent<Game::Story::TransitionWipe>();
    EXPECT_FALSE(wipe->Cover->gameObject()->activeSelf()) << "the cover is off until a wipe plays";
}

TEST_F(GamePrefabBundleTest, TheWidgetsAnimatorsPlayTheStatesOfTheBundlesController)
{
    using NuvroEngine::Animator;
    // The three clones live side by side until the end, as their animators are compared with one
    // another. Only the pointer's animator is then run, which is enough for the states of all
    // three widgets because they share one controller.
    Ref<GameObject> pointer = NuvroEngine::Object::Instantiate(LoadPrefab("Tutorial/TutorialPointer"));
    Ref<GameObject> callout = NuvroEngine::Object::Instantiate(LoadPrefab("Tutorial/TutorialCallout"));
    Ref<GameObject> wipe = NuvroEngine::Object::Instantiate(LoadPrefab("Tutorial/TransitionWipe"));
    Ref<Animator> animators[] = {pointer->GetComponent<Game::Story::TutorialPointer>()->Animator,
                                 callout->GetComponent<Game::Story::TutorialCallout>()->Animator,
                                 wipe->GetComponent<Game::Story::TransitionWipe>()->Animator};
    for (const Ref<Animator>& animator : animators)
    {
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
        EXPECT_EQ(animator->runtimeAnimatorController().Get(), animators[0]->runtimeAnimatorController().Get()) << "one controller for all";
    }

    // (state played, seconds the animator then runs, state it is in, its normalized time);
    // a state played starts on the animator's next update.
    const struct
    {
        // Null leaves the animator in the state it is in and only lets time pass; a name makes it
        // play that state from its start.
        const char* played;
        float seconds;
        const char* state;
        // Counted in lengths of the state, not in seconds. NAN marks a step where only the state's
        // name is checked.
        float time;
    } steps[] = {
        {nullptr, 0.5f, "Idle", 0.5f},
        {"Show", 0.0f, "Show", 0.0f},
        {nullptr, 0.125f, "Show", 0.5f},
        {nullptr, 0.25f, "Show", 1.5f},
        {"Hide", 0.0f, "Hide", 0.0f},
        {nullptr, 0.125f, "Hide", 0.5f},
        {nullptr, 0.25f, "Away", NAN},
        {"Wipe", 0.0f, "Wipe", 0.0f},
        {nullptr, 5.0f / 12.0f, "Wipe", 5.0f / 12.0f},
        {nullptr, 0.6f, "Wipe", 1.0166667f},
    };
    Ref<Animator> animator = animators[0];
    // The steps build on one another and must stay in this order. Show reaches 0.5 after 0.125 s,
    // so it lasts 0.25 s; a further 0.25 s makes 0.375 / 0.25 = 1.5, past its end but still in
    // Show, which has no next state. Hide also reaches 0.5 after 0.125 s, but another 0.25 s
    // carries it past its end and on to Away. Wipe lasts one second: 5/12 + 0.6 gives 1.0166667.
    for (const auto& step : steps)
    {
        // A null name is written as "-", since a std::string cannot be built from a null pointer.
        // Failures then read like "Show then 0.000000".
        const std::string what = std::string(step.played != nullptr ? step.played : "-") + " then " + std::to_string(step.seconds);
        if (step.played != nullptr)
            animator->Play(System::String::New(step.played), 0, 0.0f);
        animator->Update(step.seconds);
        const NuvroEngine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(state.IsName(System::String::New(step.state))) << what;
        // NAN equals nothing, not even itself, so a comparison with it could not pass.
        if (!std::isnan(step.time))
        {
            EXPECT_NEAR(step.time, state.normalizedTime(), 1e-4f) << what;
        }
    }
    for (const Ref<GameObject>& clone : {pointer, callout, wipe})
        NuvroEngine::Object::DestroyImmediate(clone.Get());
}

// The card's fields name its own parts; a clone binds an owned figure of the bundle's
// definition and draws it into the toolkit parts of its components.
TEST_F(GamePrefabBundleTest, TheFigureCardPrefabDrawsABoundFigureIntoItsOwnParts)
{
    using Game::Collection::FigureCard;
    Ref<GameObject> prefab = LoadPrefab("UI/FigureCard");
    ASSERT_NE(prefab, nullptr);
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone, nullptr);
    // Both hierarchies go through the same checks, each against its own root's name, so a
    // reference lost in storing and one lost in cloning can be told apart by the label.
    for (const Ref<GameObject>& root : {prefab, clone})
    {
        Ref<FigureCard> card = root->GetComponent<FigureCard>();
        ASSERT_NE(card, nullptr);
        const std::string where = root.Get() == clone.Get() ? "clone" : "prefab";
        // Kept in the same order as the expected list below. Where the card holds an object and a
        // component of it, such as the level text, both have to give the same string; the count's
        // text alone hangs one level deeper, under the badge that is switched on and off.
        const std::vector<std::string> parts = {
            Placed(card->m_PictureComponent), Placed(card->m_TeamMark),          Placed(card->m_XpBarBackground), Placed(card->m_XpBarObject),
            Placed(card->m_XpBarComponent),   Placed(card->m_LevelTextObject),   Placed(card->m_LevelTextComponent), Placed(card->m_Overlay),
            Placed(card->m_FavouriteStar),    Placed(card->m_EquippedIconObject), Placed(card->m_EquippedIconComponent),
            Placed(card->m_EquippedIconFrame), Placed(card->m_NewBadge),         Placed(card->m_CountBadge),      Placed(card->m_CountTextComponent),
        };
        const std::vector<std::string> expected = {
            "Picture<" + NameOf(root), "TeamMark<" + NameOf(root), "XpBarBackground<" + NameOf(root), "XpBar<" + NameOf(root),
            "XpBar<" + NameOf(root), "LevelText<" + NameOf(root), "LevelText<" + NameOf(root), "Overlay<" + NameOf(root),
            "FavouriteStar<" + NameOf(root), "EquippedIcon<" + NameOf(root), "EquippedIcon<" + NameOf(root),
            "EquippedIconFrame<" + NameOf(root), "NewBadge<" + NameOf(root), "CountBadge<" + NameOf(root), "CountText<CountBadge",
        };
        EXPECT_EQ(expected, parts) << where;
        // The pointer settles what the names leave open: the level text hangs under this very root
        // and not under the other one.
        EXPECT_EQ(OwnerOf(card->m_LevelTextComponent)->transform()->parent().Get(), root->transform().Get()) << where;
    }
    Ref<FigureCard> card = clone->GetComponent<FigureCard>();
    Ref<FigureCard> original = prefab->GetComponent<FigureCard>();
    EXPECT_NE(card->m_LevelTextComponent.Get(), original->m_LevelTextComponent.Get());
    EXPECT_NE(card->m_Overlay.Get(), original->m_Overlay.Get());
    EXPECT_FALSE(card->m_Overlay->activeSelf()) << "the clone woke and hid its overlay";
    EXPECT_FALSE(card->m_NewBadge->activeSelf()) << "and its new badge";

    Ref<Game::Figures::FigureDefinition> definition =
        NuvroEngine::CastTo<Game::Figures::FigureDefinition>(NuvroEngine::Resources::Load(System::String::New("Figures/Bolt")).Get());
    ASSERT_NE(definition, nullptr);
    // The loop runs up to and including the definition's sprite id, so that this id exists in the
    // collection: an id of 2 needs card0, card1 and card2. The components get the collection by
    // its address, so it has to outlive their use of it; the clone is destroyed before this local
    // goes.
    Sprite2D::SpriteCollection sprites("cards", {"atlas"});
    for (int i = 0; i <= definition->SpriteId(); ++i)
        sprites.Add(Sprite2D::SpriteDefinition{"card" + std::to_string(i), 0, {}, {10, 10}});
    // Gives the picture its collection and a starting sprite. Binding the figure later only has to
    // choose the id within it.
    card->m_PictureComponent->Sprite().SetSprite(&sprites, 0);

    Ref<Game::Figures::FigureInstance> figure = ScriptRuntime::New<Game::Figures::FigureInstance>();
    // A script object is made in two steps: New creates it, and the ctor call then runs its
    // constructor. Without the second the figure would have neither its id nor its definition.
    figure->ctor(7, definition);
    // The number of progression entries is the last level. The card shows that level with the
    // accent colour and a full bar, which the checks below look for.
    figure->Level = definition->Progression->Count();
    card->SetInstance(figure);
    EXPECT_EQ(card->m_PictureComponent->Sprite().SpriteId(), definition->SpriteId());
    // The prefix is asked of the service that the card uses, so the check does not depend on which
    // language or table is loaded.
    const std::string prefix = Game::Core::LocalizationService::GetText(FigureCard::kLevelPrefixKey);
    EXPECT_EQ(card->m_LevelTextComponent->Text().Text(), prefix + " " + std::to_string(figure->Level));
    const Sprite2D::Color colour = card->m_LevelTextComponent->Text().GetColor();
    EXPECT_FLOAT_EQ(colour.g, FigureCard::kAccentColor.g) << "the last level's accent";
    EXPECT_FLOAT_EQ(card->m_XpBarComponent->Bar().Length(), card->m_BarLength) << "a full bar at the last level";
    // Guards the check above it: with a bar length of zero an empty bar would count as a full one.
    EXPECT_GT(card->m_BarLength, 0.0f);
    EXPECT_TRUE(card->m_LevelTextObject->activeSelf());
    EXPECT_TRUE(card->m_XpBarObject->activeSelf());
    EXPECT_FALSE(card->m_CountBadge->activeSelf());
    // Had the clone's field still pointed into the prefab, the level text would have been written
    // there.
    EXPECT_EQ(original->m_LevelTextComponent->Text().Text(), "") << "the prefab's own parts stay untouched";

    // The same card now stands for three of a kind, not for one owned figure: the count takes over
    // and the level text goes off. The switch is made on a card that already showed a figure, so
    // it also covers undoing the earlier state.
    card->SetStack(definition, 3);
    EXPECT_EQ(card->m_CountTextComponent->Text().Text(), "3");
    EXPECT_TRUE(card->m_CountBadge->activeSelf());
    EXPECT_FALSE(card->m_LevelTextObject->activeSelf());
    // Takes the figure off the card before the clone goes; null is the card's way to hold none.
    card->SetInstance(nullptr);
    NuvroEngine::Object::DestroyImmediate(clone.Get());
}

// The pop-up's fields name its own parts; a clone shows an owned figure of the bundle's
// definition with abilities of the bundle's catalog in its own toolkit parts, and a tap on
// a slot with an ability opens the ability pop-up of the clone with its tap blocker.
TEST_F(GamePrefabBundleTest, TheFigureInfoPopupPrefabShowsAFigureInItsOwnParts)
{
    using Game::Collection::AbilitySlotItem;
    using Game::Collection::FigureInfoPopup;
    Ref<GameObject> prefab = LoadPrefab("UI/FigureInfoPopup");
    ASSERT_NE(prefab, nullptr);
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone, nullptr);
    for (const Ref<GameObject>& root : {prefab, clone})
    {
        const std::string where = root.Get() == clone.Get() ? "clone" : "prefab";
        Ref<FigureInfoPopup> popup = root->GetComponent<FigureInfoPopup>();
        ASSERT_NE(popup, nullptr) << where;
        // The four stat labels are added to this list by the loop further down, so they come last
        // in the expected list as well.
        std::vector<std::string> parts = {Placed(popup->m_Body),           Placed(popup->m_FrameComponent),      Placed(popup->m_FrameTransform),
                                          Placed(popup->m_TypeIconComponent), Placed(popup->m_InfoButtonComponent), Placed(popup->m_ItemLabelComponent),
                                          Placed(popup->m_ItemIconParent),    Placed(popup->m_TapBlockerComponent), Placed(popup->m_TapBlockerObject),
                                          Placed(popup->m_AbilityPopup),      Placed(popup->m_TypePanel)};
        ASSERT_NE(popup->m_StatLabelComponents, nullptr) << where;
        // Asserted before the loop that indexes the array up to 3; the slots below are guarded in
        // the same way.
        ASSERT_EQ(popup->m_StatLabelComponents->Length(), 4) << where;
        for (int32_t i = 0; i < 4; ++i)
            parts.push_back(Placed((*popup->m_StatLabelComponents.Get())[i]));
        ASSERT_NE(popup->m_Slots, nullptr) << where;
        ASSERT_EQ(popup->m_Slots->Length(), 4) << where;
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<AbilitySlotItem> slot = (*popup->m_Slots.Get())[i];
            ASSERT_NE(slot, nullptr) << where << " slot " << i;
            const std::string name = "Slot" + std::to_string(i);
            // The slot's behaviour and its button sit on one object, Slot0 to Slot3, under the
            // common parent Slots.
            for (const std::string& part : {Placed(slot), Placed(slot->m_ButtonComponent)})
                EXPECT_EQ(part, name + "<Slots") << where;
            // Only the part from the "<" on is compared, so "Frame<Slot0" counts as "<Slot0". What
            // matters here is that each slot refers to parts of its own and not to those of a
            // neighbour.
            for (const std::string& part : {Placed(slot->m_FrameComponent), Placed(slot->m_IconComponent), Placed(slot->m_IconObject), Placed(slot->m_EmptyMarker)})
                EXPECT_EQ(part.substr(part.find('<')), "<" + name) << where << ": " << part;
        }
        const std::string name = NameOf(root);
        const std::vector<std::string> expected = {
            "Body<" + name,       "Frame<Body",       "Frame<Body", "TypeIcon<Body", "InfoButton<Body", "ItemLabel<Body", "ItemIcon<Body",
            "TapBlocker<" + name, "TapBlocker<" + name, "AbilityPopup<" + name, "TypePanel<" + name, "StatLabel0<Body", "StatLabel1<Body",
            "StatLabel2<Body",    "StatLabel3<Body",
        };
        EXPECT_EQ(expected, parts) << where;
        // Both inner pop-ups and the tap blocker are stored switched off. A blocker left on would
        // take the taps meant for the slots.
        EXPECT_FALSE(popup->m_AbilityPopup->gameObject()->activeSelf()) << where;
        EXPECT_FALSE(popup->m_TypePanel->gameObject()->activeSelf()) << where;
        EXPECT_FALSE(popup->m_TapBlockerObject->activeSelf()) << where;
    }

    Ref<FigureInfoPopup> popup = clone->GetComponent<FigureInfoPopup>();
    Ref<FigureInfoPopup> original = prefab->GetComponent<FigureInfoPopup>();
    EXPECT_NE(popup->m_Body.Get(), original->m_Body.Get());
    EXPECT_NE((*popup->m_Slots.Get())[0].Get(), (*original->m_Slots.Get())[0].Get());

    // Sprites by name and id, so that the pop-up's sprites are set without errors.
    Sprite2D::SpriteCollection sprites("popup", {"atlas"});
    for (int i = 0; i < 400; ++i)
        sprites.Add(Sprite2D::SpriteDefinition{"sprite" + std::to_string(i), 0, {}, {10, 10}});
    Ref<Game::Abilities::AbilityCatalog> catalog = Game::Core::AssetRegistry::Instance()->AbilityCatalog();
    ASSERT_NE(catalog, nullptr);
    Ref<Game::Figures::FigureDefinition> definition =
        NuvroEngine::CastTo<Game::Figures::FigureDefinition>(NuvroEngine::Resources::Load(System::String::New("Figures/Bolt")).Get());
    ASSERT_NE(definition, nullptr);
    Ref<Game::Figures::FigureInstance> figure = ScriptRuntime::New<Game::Figures::FigureInstance>();
    figure->ctor(9, definition);
    // The test chooses the figure's abilities itself, instead of its starting ones.
    figure->Abilities()->Clear();
    std::vector<Ref<Game::Abilities::AbilityDefinition>> abilities;
    for (int32_t id : {5, 273})
    {
        abilities.push_back(catalog->GetAbility(id));
        ASSERT_NE(abilities.back(), nullptr) << id;
        figure->Abilities()->Add(abilities.back());
        // A slot looks its frame up by a name made from the ability and whether it is marked, so
        // both names go into the collection for each ability. The frame of an empty slot and the
        // icon of the figure's type are added after the loop for the same reason.
        for (bool marked : {false, true})
            sprites.Add(Sprite2D::SpriteDefinition{AbilitySlotItem::FrameName(abilities.back(), marked), 0, {}, {10, 10}});
    }
    sprites.Add(Sprite2D::SpriteDefinition{AbilitySlotItem::FrameName(nullptr, false), 0, {}, {10, 10}});
    sprites.Add(Sprite2D::SpriteDefinition{Game::Map::TypeMatchupPanel::TypeSpriteName(definition->ValueA()), 0, {}, {10, 10}});
    // The type icon, frames and slot icons need a collection before SetFigure picks sprites from
    // it. It is a local passed by address, so the clone that uses it is destroyed before the test
    // ends.
    popup->m_TypeIconComponent->Sprite().SetSprite(&sprites, 0);
    for (Ref<AbilitySlotItem>& slot : *popup->m_Slots.Get())
    {
        slot->m_FrameComponent->Sprite().SetSprite(&sprites, 0);
        slot->m_IconComponent->Sprite().SetSprite(&sprites, 0);
    }

    Game::Core::RecordingSoundPlayer sounds;
    popup->SetFigure(figure);
    // Label i shows the stat that kStatOrder names at i, not stat i. The expected number is the
    // figure's value at its level plus the definition's bonus, written as a plain integer.
    for (int32_t i = 0; i < 4; ++i)
    {
        const int32_t type = FigureInfoPopup::kStatOrder[i];
        EXPECT_EQ((*popup->m_StatLabelComponents.Get())[i]->Text().Text(),
                  std::to_string(figure->GetStatAtLevel(type) + definition->GetStatBonus(type)))
            << "stat " << type;
        EXPECT_EQ((*original->m_StatLabelComponents.Get())[i]->Text().Text(), "") << "the prefab's labels stay empty";
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<AbilitySlotItem> slot = (*popup->m_Slots.Get())[i];
        // Two abilities were added, so slots 0 and 1 hold one each, while 2 and 3 have none and
        // keep their icon off.
        const bool held = i < int32_t(abilities.size());
        EXPECT_EQ(slot->Ability().Get(), held ? abilities[size_t(i)].Get() : nullptr) << "slot " << i;
        EXPECT_EQ(slot->m_IconObject->activeSelf(), held) << "slot " << i;
    }
    EXPECT_EQ(popup->m_ItemLabelComponent->Text().Text(), Game::Core::LocalizationService::GetText(FigureInfoPopup::kNoItemKey));

    Ref<AbilitySlotItem> first = (*popup->m_Slots.Get())[0];
    // The click goes through the slot's own button item, so the check covers the whole way from
    // the tap to the pop-up, including the handlers the clone's behaviours subscribed for
    // themselves.
    first->m_ButtonComponent->Item().SimulateClick();
    EXPECT_TRUE(popup->m_AbilityPopup->gameObject()->activeSelf()) << "a tapped slot opens the clone's ability pop-up";
    EXPECT_EQ(popup->m_AbilityPopup->Ability().Get(), abilities[0].Get());
    EXPECT_TRUE(popup->m_TapBlockerObject->activeSelf());
    popup->m_TapBlockerComponent->Item().SimulateClick();
    EXPECT_FALSE(popup->m_AbilityPopup->gameObject()->activeSelf()) << "the tap blocker closes it";
    NuvroEngine::Object::DestroyImmediate(clone.Get());

    // The slot list opens a pop-up prefab of its own, loaded by a path, and not the one inside the
    // figure's pop-up, so it is checked apart.
    Ref<GameObject> slotPopup = LoadPrefab(Game::Collection::AbilitySlotList::kPopupPath);
    ASSERT_NE(slotPopup, nullptr) << "the slot list's pop-up";
    EXPECT_NE(slotPopup->GetComponent<Game::Abilities::AbilityInfoPopup>(), nullptr);
}

// Counts how often the wipe announces each of its two events, so that the test can tell once from
// twice. It is a script object because it serves as the target of the wipe's handlers.
class BundleWipeListener : public ScriptRuntime::Object
{
public:
    void OnCovered() { ++covered; }
    void OnFinished() { ++finished; }
    int covered = 0;
    int finished = 0;
};
} // namespace

// Gives the listener the script class that New makes it from. The macro stands at global scope, so
// the unnamed namespace is closed before it and opened again after it; within one source file both
// halves are the same namespace, and the listener's name can be used here unqualified.
NUVRO_SCRIPT_CLASS(BundleWipeListener, ScriptRuntime::Object, "GameContent.Tests.dll", "GameContent.Tests", "BundleWipeListener") {}

namespace
{

// The bundle's wipe in the player loop: its behaviour plays the controller's wipe state on
// the engine's animator, announces the cover after five twelfths of a second with the cover
// on, and finishes with the state's end, the cover off.
TEST_F(GamePrefabBundleTest, TheBundlesWipeCoversAndFinishesOnItsControllerInThePlayerLoop)
{
    using Game::Story::TransitionWipe;
    // The driver empties every player-loop slot when it stops; the engine's own (the
    // director's, which runs the animators) are put back, so later tests of this program
    // run on the engine's loop as it was.
    const PlayerLoopCallbackSlots engineSlots = GetPlayerLoopCallbackSlots();
    PlayerLoopDriver loop;
    loop.Start();
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(LoadPrefab("Tutorial/TransitionWipe"));
    ASSERT_NE(clone, nullptr);
    Ref<TransitionWipe> wipe = clone->GetComponent<TransitionWipe>();
    Ref<BundleWipeListener> listener = ScriptRuntime::New<BundleWipeListener>();
    // Both handlers are added before Play, so that no announcement can be missed.
    wipe->add_Covered(TransitionWipe::Handler(listener.Get(), &BundleWipeListener::OnCovered));
    wipe->add_Finished(TransitionWipe::Handler(listener.Get(), &BundleWipeListener::OnFinished));
    // One frame passes before the wipe is played, so that the clone has been through the loop once
    // and the time counted below starts from Play.
    loop.Frame(0.1);

    wipe->Play();
    // Play itself turns the cover on; no frame has run since the call.
    EXPECT_TRUE(wipe->Cover->gameObject()->activeSelf());
    int frames = 0;
    // The condition is short-circuited: the counter goes up only while the cover has not been
    // announced, so it ends as the number of looks that came too early. After more than ten such
    // looks the wait ends too, and the next line then reports the missing announcement.
    EXPECT_TRUE(loop.FramesUntil([&] { return listener->covered > 0 || ++frames > 10; }, 20, 0.1));
    EXPECT_EQ(listener->covered, 1);
    // At 0.1 s a frame, four frames make 0.4 s, just short of 5/12 s, about 0.417, so the
    // announcement is due on the fifth at the earliest. The range up to 6 leaves room for the
    // state starting on the animator's next update and for a look before the first frame.
    EXPECT_GE(frames, 4) << "not before five twelfths of a second";
    EXPECT_LE(frames, 6);
    EXPECT_EQ(listener->finished, 0);
    EXPECT_TRUE(wipe->Cover->gameObject()->activeSelf());
    EXPECT_TRUE(wipe->Animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(TransitionWipe::kWipeState)));

    EXPECT_TRUE(loop.FramesUntil([&] { return listener->finished > 0; }, 20, 0.1)) << "the one-second state ends";
    EXPECT_EQ(listener->finished, 1);
    EXPECT_FALSE(wipe->Cover->gameObject()->activeSelf());
    NuvroEngine::Object::DestroyImmediate(clone.Get());
    loop.Stop();
    // Comes after Stop, which empties the slots; put back before it, the engine's own callbacks
    // would be lost again.
    RestorePlayerLoopCallbackSlots(engineSlots);
}
TEST_F(GamePrefabBundleTest, TheTicketPickupPrefabBringsItsOwnMarkerAndAnimatorAndTheSettingsLoad)
{
    using Game::AbilityEffects::TicketPickup;
    Ref<GameObject> prefab = LoadPrefab("Map/TicketPickup");
    ASSERT_NE(prefab, nullptr);
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone, nullptr);
    Ref<TicketPickup> pickup = clone->GetComponent<TicketPickup>();
    ASSERT_NE(pickup, nullptr);
    ASSERT_NE(pickup->Marker, nullptr);
    ASSERT_NE(pickup->Marker->MarkerObject, nullptr);
    EXPECT_EQ("Marker", NameOf(pickup->Marker->MarkerObject));
    // The marker hangs two levels down: clone, MarkerHolder, Marker. Following the parents up to
    // the clone's own transform proves that the reference was moved over to the copy, which the
    // names alone would not.
    const Ref<NuvroEngine::Transform> holder = pickup->Marker->MarkerObject->transform()->parent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ("MarkerHolder", NameOf(holder->gameObject()));
    EXPECT_EQ(clone->transform().Get(), holder->parent().Get()) << "the clone's marker is its own";
    ASSERT_NE(pickup->Animator, nullptr);
    EXPECT_NE(pickup->Animator->runtimeAnimatorController(), nullptr);
    NuvroEngine::Object::DestroyImmediate(clone.Get());

    // The pickup's settings are reached through the registry, as the game does it. The two values
    // are those stored in the bundle, so they show that the object's fields were read back along
    // with it.
    Ref<Game::Core::PickupConfig> config = Game::Core::AssetRegistry::Instance()->PickupConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->ShowsBonus);
    EXPECT_EQ(5.0f, config->BonusAmount);
}

TEST_F(GamePrefabBundleTest, TheDistrictGraphLoadsWithItsOwnLinkedNodesAndTheSoundTableWithItsKinds)
{
    using Game::Map::MapNode;
    Ref<GameObject> prefab = LoadPrefab("Map/DistrictGraph");
    ASSERT_NE(prefab, nullptr);
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone, nullptr);
    // Finds a node by the name of its object below the clone, null when there is no such child or
    // it has no MapNode. As it searches the clone, a pointer equal to its result is a node of the
    // clone and not of the prefab.
    auto nodeOf = [&](const char* name) -> Ref<MapNode> {
        Ref<NuvroEngine::Transform> child = clone->transform()->Find(System::String::New(name));
        return child != nullptr ? child->gameObject()->GetComponent<MapNode>() : nullptr;
    };
    Ref<MapNode> plaza = nodeOf("Plaza");
    ASSERT_NE(plaza, nullptr);
    ASSERT_EQ(4, plaza->Neighbours->Count());
    // Neighbours and their angles are lists of the same order: East stands at 0, and the angle
    // checked next belongs to the neighbour at 1.
    EXPECT_EQ(nodeOf("East").Get(), (*plaza->Neighbours)[0].Get()) << "the clone's own node";
    EXPECT_NEAR(90.0f, (*plaza->NeighbourAngles)[1], 1e-4f) << "worked out at wake-up";
    EXPECT_FLOAT_EQ(4.0f, plaza->GetDistanceTo(nodeOf("South")));
    EXPECT_TRUE(nodeOf("Harbour")->IsStop);
    EXPECT_FALSE(nodeOf("Closed")->get_IsAccessible());
    // Asserted, not merely expected, because the next line reads the target scene's name, which
    // has a meaning only on a node that changes the scene.
    ASSERT_TRUE(nodeOf("Gate")->ChangesScene);
    EXPECT_EQ("Tower", nodeOf("Gate")->TargetScene->ToUtf8());
    Ref<NuvroEngine::Transform> beach = clone->transform()->Find(System::String::New("Beach"));
    ASSERT_NE(beach, nullptr);
    ASSERT_NE(beach->gameObject()->GetComponent<Game::Map::GroundSurface>(), nullptr);
    EXPECT_EQ(2, beach->gameObject()->GetComponent<Game::Map::GroundSurface>()->Kind);
    EXPECT_EQ(Game::Map::MapPathfinder::kGroundLayer, beach->gameObject()->layer());
    Ref<NuvroEngine::BoxCollider> beachCollider = beach->gameObject()->GetComponent<NuvroEngine::BoxCollider>();
    ASSERT_NE(beachCollider, nullptr) << "a tap ray meets the ground through its collider";
    // The ground's extent is the object's scale times the collider's size, so the check holds
    // however the two share it: a scale of 6 on a unit box and a scale of 1 on a box of 6 both
    // give 6 along x.
    EXPECT_FLOAT_EQ(6.0f, beach->localScale().x * beachCollider->size().x);
    EXPECT_FLOAT_EQ(4.0f, beach->localScale().z * beachCollider->size().z);
    NuvroEngine::Object::DestroyImmediate(clone.Get());

    // The kinds are single bits, 1 to 16, so they are listed one by one; a counting loop would
    // also ask for kinds such as 3, which are not among them.
    for (int32_t kind : {1, 2, 4, 8, 16})
    {
        Ref<GameObject> visual = LoadPrefab(Game::Map::MapPathfinder::AvatarResourcePath(kind).c_str());
        ASSERT_NE(visual, nullptr) << kind;
        EXPECT_EQ(Game::Map::MapPathfinder::AvatarVisualName(kind), visual->name()->ToUtf8()) << kind;
        EXPECT_NE(visual->GetComponent<Game::Core::SpriteAnimationPlayer>(), nullptr) << kind;
        // A copy plays the animations the walk names, idle first.
        Ref<GameObject> copy = NuvroEngine::Object::Instantiate(visual);
        ASSERT_NE(copy, nullptr) << kind;
        Ref<Game::Core::SpriteAnimationPlayer> player = copy->GetComponent<Game::Core::SpriteAnimationPlayer>();
        ASSERT_NE(player, nullptr) << kind;
        EXPECT_EQ(Game::Map::MapPathfinder::kIdleAnimation, player->DefaultName()) << kind;
        // Idle is the default animation and comes last here, after the three walks, so playing it
        // has to bring the player back from another animation.
        for (const char* name : {Game::Map::MapPathfinder::kSideWalkAnimation, Game::Map::MapPathfinder::kUpWalkAnimation,
                                 Game::Map::MapPathfinder::kDownWalkAnimation, Game::Map::MapPathfinder::kIdleAnimation})
        {
            EXPECT_TRUE(player->HasAnimation(name)) << kind << " " << name;
            player->Play(name);
            ASSERT_NE(player->CurrentEntry(), nullptr) << kind << " " << name;
            EXPECT_EQ(name, player->CurrentEntry()->Name) << kind;
        }
        NuvroEngine::Object::DestroyImmediate(copy.Get());
    }

    Ref<Game::Map::CharacterSoundTable> table =
        NuvroEngine::Resources::Load<Game::Map::CharacterSoundTable>(System::String::New("Config/CharacterSoundTable"));
    ASSERT_NE(table, nullptr);
    for (int32_t kind : {1, 2, 4, 8, 16})
    {
        Ref<Game::Map::CharacterSoundEntry> entry = table->Find(kind);
        ASSERT_NE(entry, nullptr) << kind;
        ASSERT_NE(entry->IdleLines, nullptr) << kind;
        EXPECT_EQ(1, entry->IdleLines->get_Length()) << kind;
    }
    // Kind 4 was found and checked in the loop above, so it is read here without another null
    // check.
    EXPECT_EQ("Voice_Skater_Hey", table->Find(4)->ReactionLines->get_Item(0)->ToUtf8());
}

TEST_F(GamePrefabBundleTest, EveryTapSoundLoadsAsAnAudioClipOfItsName)
{
    using List = Game::Map::MapPathfinder::TapSoundList;
    // Three lists of four names each. The path is put together from the pathfinder's prefix and
    // the bare name, so the clip has to be stored in the folder that the prefix names.
    for (List list : {List::kDefault, List::kKind1, List::kKind2})
        for (int i = 0; i < 4; ++i)
        {
            const std::string name = Game::Map::MapPathfinder::TapSoundsOf(list)[i];
            Ref<NuvroEngine::AudioClip> clip =
                NuvroEngine::Resources::Load<NuvroEngine::AudioClip>(System::String::New(Game::Map::MapPathfinder::kTapSoundPrefix + name));
            ASSERT_NE(clip, nullptr) << name;
            EXPECT_EQ(name, clip->name()->ToUtf8());
        }
}
// A type-advantage hit's popup draws a phrase among its figure class's keys: the settings
// store a list of them for every class.
TEST_F(GamePrefabBundleTest, EveryFigureClassHasItsHitPhrases)
{
    Ref<Game::Core::GameSettings> settings =
        NuvroEngine::Resources::Load<Game::Core::GameSettings>(System::String::New(Game::Core::AssetRegistry::kGameSettingsPath));
    ASSERT_NE(settings, nullptr);
    // One key per figure class, indexed by the class number, so the order matters and a new class
    // needs a key here as well: the loop runs up to kClassCount.
    const char* firstKeys[] = {"battle_phrase_blaze", "battle_phrase_tide", "battle_phrase_gale",
                               "battle_phrase_stone", "battle_phrase_spark", "battle_phrase_moss"};
    for (int32_t figureClass = 0; figureClass < Game::Core::GameSettings::kClassCount; ++figureClass)
    {
        const Game::Core::GameSettings::PhraseKeyList& keys = settings->ClassPhraseKeys(figureClass);
        ASSERT_NE(keys, nullptr) << figureClass;
        ASSERT_GE(keys->Count(), 1) << figureClass;
        ASSERT_NE((*keys.Get())[0], nullptr) << figureClass;
        EXPECT_EQ(firstKeys[figureClass], System::String::Utf8Of((*keys.Get())[0]->Key)) << figureClass;
    }
    // The last class stores two phrases, so a list with more than one entry is read back whole
    // too.
    EXPECT_EQ(2, settings->ClassPhraseKeys(5)->Count());
}

// The settings list the swipe sounds, each a clip in the map's sound folder; every voice
// line of the sound table is a clip at its name, where the sound player loads it.
TEST_F(GamePrefabBundleTest, EverySwipeSoundAndVoiceLineLoadsAsAnAudioClip)
{
    Ref<Game::Core::GameSettings> settings =
        NuvroEngine::Resources::Load<Game::Core::GameSettings>(System::String::New(Game::Core::AssetRegistry::kGameSettingsPath));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->SwipeSounds(), nullptr);
    EXPECT_EQ(2, settings->SwipeSounds()->Count());
    std::vector<std::string> paths;
    // The settings hold bare names, which need the map's sound prefix to become paths. The voice
    // lines of the table, added below, are paths as they stand.
    for (const Ref<System::String>& name : *settings->SwipeSounds().Get())
        paths.push_back(Game::Map::MapPathfinder::kTapSoundPrefix + name->ToUtf8());
    Ref<Game::Map::CharacterSoundTable> table =
        NuvroEngine::Resources::Load<Game::Map::CharacterSoundTable>(System::String::New("Config/CharacterSoundTable"));
    ASSERT_NE(table, nullptr);
    for (int32_t kind : {1, 2, 4, 8, 16})
        for (const Ref<Game::Map::RandomTextList>& lines : {table->Find(kind)->IdleLines, table->Find(kind)->ReactionLines})
            for (int32_t i = 0; i < lines->get_Length(); ++i)
                paths.push_back(lines->get_Item(i)->ToUtf8());
    // Two swipe sounds and ten voice lines over the five kinds. The count keeps the loop below
    // from passing on lists that came back empty.
    EXPECT_EQ(12u, paths.size());
    for (const std::string& path : paths)
    {
        Ref<NuvroEngine::AudioClip> clip = NuvroEngine::Resources::Load<NuvroEngine::AudioClip>(System::String::New(path));
        ASSERT_NE(clip, nullptr) << path;
        // The clip's name is what follows the last slash. For a line without one, such as
        // Voice_Skater_Hey, rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken.
        EXPECT_EQ(path.substr(path.rfind('/') + 1), clip->name()->ToUtf8());
    }
}

// The seal's body holds the animator that plays the break as the seal falls away; until
// then it rests in its first state.
TEST_F(GamePrefabBundleTest, TheSealPrefabLoadsWithItsBodyWhoseAnimatorPlaysTheBreak)
{
    using Game::AbilityEffects::AbilitySealEffect;
    Ref<GameObject> prefab = NuvroEngine::Resources::Load<GameObject>(System::String::New(AbilitySealEffect::kSealPath));
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(NameOf(prefab), "AbilitySeal");
    // Asserted before the child at 0 is asked for; the seal is a root with the body as its one
    // child.
    ASSERT_EQ(1, prefab->transform()->childCount());
    EXPECT_EQ(NameOf(prefab->transform()->GetChild(0)->gameObject()), "Body");

    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone, nullptr);
    Ref<NuvroEngine::Animator> animator = clone->GetComponentInChildren<NuvroEngine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(clone->transform()->GetChild(0).Get(), animator->transform().Get()) << "the clone's own body";
    ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
    // Half a second passes with nothing played, and the animator still rests in Idle: the seal
    // does not break by itself.
    animator->Update(0.5f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New("Idle")));
    // A state played starts on the animator's next update.
    animator->Play(System::String::New(AbilitySealEffect::kBreakState), 0, 0.0f);
    // An update of zero seconds starts the break without using up any of it, so the next one
    // counts from its beginning: 0.2 s of 0.4 s is a normalized time of 0.5.
    animator->Update(0.0f);
    animator->Update(0.2f);
    const NuvroEngine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(state.IsName(System::String::New(AbilitySealEffect::kBreakState)));
    EXPECT_NEAR(0.5f, state.normalizedTime(), 1e-4f) << "0.2 s of its 0.4 s";
    NuvroEngine::Object::DestroyImmediate(clone.Get());
}
} // namespace
