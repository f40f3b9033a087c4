/*
 * Checks where horizontal and vertical groups put their children and how large they make them,
 * against rectangles worked out by hand from padding, spacing and alignment. The tests build a
 * group, change its settings, call Canvas::ForceUpdateCanvases to run layout without a frame, and
 * then read the rectangles. The last test runs real frames instead, to show that layout is done
 * before a press is routed.
 */
#include "engine/ui/layout_group.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_element.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {
namespace {

// The tolerance covers float rounding in sums around 1000. Failures are reported at these lines,
// not at the caller's.
void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

class LayoutGroupTest : public testing::UiTest {
protected:
    Canvas* canvas = MakeCanvas();

    // A 600 x 200 row at the screen centre (x 240..840, y 860..1060), padded 10 20 30 40
    // (left right top bottom), children 5 apart, preferring 100, 150 and 50 wide and 80 high
    // with minimum widths of 50; a hidden child between the last two.
    HorizontalLayoutGroup* MakeRow() {
        RectTransform& rect = MakeRect("Row", *canvas, {0, 0}, {600, 200});
        auto* row = rect.gameObject().AddComponent<HorizontalLayoutGroup>();
        row->SetPadding({10, 20, 30, 40});
        row->SetSpacing(5);
        row->SetChildForceExpandWidth(false);
        row->SetChildForceExpandHeight(false);
        // The -1 marks the child to hide. It still has a minimum width of 50, so a group that
        // counted inactive children would shift the last cell.
        for (float width : {100.f, 150.f, -1.f, 50.f}) {
            RectTransform& child = MakeRect("Cell", rect, {0, 0}, {10, 10});
            auto* e = child.gameObject().AddComponent<LayoutElement>();
            e->SetPreferredWidth(width);
            e->SetMinWidth(50);
            e->SetPreferredHeight(80);
            if (width < 0)
                child.gameObject().SetActive(false);
            else
                cells.push_back(&child);
        }
        return row;
    }

