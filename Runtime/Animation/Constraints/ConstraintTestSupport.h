#pragma once
// Test support: game objects with transforms, the constraint classes registered, and
// helpers that add constraints as the engine adds a component to a game object.

#include <gtest/gtest.h>

#include "Runtime/Animation/Constraints/ConstraintManager.h"
#include "Runtime/Animation/Constraints/Constraints.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class ConstraintTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterConstraintClasses(); }

    // An active game object at a local position.
    GameObject* MakeObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0), Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        TransformOf(gameObject)->SetLocalPosition(position);
        gameObject->SetActive(true);
        return gameObject;
    }

    // A constraint added as at run time: registered, rest values captured.
    template<typename T>
    T* AddConstraint(GameObject* gameObject)
    {
        T* constraint = Add<T>(gameObject);
        constraint->OnLoaded(4);
        return constraint;
    }

    // An added constraint, active, with one source per object at the given weights.
    template<typename T>
    T* AddActiveConstraint(GameObject* gameObject, std::initializer_list<std::pair<GameObject*, float>> sources)
    {
        T* constraint = AddConstraint<T>(gameObject);
        for (const auto& [source, weight] : sources)
            constraint->AddSource(ConstraintSource{PPtr<Transform>(TransformOf(source)), weight});
        constraint->SetActive(true);
        return constraint;
    }
};
