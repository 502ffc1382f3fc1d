// Feeds arbitrary bytes to the stream readers of the 2D physics records and to their
// checked reads against their own type trees, then to the load corrections and the shape
// generation of the colliders: any input must give a partial read and corrected values,
// never a crash, an unbounded allocation or a library assertion. The first byte picks the
// record and, with bit 7, the byte order.

#include <cstddef>
#include <cstdint>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/ConstantForce2D.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
constexpr int kRecordCount = 10;

bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}

void IgnoreExit(int) {}

Object* MakeRecord(uint8_t selector)
{
    switch (selector % kRecordCount)
    {
        case 0: return NewObject<Physics2DSettings>();
        case 1: return NewObject<Rigidbody2D>();
        case 2: return NewObject<CircleCollider2D>();
        case 3: return NewObject<BoxCollider2D>();
        case 4: return NewObject<CapsuleCollider2D>();
        case 5: return NewObject<EdgeCollider2D>();
        case 6: return NewObject<PolygonCollider2D>();
        case 7: return NewObject<CompositeCollider2D>();
        case 8: return NewObject<ConstantForce2D>();
        default: return NewObject<PhysicsMaterial2D>();
    }
}

// The shapes a loaded collider makes from its fields on an active game object, with the
// identity as its body space; the record then goes with the game object.
bool GenerateShapesOf(Object& record)
{
    if (!record.Is<Collider2D>())
        return false;
    GameObject* gameObject = MakeGameObjectWithTransform();
    gameObject->Activate();
    Collider2D& collider = static_cast<Collider2D&>(record);
    gameObject->AttachComponentNoNotify(&collider);
    ColliderShapeList2D shapes;
    collider.GenerateShapes(shapes, Matrix4x4f(Matrix4x4f::IdentityTag{}));
    DestroyGameObjectWithComponents(gameObject);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = [] {
        SetConsolePrintHook(&SilenceConsole);
        SetProcessExitHook(&IgnoreExit);
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterGameObjectClasses();
        RegisterPhysics2DClasses();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        return true;
    }();
    (void)initialized;
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const bool swapBytes = (selector & 0x80) != 0;
    ++data;
    --size;

    Object* record = MakeRecord(selector);
    ReadFuzzInputBothWays(*record, swapBytes, data, size);
    record->CheckConsistency();
    if (!GenerateShapesOf(*record))
        Object::DestroyPersistentAware(record);
    return 0;
}