    // Holds the visible children in row order, so cells[2] is the one 50 wide.
    std::vector<RectTransform*> cells;
};

TEST_F(LayoutGroupTest, RowPlacesChildrenAtTheirPreferredSizes) {
    MakeRow();
    Canvas::ForceUpdateCanvases();
    // The inner top edge is 1060 - 30 = 1030, so a child 80 high starts at y 950. Across, 240 + 10
    // = 250, then 250 + 100 + 5 = 355 and 355 + 150 + 5 = 510: the hidden child adds neither width
    // nor spacing.
    ExpectRect(cells[0]->GetWorldRect(), {250, 950, 100, 80});
    ExpectRect(cells[1]->GetWorldRect(), {355, 950, 150, 80});
    ExpectRect(cells[2]->GetWorldRect(), {510, 950, 50, 80});
}

TEST_F(LayoutGroupTest, AlignmentExpansionAndSqueezing) {
    HorizontalLayoutGroup* row = MakeRow();
    row->SetChildAlignment(TextAnchor::MiddleCenter);
    Canvas::ForceUpdateCanvases();
    // 340 wide with padding: centred in 600 starts 140 in; 150 high in 200 starts 55 down.
    ExpectRect(cells[0]->GetWorldRect(), {380, 925, 100, 80});
    ExpectRect(cells[2]->GetWorldRect(), {640, 925, 50, 80});

    row->SetChildForceExpandWidth(true);  // the 260 spare split evenly
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(cells[0]->GetRect().width, 100 + 260 / 3.f, 1e-3f);
    EXPECT_NEAR(cells[2]->GetWorldRect().XMax(), 820.f, 1e-3f);

    row->SetChildForceExpandHeight(true);  // across the row: the inner height
    Canvas::ForceUpdateCanvases();
    // The inner height is 200 - 30 - 40 = 130, starting at 860 + 40 = 900.
    ExpectRect(cells[1]->GetWorldRect(), {cells[1]->GetWorldRect().x, 900, cells[1]->GetRect().width, 130});

    // Too narrow: between the minimum (50 each) and the preferred sizes.
    row->SetChildForceExpandWidth(false);
    row->rectTransform().SetSizeDelta({220, 200});
    Canvas::ForceUpdateCanvases();
    // The minimum total is 3 * 50 + 2 * 5 + 30 = 190 and the preferred one 340, so t = 30 / 150 =
    // 0.2. The cells get 60, 70 and 50, which fill the 220 together with 40 of spacing and
    // padding.
    float t = (220.f - 190.f) / (340.f - 190.f);
    EXPECT_NEAR(cells[0]->GetRect().width, 50 + 50 * t, 1e-3f);
    EXPECT_NEAR(cells[1]->GetRect().width, 50 + 100 * t, 1e-3f);
    EXPECT_NEAR(cells[2]->GetRect().width, 50.f, 1e-3f);
}

TEST_F(LayoutGroupTest, ColumnKeepsChildSizesWhenNotControlling) {
    RectTransform& rect = MakeRect("Column", *canvas, {0, 0}, {400, 400});  // x 340..740, y 760..1160
    auto* column = rect.gameObject().AddComponent<VerticalLayoutGroup>();
    column->SetChildControlWidth(false);
    column->SetChildControlHeight(false);
    column->SetChildForceExpandHeight(false);
    column->SetChildAlignment(TextAnchor::UpperCenter);
    column->SetSpacing(10);
    RectTransform& a = MakeRect("A", rect, {0, 0}, {100, 50});
    RectTransform& b = MakeRect("B", rect, {0, 0}, {200, 60});
    b.SetPivot({0, 0});  // the pivot does not move the slot
    Canvas::ForceUpdateCanvases();
    // The first child hangs from the top at 1160 - 50 = 1110, and the second follows at 1110 - 10
    // - 60 = 1040. Both are centred on x 540.
    ExpectRect(a.GetWorldRect(), {490, 1110, 100, 50});
    ExpectRect(b.GetWorldRect(), {440, 1040, 200, 60});
    // Along the column sizes and spacing add up, 50 + 10 + 60 = 120; across it the widest child
    // counts.
    EXPECT_FLOAT_EQ(column->TotalPreferredSize(1), 120.f);
    EXPECT_FLOAT_EQ(column->TotalPreferredSize(0), 200.f);

    // A child moved by hand keeps its place until the layout changes.
    a.SetAnchoredPosition({999, 0});
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(a.AnchoredPosition(), Vector2(999, 0));
    column->SetSpacing(20);
    Canvas::ForceUpdateCanvases();
    ExpectRect(a.GetWorldRect(), {490, 1110, 100, 50});
    ExpectRect(b.GetWorldRect(), {440, 1030, 200, 60});
}

TEST_F(LayoutGroupTest, FitterGrowsContentWithItsRows) {
    RectTransform& content = MakeRect("Content", *canvas, {0, 0}, {300, 0});
    // With the pivot on the top edge, that edge stays at y 960 and the content grows downwards.
    content.SetPivot({0.5f, 1});
    auto* column = content.gameObject().AddComponent<VerticalLayoutGroup>();
    column->SetPadding({0, 0, 10, 10});
    column->SetSpacing(10);
    column->SetChildForceExpandHeight(false);
    auto* fitter = content.gameObject().AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 5; ++i)
        MakeRect("Row", content, {0, 0}, {0, 0})
            .gameObject()
            .AddComponent<LayoutElement>()
            ->SetPreferredHeight(100);
    Canvas::ForceUpdateCanvases();
    // 5 * 100 + 4 * 10 + 20 of padding = 560. The bottom is then at y 400 and the last row starts
    // 10 above it. The rows were made 0 wide and get their 300 from the column.
    EXPECT_FLOAT_EQ(content.GetRect().height, 560.f);
    ExpectRect(content.transform().GetChild(4)->gameObject().GetComponent<RectTransform>()->GetWorldRect(),
               {390, 410, 300, 100});
}

TEST_F(LayoutGroupTest, NewChildIsPlacedBeforeTheNextPressLands) {
    MakeEventSystem();
    RectTransform& rect = MakeRect("Bar", *canvas, {0, 0}, {600, 100});
    auto* bar = rect.gameObject().AddComponent<HorizontalLayoutGroup>();
    bar->SetChildForceExpandWidth(true);
    // Lets the empty bar settle first, so the buttons added afterwards have to cause a new layout
    // themselves.
    UiTestDriver::RunFrames(1);
    int clicks = 0;
    auto* first = MakeWidget<Button>("First", rect, {0, 0}, {10, 10});
    auto* second = MakeWidget<Button>("Second", rect, {0, 0}, {10, 10});
    auto sub = second->onClick.Subscribe([&] { ++clicks; });
    (void)first;
    // Without layout both buttons are 10 wide around x 540. Sharing 240..840 evenly gives the
    // second one 540..840, which holds 700.
    UiTestDriver::ClickAt({700, 960});  // only a laid-out row puts the second button here
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine::ui
