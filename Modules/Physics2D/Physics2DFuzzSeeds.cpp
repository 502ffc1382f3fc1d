/*
 * Writes sample inputs for the 2D physics read fuzzer by serializing real objects. For each record
 * kind and byte order it creates an object, resets it to defaults, fills in some geometry where
 * needed, and stores one selector byte followed by the object's bytes. A last pair of seeds holds
 * a nearly flat triangle that is hard on area computations.
 */
#include "Modules/Physics2D/Physics2DFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/ConstantForce2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
void WritePhysics2DSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/Physics2D", "Physics2DReadFuzz");
    // The first byte picks the record (% 10, the target's order) and, with bit 7, the byte order.
    static const char* const kRecords[] = {"settings", "rigidbody", "circle", "box", "capsule", "edge", "polygon", "composite", "constant-force", "material"};
    // The record number indexes the names above and selects the case below, so a new kind needs a
    // name, a case and a higher loop bound together. The last kind is made by the default case.
    for (uint8_t record = 0; record < 10; ++record)
        for (bool bigEndian : {false, true})
        {
            Object* object = nullptr;
            switch (record)
            {
                case 0: object = NewObject<Physics2DSettings>(); break;
                case 1: object = NewObject<Rigidbody2D>(); break;
                case 2: object = NewObject<CircleCollider2D>(); break;
                case 3: object = NewObject<BoxCollider2D>(); break;
                case 4: object = NewObject<CapsuleCollider2D>(); break;
                case 5: object = NewObject<EdgeCollider2D>(); break;
                case 6: object = NewObject<PolygonCollider2D>(); break;
                case 7: object = NewObject<CompositeCollider2D>(); break;
                case 8: object = NewObject<ConstantForce2D>(); break;
                default: object = NewObject<PhysicsMaterial2D>(); break;
            }
            // Comes before the geometry is filled in, so that the reset cannot undo it.
            object->ResetToDefaults();
            // Gives the seed a known set of five points, whatever the defaults hold.
            if (record == 6)
                static_cast<PolygonCollider2D*>(object)->m_Points.GenerateRegularPolygon(5, Vector2f(1, 1), Vector2f(0, 0));
            if (record == 7)
            {
                CompositeCollider2D& composite = *static_cast<CompositeCollider2D*>(object);
                // One sub-collider with a null collider reference and a single path of three
                // integer points, so the nested arrays are not empty in the seed.
                composite.m_ColliderPaths.push_back(CompositeSubCollider2D{PPtr<Collider2D>(), {{{0, 0}, {10000000, 0}, {10000000, 10000000}}}});
                composite.m_CompositePaths.GenerateRegularPolygon(4, Vector2f(1, 1), Vector2f(0, 0));
            }
            FuzzSeedBytes bytes = {uint8_t(record | (bigEndian ? 0x80 : 0))};
            // The same flag sets bit 7 of the first byte and the byte order of the stream, so the
            // two agree.
            const FuzzSeedBytes stream = StoredObjectBytes(*object, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(kRecords[record]) + (bigEndian ? "-big" : "-little"), bytes);
            // The bytes have been copied by now, and each seed gets a fresh object, so nothing
            // carries over between the two byte orders.
            Object::DestroyPersistentAware(object);
        }
    // A sliver with one point about 381 away from the other two: its area over a fan from
    // its first hull point sums to 0 in float.
    const Vector2f sliver[3] = {Vector2f(3.01142836f, 4.39284229f), Vector2f(371.642151f, 100.658989f), Vector2f(3.00479054f, 4.39111376f)};
    for (bool bigEndian : {false, true})
    {
        PolygonCollider2D* polygon = NewObject<PolygonCollider2D>();
        polygon->ResetToDefaults();
        polygon->m_Points.SetPoints(sliver, 3);
        // 6 is the polygon's place in the list of record names.
        FuzzSeedBytes bytes = {uint8_t(6 | (bigEndian ? 0x80 : 0))};
        const FuzzSeedBytes stream = StoredObjectBytes(*polygon, bigEndian);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        seeds.Add(std::string("polygon-sliver") + (bigEndian ? "-big" : "-little"), bytes);
        Object::DestroyPersistentAware(polygon);
    }
}
}  // namespace

void WritePhysics2DFuzzSeeds(const std::filesystem::path& root)
{
    WritePhysics2DSeeds(root);
}
