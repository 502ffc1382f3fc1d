#pragma once
// Test support for the accessory grid and its owners: a fake pointer, a screen of 100 dots
// per inch and cameras of one world unit a pixel (one of them shifted when asked) over the
// accessory screens' fixture;
// cards with their button, icon and equipped mark; a grid of 3 x 3 cards, 100 units a
// page and cards 10 apart; and the grid's taps, drag ends and fills written to a log.

#include <memory>
#include <string>
#include <vector>

#include "Game/Collection/AccessoryPageGrid.h"
#include "Game/Collection/AccessoryTestSupport.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Runtime/Math/Vector3.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace AccessoryGridLog
{
inline std::vector<std::string>* s_Log = nullptr;

inline void Populate(ScriptRuntime::Ref<Game::Collection::AccessoryCard> card, ScriptRuntime::Ref<Game::Core::AccessoryItem> accessory)
{
    s_Log->push_back("fill " + std::to_string(accessory->Id));
    card->set_Item(accessory);
}
inline void ItemTapped(ScriptRuntime::Ref<Game::Core::AccessoryItem> accessory)
{
    s_Log->push_back("tapped " + std::to_string(accessory->Id));
}
inline void DragEnded(ScriptRuntime::Ref<Game::Collection::AccessoryCard> copy)
{
    s_Log->push_back(std::string("drag ended ") + (NuvroEngine::Object::op_Implicit(copy.Get()) ? "alive " : "gone ") + std::to_string(copy->get_Item()->Id) +
                     " layer " + std::to_string(copy->gameObject()->layer()));
}
} // namespace AccessoryGridLog

