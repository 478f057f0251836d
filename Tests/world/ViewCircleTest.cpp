#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "WorldFixture.h"
#include "WriteAndReadBack.h"
#include "core/GameObject.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "world/GraphNode.h"
#include "world/ViewCircle.h"
#include "world/WorldGrid.h"

namespace Vantorin {
namespace {

class ViewCircleTest : public RegistryFixture {
protected:
    ViewCircleTest() {
        folder_.Write("Objects/Seer.kvd", "Transform Seer.kvd\nViewCircle Seer.kvd\n");
        folder_.Write("Components/Transforms/Seer.kvd",
                      "[Position] 0 , 0 , 0 [Rotation] 0 , 0 , 0");
        folder_.Write("Components/ViewCircles/Seer.kvd", "[ViewSize] 300");
    }
    ~ViewCircleTest() override {
        factory_.DestroyAll();
        for (WorldCell* cell : cells_) delete cell;
    }
    ViewCircle* MakeCircle() {
        GameObject* object = factory_.CreateObject("Objects/Seer.kvd").Get();
        return object != nullptr ? object->GetComponent<ViewCircle>() : nullptr;
    }
    // A row of cells along x, linked both ways through slots 3 and 4.
    std::vector<WorldCell*> Row(int count) {
        std::vector<WorldCell*> row;
        for (int i = 0; i < count; ++i) {
            row.push_back(new WorldCell(i, Vector3(i * CellSlots::kCellSize, 0, 0)));
            cells_.push_back(row.back());
            if (i > 0) {
                row[i - 1]->neighbours_[4] = row[i];
                row[i]->neighbours_[3] = row[i - 1];
            }
        }
        return row;
    }
    static void MoveOwner(ViewCircle* circle, float x, float y) {
        circle->GetOwner()->GetComponent<Transform>()->position_ = Vector3(x, y, 0);
    }

    std::vector<WorldCell*> cells_;
};

TEST(CellSlotsTest, SlotsStepAroundTheCellAndPointBackAtEachOther) {
    for (int slot = 0; slot < CellSlots::kCount; ++slot) {
        const int opposite = CellSlots::Opposite(slot);
        EXPECT_EQ(CellSlots::kStepX[opposite], -CellSlots::kStepX[slot]) << slot;
        EXPECT_EQ(CellSlots::kStepY[opposite], -CellSlots::kStepY[slot]) << slot;
        EXPECT_EQ(CellSlots::SlotOfStep(CellSlots::kStepX[slot], CellSlots::kStepY[slot]), slot);
    }
    EXPECT_EQ(CellSlots::Offset(0), Vector3(-128, 128, 0));
    EXPECT_EQ(CellSlots::Offset(7), Vector3(128, -128, 0));
    EXPECT_EQ(CellSlots::SlotOfStep(0, 0), -1);

    const WorldCell cell;
    EXPECT_EQ(cell.index_, 0);
    EXPECT_EQ(cell.tileCode_, 0);
    EXPECT_EQ(cell.weight_, 128.0f);
    EXPECT_FALSE(cell.revealed_ || cell.settled_ || cell.tileSet_ || cell.visited_);
    EXPECT_FALSE(cell.value_.IsValid());
    EXPECT_TRUE(cell.objects_.empty() && cell.doomed_.empty());
    for (int slot = 0; slot < CellSlots::kCount; ++slot)
        EXPECT_EQ(cell.GetNeighbour(slot), nullptr);
    EXPECT_EQ(cell.GetNeighbour(8), nullptr);
}

TEST(ViewCircleStepTest, StepsOnlyOnceTheOwnerIsPastTheBorder) {
    struct Case {
        float x, y;
        int slot;
    };
    const Case cases[] = {
        {0, 0, -1},      {64, 0, -1},   {-64, 64, -1}, {64, -64, -1},  {64.01f, 0, 4},
        {-64.01f, 0, 3}, {0, 65, 1},    {0, -65, 6},   {65, 65, 2},    {65, -65, 7},
        {-65, 65, 0},    {-65, -65, 5}, {1000, 10, 4}, {10, -1000, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ViewCircle::StepSlot(Vector3(c.x, c.y, 0), Vector3()), c.slot)
            << c.x << "," << c.y;
        // The same step seen from a cell away from the origin.
        EXPECT_EQ(ViewCircle::StepSlot(Vector3(c.x - 256, c.y + 384, 0), Vector3(-256, 384, 0)),
                  c.slot);
    }
}

TEST_F(ViewCircleTest, RegistersWhileItLivesAndReadsItsViewSize) {
    ViewCircle* first = MakeCircle();
    ViewCircle* second = MakeCircle();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->viewSize_, 300.0f);
    EXPECT_EQ(first->cell_, nullptr);
    EXPECT_EQ(logic_.GetWorld().GetViewCircles(), (std::vector<ViewCircle*>{first, second}));

