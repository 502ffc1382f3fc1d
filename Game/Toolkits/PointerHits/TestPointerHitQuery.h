#pragma once
// Test support: a pointer query whose release and button the test sets; it installs
// itself for its lifetime.

#include "Game/Toolkits/PointerHits/PointerHitQuery.h"

namespace Game::Toolkits
{
class TestPointerHitQuery : public PointerHitQuery
{
public:
    TestPointerHitQuery() { SetInstance(this); }
    ~TestPointerHitQuery() override
    {
        if (&Instance() == this)
            SetInstance(nullptr);
    }
    bool PrimaryReleased() override { return m_Released; }
    const Sprite2D::UIItem* ButtonUnderPointer(int layer) override
    {
        m_LastLayer = layer;
        return m_Button;
    }
    // A release over the button (null: over nothing) in the frame that follows.
    void ReleaseOver(const Sprite2D::UIItem* button)
    {
        m_Released = true;
        m_Button = button;
    }

    bool m_Released = false;
    const Sprite2D::UIItem* m_Button = nullptr;
    int m_LastLayer = -1;
};
} // namespace Game::Toolkits
