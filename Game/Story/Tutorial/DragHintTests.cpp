// The drag hint over the scene's tutorial overlay: shown and hidden through the overlay's
// gesture hint, and nothing at all without an overlay.

#include "Game/Story/Tutorial/DragHint.h"

#include <gtest/gtest.h>

#include "Game/Story/Tutorial/TutorialOverlayTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Story::DragHint;

TEST_F(TutorialOverlayTest, TheDragHintIsTheOverlaysGestureHintAndNothingWithoutAnOverlay)
{
    GameObjectRef from = Target("from", kScalingLayer, Vector3{0, 0, 0});
    GameObjectRef to = Target("to", kFixedLayer, Vector3{2, 2, 0});
    EXPECT_TRUE(DragHint::Exists());
    DragHint::ShowDrag(from->transform(), to->transform());
    ASSERT_NE(nullptr, m_Overlay->tapHint);
    DragHint::ShowDrag(from->transform(), nullptr);
    EXPECT_NE(nullptr, m_Overlay->tapHint) << "a drag to nothing changes nothing";
    DragHint::Hide();
    EXPECT_EQ(nullptr, m_Overlay->tapHint);
    DragHint::Hide();
    m_Loop.Frame(0.02);

    NuvroEngine::Object::DestroyImmediate(m_Overlay->gameObject().Get());
    EXPECT_FALSE(DragHint::Exists());
    DragHint::ShowDrag(from->transform(), to->transform());
    DragHint::Hide();
}
} // namespace
