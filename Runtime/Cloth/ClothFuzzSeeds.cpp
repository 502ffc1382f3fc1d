#include "Runtime/Cloth/ClothFuzzSeeds.h"

#include <limits>
#include <string>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Cloth/Cloth.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

void WriteClothFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Cloth", "ClothReadFuzz");
    // The first byte's bit 7 picks the byte order. A cloth at its defaults but for a solver
    // frequency that is no number, and one that holds two particles, lists self-collision
    // indices (one past the fuzz mesh's particles) and names colliders that are not there.
    for (bool filled : {false, true})
        for (bool bigEndian : {false, true})
        {
            Nuvro::Cloth* cloth = NewObject<Nuvro::Cloth>();
            cloth->ResetToDefaults();
            // A solver frequency that is no number once decided the kit's iteration count.
            if (!filled)
                cloth->m_SolverFrequency = std::numeric_limits<float>::quiet_NaN();
            if (filled)
            {
                for (float distance : {0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f})
                    cloth->m_Coefficients.push_back(ClothConstrainCoefficients{distance, 0.1f});
                cloth->m_SelfAndInterCollisionIndices = {0, 3, 5, 6};
                cloth->m_SelfCollisionDistance = 0.1f;
                cloth->m_RandomAcceleration = Vector3f(1, 0, 0);
                cloth->m_CapsuleColliders.push_back(PPtr<CapsuleCollider>());
                cloth->m_SphereColliders.push_back(ClothSpherePair{});
            }
            FuzzSeedBytes bytes = {uint8_t(bigEndian ? 0x80 : 0)};
            const FuzzSeedBytes stream = StoredObjectBytes(*cloth, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(filled ? "filled" : "nan-frequency") + (bigEndian ? "-big" : "-little"), bytes);
            Object::DestroyPersistentAware(cloth);
        }
}
