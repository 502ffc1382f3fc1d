/*
 * Makes the grid tests' card known to the script runtime as a CollectionCard subclass with its
 * five fields; no methods are listed, its overrides being plain C++ virtuals.
 */
#include "Game/Figures/Hub/TestCollectionCard.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Collection::TestCollectionCard, Game::Collection::CollectionCard, "Game.Collection.dll", "Game.Collection.Tests", "TestCollectionCard")
{
    using Game::Collection::TestCollectionCard;
    c.Field("ShownFigure", &TestCollectionCard::ShownFigure);
    c.Field("ShownDefinition", &TestCollectionCard::ShownDefinition);
    c.Field("ShownAsStack", &TestCollectionCard::ShownAsStack);
    c.Field("Count", &TestCollectionCard::Count);
    c.Field("State", &TestCollectionCard::State);
}
