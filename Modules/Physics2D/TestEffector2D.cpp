/*
 * Registers the two test effectors, TestEffector2D first because TestAreaEffector2D names it as
 * its base type, each with its size and the function that produces it.
 */
#include "Modules/Physics2D/TestEffector2D.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"

void RegisterTestEffector2DClasses()
{
    RegisterObjectClass({&TestEffector2D::s_Type, Effector2D::GetTypeStatic(), "TestEffector2D", "", "Physics2D", 100251, sizeof(TestEffector2D),
                         &ProduceObjectOfType<TestEffector2D>});
    RegisterObjectClass({&TestAreaEffector2D::s_Type, TestEffector2D::GetTypeStatic(), "TestAreaEffector2D", "", "Physics2D", 100252,
                         sizeof(TestAreaEffector2D), &ProduceObjectOfType<TestAreaEffector2D>});
}
