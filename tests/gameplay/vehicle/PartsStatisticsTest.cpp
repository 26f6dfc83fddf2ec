// The per-type force sums over the pieces that add to them.

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "gameplay/vehicle/PartsStatistics.h"

namespace {

using namespace Scenes::Flarnow::Scripts::Forces;

// Creates a piece on its own object. The fixed 99 is a top speed that differs from zero, so the
// table's MaxSpeed of 0 shows that it was left out of the sums.
PartAdditionalStatistic* Piece(ForcePointType type, float force, float drag, float dragForce) {
    auto* entry = Engine::GameObject::Create("Piece")->AddComponent<PartAdditionalStatistic>();
    entry->statistics = ForceStatistics{type, force, 99, drag, dragForce};
    return entry;
}

TEST(PartsStatistics, SumsPerTypeFollowThePiecesInPlay) {
    Engine::TestWorld world;
    Piece(ForcePointType::Acceleration, 100, 1, 10);
    Piece(ForcePointType::Acceleration, 50, 2, 20);
    auto* wing = Piece(ForcePointType::Glide, 7, 0.5f, 3);
    auto* boost = Piece(ForcePointType::Boost, 40, 0, 0);
    // The pieces get one frame to enter the registry before the first fill.
    world.Step();

    GloablPartsStatistics::Table table;
    GloablPartsStatistics::Fill(table);
    ASSERT_EQ(table.size(), 5u) << "one row per type, also the empty ones";
    EXPECT_FLOAT_EQ(table[ForcePointType::Acceleration].Force, 150);
    EXPECT_FLOAT_EQ(table[ForcePointType::Acceleration].Drag, 3);
    EXPECT_FLOAT_EQ(table[ForcePointType::Acceleration].DragForce, 30);
    EXPECT_FLOAT_EQ(table[ForcePointType::Acceleration].MaxSpeed, 0) << "a top speed is not a sum";
    EXPECT_FLOAT_EQ(table[ForcePointType::Glide].Force, 7);
    EXPECT_FLOAT_EQ(table[ForcePointType::Stabilize].Force, 0);

    wing->gameObject()->SetActive(false);  // disabled pieces leave
    Engine::Object::Destroy(boost->gameObject());
    // Destroy takes effect with the step. The same table is then filled again, so the fill must
    // overwrite old rows: Glide drops from 7 to 0.
    world.Step();
    GloablPartsStatistics::Fill(table);
    EXPECT_FLOAT_EQ(table[ForcePointType::Glide].Force, 0);
    EXPECT_FLOAT_EQ(table[ForcePointType::Boost].Force, 0);
    // Four pieces were made; one is inactive and one destroyed, which leaves the two Acceleration
    // pieces.
    EXPECT_EQ(GloablPartsStatistics::Count(), 2u);

    wing->gameObject()->SetActive(true);
    // Activation has already registered the wing, so adding it twice would give 14 instead of 7.
    GloablPartsStatistics::Register(*wing);  // a second register counts once
    GloablPartsStatistics::Fill(table);
    EXPECT_FLOAT_EQ(table[ForcePointType::Glide].Force, 7);
}

// The registry is static and outlives the objects, so a runtime restart has to empty it or old
// pieces would count in the next run.
TEST(PartsStatistics, ARestartOfTheRuntimeStartsFromAnEmptyTable) {
    Engine::TestWorld world;
    Piece(ForcePointType::Boost, 40, 0, 0);
    world.Step();
    EXPECT_EQ(GloablPartsStatistics::Count(), 1u);
    world.Restart();
    EXPECT_EQ(GloablPartsStatistics::Count(), 0u);
}

}  // namespace
