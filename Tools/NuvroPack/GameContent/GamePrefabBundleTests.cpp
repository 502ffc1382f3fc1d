// The game's prefabs in the default bundle the build writes, read back as the player
// reads them: a prefab loads by its path as one game object with its hierarchy, its
// behaviours' fields refer to its own parts, a clone's to the clone's, and the game's
// code shows it through the object pool and closes it by its button.

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/NoticePopup.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using Game::Core::NoticePopup;
using Game::Core::ObjectPool;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

class GamePrefabBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        ObjectPool::ResetStatics();
        NoticePopup::ResetStatics();
        Tweening::TweenHost::Reset();
    }

    static std::string NameOf(const Ref<GameObject>& object) { return object->name()->ToUtf8(); }
    template<typename T>
    static Ref<GameObject> OwnerOf(const Ref<T>& component)
    {
        return component != nullptr ? component->gameObject() : nullptr;
    }
    // The notice's fields each name a part of the hierarchy under the root.
    static void ExpectNoticeParts(const Ref<GameObject>& root, const char* what)
    {
        Ref<NoticePopup> notice = root->GetComponent<NoticePopup>();
        ASSERT_NE(notice, nullptr) << what;
        Ref<NuvroEngine::Transform> panel = root->transform()->Find(System::String::New("Panel"));
        ASSERT_NE(panel, nullptr) << what;
        EXPECT_EQ(OwnerOf(notice->backdrop).Get(), root.Get()) << what;
        EXPECT_EQ(notice->panel.Get(), panel.Get()) << what;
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
            EXPECT_EQ(owner->transform()->parent().Get(), panel.Get()) << what << ": " << name;
        }
    }
};

TEST_F(GamePrefabBundleTest, TheNoticePrefabLoadsWholeAndItsCloneRefersToItsOwnParts)
{
    Ref<GameObject> prefab = NuvroEngine::Resources::Load<GameObject>(System::String::New(NoticePopup::kDefaultPrefabPath));
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(NameOf(prefab), "NoticePopup");
    EXPECT_TRUE(prefab->activeSelf()) << "the stored root is active";
    EXPECT_EQ(prefab->transform()->parent(), nullptr);
    ExpectNoticeParts(prefab, "prefab");
    EXPECT_EQ(NuvroEngine::Resources::Load<GameObject>(System::String::New("ui/popups/noticepopup")).Get(), prefab.Get())
        << "the path in any case finds the one loaded object";

    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone.Get(), prefab.Get());
    ExpectNoticeParts(clone, "clone");
    Ref<NoticePopup> original = prefab->GetComponent<NoticePopup>();
    Ref<NoticePopup> copy = clone->GetComponent<NoticePopup>();
    EXPECT_NE(copy->panel.Get(), original->panel.Get());
    EXPECT_NE(copy->titleText.Get(), original->titleText.Get());
    EXPECT_NE(copy->closeButton.Get(), original->closeButton.Get());
    NuvroEngine::Object::DestroyImmediate(clone.Get());
}

TEST_F(GamePrefabBundleTest, TheNoticeShowsFromItsPrefabAndItsButtonClosesIt)
{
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
    Tweening::TweenHost::Manager().Update(0.0f, NoticePopup::kAppearSeconds);
    EXPECT_FLOAT_EQ(open->panel->localScale().x, 1.0f) << "to the prefab's own scale";

    // The button's click handler, subscribed when the spawned notice was enabled.
    open->closeButton->Item().OnClick.Raise();
    EXPECT_EQ(NoticePopup::Instance(), nullptr);
    EXPECT_NE(NoticePopup::Show("Again", "Body", "OK", ""), nullptr) << "a closed notice lets the next one open";
    NoticePopup::Instance()->Close();
}
} // namespace