namespace Game::Collection
{
class AccessoryGridTest : public AccessoryScreenTest
{
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        AccessoryScreenTest::SetUp();
        using ScriptRuntime::Object;
        m_Pointer = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Pointer->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)",
                                        [this](Vector3f* out) { *out = Vector3f(m_At.x, m_At.y, 0.0f); })
            .Static();
        m_Pointer->Add<float()>("NuvroEngine.Screen::get_dpi()", [] { return 100.0f; });
        m_Pointer->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [this](Object* camera, const Vector3f* in, int32_t, Vector3f* out) {
                *out = *in;
                if (camera == m_ShiftedCamera)
                    *out += Vector3f(m_CameraShift.x, m_CameraShift.y, m_CameraShift.z);
            });
        m_Pointer->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToScreenPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](Object*, const Vector3f* in, int32_t, Vector3f* out) { *out = *in; });
        AccessoryGridLog::s_Log = &m_Log;
        // The catalogue's accessories 1 to 7, then 8 to 14 made here: two pages.
        for (int32_t id = 1; id <= kAccessories; ++id)
            m_Accessories.push_back(Accessory(id));
        for (int32_t id = kAccessories + 1; id <= 2 * kAccessories; ++id)
        {
            m_Accessories.push_back(NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>());
            m_Accessories.back()->Id = id;
        }
    }
    void TearDown() override
    {
        AccessoryGridLog::s_Log = nullptr;
        m_Grid = nullptr;
        m_CardPrefab = nullptr;
        for (size_t i = kAccessories; i < m_Accessories.size(); ++i)
            NuvroEngine::Object::DestroyImmediate(m_Accessories[i].Get());
        m_Accessories.clear();
        AccessoryScreenTest::TearDown();
        m_Pointer.reset();
    }
    // An inactive card with its button, icon and equipped mark on children.
    ScriptRuntime::Ref<AccessoryCard> MakeCard()
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = MakeObject("AccessoryCard");
        object->SetActive(false);
        ScriptRuntime::Ref<AccessoryCard> card = object->AddComponent<AccessoryCard>();
        card->CardButton = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        card->Icon = Sprite("Icon");
        card->Icon->transform()->SetParent(object->transform(), false);
        card->EquippedMark = Sprite("Mark");
        card->EquippedMark->transform()->SetParent(object->transform(), false);
        return card;
    }
    // A grid of 3 x 3 cards, 100 units a page, cards 10 apart, made ready by Init.
    void MakeGrid(bool init = true)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> gridObject = MakeObject("Grid");
        gridObject->SetActive(false);
        gridObject->set_layer(7);
        // The grid's button sits on the viewport above the content, not on the grid.
        ScriptRuntime::Ref<NuvroEngine::GameObject> viewport = MakeObject("Viewport");
        viewport->transform()->SetParent(gridObject->transform(), false);
        ScriptRuntime::Ref<NuvroEngine::GameObject> content = MakeObject("Content");
        content->transform()->SetParent(viewport->transform(), false);
        m_Label = Text("Label");
        m_Grid = gridObject->AddComponent<AccessoryPageGrid>();
        m_Grid->GridButton = viewport->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Grid->ContentRoot = content->transform();
        m_Grid->PageLabel = m_Label;
        ScriptRuntime::Ref<NuvroEngine::GameObject> page = MakeObject("Page");
        page->SetActive(false);
        m_Grid->PagePrefab = page->AddComponent<AccessoryCardPage>();
        m_CardPrefab = MakeCard();
        m_Grid->CardPrefab = m_CardPrefab;
        m_Grid->CardSpacingX = 10.0f;
        m_Grid->CardSpacingY = -10.0f;
        m_Grid->DragLayerName = System::String::New("HubInterface");
        m_Grid->DragCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Grid->add_ItemTapped(ScriptRuntime::Event<AccessoryPageGrid::AccessoryRef>::Handler(&AccessoryGridLog::ItemTapped));
        m_Grid->add_DragEnded(ScriptRuntime::Event<AccessoryPageGrid::AccessoryCardRef>::Handler(&AccessoryGridLog::DragEnded));
        gridObject->SetActive(true);
        if (init)
            m_Grid->Init(AccessoryPageGrid::PopulateCardCallback(&AccessoryGridLog::Populate));
    }
    ScriptRuntime::Ref<AccessoryPageGrid::AccessoryList> List(size_t count)
    {
        ScriptRuntime::Ref<AccessoryPageGrid::AccessoryList> list = ScriptRuntime::New<AccessoryPageGrid::AccessoryList>();
        for (size_t i = 0; i < count; ++i)
            list->Add(m_Accessories[i]);
        return list;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Loop.Frame(kFrame);
            Tweening::TweenHost::Step();
        }
    }
    void MoveTo(float x, float y)
    {
        m_At = {x, y, 0};
        Frames(1);
    }
    ScriptRuntime::Ref<AccessoryCard> Card(int32_t page, int32_t slot) const
    {
        return Ref<AccessoryCard>(static_cast<AccessoryCard*>((*(*m_Grid->ActivePages)[page]->Cards)[slot].Get()));
    }
    // A press on a card as the toolkit delivers it: the card's own press first (through
    // the card's button, which the grid hooked), then the grid's.
    void PressCard(const ScriptRuntime::Ref<AccessoryCard>& card, float x, float y)
    {
        m_At = {x, y, 0};
        Sprite2D::UIItem& item = card->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item();
        item.OnPressWithItem.Raise(item);
        m_Grid->OnPress();
    }
    std::string Label() const { return TextOf(m_Label); }
    int32_t Pages() const { return m_Grid->PagePool->Count() + m_Grid->ActivePages->Count(); }

    NuvroEngine::Vector3 m_At{0, 0, 0};
    // The one camera whose screen-to-world point is moved by the shift.
    ScriptRuntime::Object* m_ShiftedCamera = nullptr;
    NuvroEngine::Vector3 m_CameraShift{0, 0, 0};
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Pointer;
    std::vector<ScriptRuntime::Ref<Game::Core::AccessoryItem>> m_Accessories;
    ScriptRuntime::Ref<RichText::RecordingRichText> m_Label;
    ScriptRuntime::Ref<AccessoryCard> m_CardPrefab;
    ScriptRuntime::Ref<AccessoryPageGrid> m_Grid;
    std::vector<std::string> m_Log;
};
} // namespace Game::Collection