    AssertRecorder recorder;
    first->GetOwner()->Destroy();
    factory_.Update();
    EXPECT_EQ(logic_.GetWorld().GetViewCircles(), (std::vector<ViewCircle*>{second}));
    EXPECT_EQ(recorder.Count(), 0u);

    // Written and read back through a data file.
    second->viewSize_ = 0.5f;
    ViewCircle copy;
    WriteAndReadBack<TextStream>(*second, copy, "Written.kvd");
    EXPECT_EQ(folder_.Read("Written.kvd").rfind("[ViewSize] ", 0), 0u);
    EXPECT_EQ(copy.viewSize_, 0.5f);
}

// A reveal makes cells in the square of its radius, one call deeper for
// each cell across: a view size of 1e5 in a data file made half a million
// cells in one frame, and one of 1e9 ran out of stack. A file's view size
// reveals no more than the largest one accepted.
TEST_F(ViewCircleTest, AViewSizeFromADataFileRevealsABoundedBlock) {
    WorldGrid::Hooks settling;
    // As the planet roll does: every cell beside the revealed ones settles.
    settling.frontierCell = [](WorldCell* cell, int) { cell->settled_ = true; };
    settling.cellRevealed = [](WorldCell* cell) { cell->settled_ = true; };
    const char* const sizes[] = {"100000", "1e9", "4096"};
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        const std::string file = std::string("Components/ViewCircles/Far") + size + ".kvd";
        folder_.Write(file, std::string("[ViewSize] ") + size);
        AssertRecorder recorder;
        const std::unique_ptr<Component> read(factory_.CreateComponent("ViewCircle", file));
        auto* circle = dynamic_cast<ViewCircle*>(read.get());
        ASSERT_NE(circle, nullptr);
        EXPECT_LE(circle->viewSize_, ViewCircle::kMostViewSize);
        WorldGrid grid(settling);
        WorldCell* cell = nullptr;
        grid.Reveal(Vector3(), circle->viewSize_, cell);
        EXPECT_LE(grid.GetCellCount(), 2000);
        EXPECT_EQ(recorder.Saw("[ViewSize]"), std::string(size) != "4096");
    }
}

TEST_F(ViewCircleTest, RemovingACircleNotListedIsReported) {
    REQUIRE_ASSERTIONS();
    ViewCircle stray;
    AssertRecorder recorder;
    logic_.RemoveViewCircle(&stray);
    EXPECT_TRUE(recorder.Saw("not found when trying to remove it from list."));
}

TEST_F(ViewCircleTest, FollowsTheOwnerOneCellAFrame) {
    ViewCircle* circle = MakeCircle();
    ASSERT_NE(circle, nullptr);
    const std::vector<WorldCell*> row = Row(3);

    // No cell yet: nothing to follow until a reveal fills it.
    MoveOwner(circle, 300, 0);
    circle->Update();
    EXPECT_EQ(circle->cell_, nullptr);

    circle->cell_ = row[0];
    circle->Update();
    EXPECT_EQ(circle->cell_, row[1]);
    circle->Update();
    EXPECT_EQ(circle->cell_, row[2]);
    circle->Update();
    EXPECT_EQ(circle->cell_, row[2]);

    // Exactly on the border it stays; past it, into an unlinked slot, the
    // cell is dropped and the next reveal walks from the origin.
    MoveOwner(circle, 256 + 64, 0);
    circle->Update();
    EXPECT_EQ(circle->cell_, row[2]);
    MoveOwner(circle, 256, 100);
    circle->Update();
    EXPECT_EQ(circle->cell_, nullptr);
}

TEST_F(ViewCircleTest, ForgettingCellsLeavesNoCircleOnAFreedCell) {
    ViewCircle* a = MakeCircle();
    ViewCircle* b = MakeCircle();
    const std::vector<WorldCell*> row = Row(2);
    a->cell_ = row[0];
    b->cell_ = row[1];
    logic_.GetWorld().ForgetViewCircleCells();
    EXPECT_EQ(a->cell_, nullptr);
    EXPECT_EQ(b->cell_, nullptr);
}

}  // namespace
}  // namespace Vantorin
