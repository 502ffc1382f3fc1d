#pragma once
// The pointer's hits in 2D: whether the primary pointer button was released this frame,
// and which toolkit button sits on the first 2D collider at the pointer's world point
// (seen through the camera of the toolkit layer the caller names). The game reaches it
// through Instance(); until a query is installed the null query answers no release and
// no button.

#include "Platform/Sprite2D/UIItem.h"

namespace Game::Toolkits
{
class PointerHitQuery
{
public:
    virtual ~PointerHitQuery() = default;
    virtual bool PrimaryReleased() = 0;
    // The button on the first collider under the pointer, or null (no collider, or one
    // without a button).
    virtual const Sprite2D::UIItem* ButtonUnderPointer(int layer) = 0;

    static PointerHitQuery& Instance();
    // Null puts the null query back.
    static void SetInstance(PointerHitQuery* query);
};

class NullPointerHitQuery : public PointerHitQuery
{
public:
    bool PrimaryReleased() override { return false; }
    const Sprite2D::UIItem* ButtonUnderPointer(int) override { return nullptr; }
};
} // namespace Game::Toolkits
