/*
 * Checks the node tree: how position, scale, alpha and visibility pass from parent to child, how
 * nodes get their size, and what reaches the canvas. A test builds nodes through the factory,
 * links them under a group, then reads world values back or draws into the recording canvas and
 * inspects the calls in order. The fixture supplies a temporary folder with two small pictures and
 * text metrics that need no real font. Nodes are shared pointers, so a test may still hold one
 * after its parent has let it go, and several tests depend on that.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/nodes.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

// Takes world coordinates with x and y as the top left corner, whatever anchor the node has.
void expect_box(const Box& b, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(b.x, x);
  EXPECT_FLOAT_EQ(b.y, y);
  EXPECT_FLOAT_EQ(b.w, w);
  EXPECT_FLOAT_EQ(b.h, h);
}

class DisplayList : public ::testing::Test {
 protected:
  // The factory keeps working with the files and metrics given here, so both are declared before
  // it. The JPEG is written as a header alone, which is enough for tests that ask for its size and
  // never decode it.
  DisplayList()
      : files(FolderRoots{dir / "res", dir / "docs", dir / "tmp"}), nodes(files, metrics) {
    test::write_png((dir / "res/images/pic.png").string(), 40, 30);
    test::write_jpeg_header((dir / "docs/pkg/1bg.jpg").string(), 768, 1024);
  }
  test::TempDir dir;
  Files files;
  test::FileMetrics metrics;
  NodeFactory nodes;
  test::RecordingCanvas canvas;
};

TEST_F(DisplayList, LeafScalesAboutItsAnchorAndGroupsAboutTheirOrigin) {
  auto root = nodes.group("root");
  auto leaf = nodes.rect(50, 20, {});
  leaf->x = 100;
  leaf->y = 100;
  leaf->xScale = leaf->yScale = 2;
  root->insert(leaf);
  // The anchor defaults to the middle, so the 50 x 20 leaf doubled about (100, 100) reaches 50 to
  // the left and 20 up: the corner is (50, 80) and the size 100 x 40.
  expect_box(leaf->world_bounds(), 50, 80, 100, 40);

  auto group = nodes.group("g");
  group->x = 10;
  group->y = 20;
  group->xScale = group->yScale = 2;
  auto corner = nodes.rect(10, 10, {});
  corner->anchorX = corner->anchorY = 0;
  corner->x = corner->y = 5;
  group->insert(corner);
  root->insert(group);
  // A group scales its children's positions as well as their sizes: 10 + 2 * 5 = 20 across, 20 + 2
  // * 5 = 30 down, and the 10 x 10 rectangle becomes 20 x 20.
  expect_box(corner->world_bounds(), 20, 30, 20, 20);
  expect_box(group->world_bounds(), 20, 30, 20, 20);
  // The union of children, through the parent's transform.
  expect_box(root->world_bounds(), 20, 30, 130, 90);
}

TEST_F(DisplayList, AlphaAndVisibilityMultiplyDownTheTree) {
  auto root = nodes.group();
  auto outer = nodes.group();
  outer->alpha = 0.5f;
  auto leaf = nodes.rect(10, 10, {});
  leaf->alpha = 0.5f;
  outer->insert(leaf);
  root->insert(outer);
  // 0.5 of the outer group times 0.5 of the leaf. Only the product is 0.25; the leaf's own alpha
  // stays as set.
  EXPECT_FLOAT_EQ(leaf->world_alpha(), 0.25f);
  EXPECT_TRUE(leaf->world_visible());
  // The leaf's own flag is untouched, so its hidden state can come only from the ancestor.
  outer->isVisible = false;
  EXPECT_FALSE(leaf->world_visible());
}

TEST_F(DisplayList, DrawsInChildOrderAndSkipsHiddenOrTransparentNodes) {
  auto root = nodes.group();
  auto bottom = nodes.image("images/pic.png");
  auto hidden = nodes.rect(10, 10, {});
  hidden->isVisible = false;
  auto clear = nodes.rect(10, 10, {});
  clear->alpha = 0;
  auto faint = nodes.rect(10, 10, {1, 2, 3, 255});
  // Close to nothing but not zero: just a zero alpha may drop a node, so this one must still be
  // sent.
  faint->alpha = 0.01f;
  auto hidden_group = nodes.group();
  hidden_group->isVisible = false;
  hidden_group->insert(nodes.rect(5, 5, {}));
  for (auto n : std::vector<std::shared_ptr<Node>>{bottom, hidden, clear, faint, hidden_group})
    root->insert(n);

  root->draw(canvas, {}, 1);
  // Five children go in and two calls come out, the picture and the faint rectangle. The child of
  // the hidden group is skipped with its parent.
  ASSERT_EQ(canvas.draw_calls(), 2);
  EXPECT_EQ(canvas.calls()[0].kind, test::CanvasCall::Kind::image);
  EXPECT_EQ(canvas.calls()[1].kind, test::CanvasCall::Kind::rect);
  EXPECT_FLOAT_EQ(canvas.calls()[1].alpha, 0.01f);
}

TEST_F(DisplayList, ImagesTakeTheirOwnSizeOrTheGivenOneAndMissingOnesYieldNoNode) {
  auto own = nodes.image("images/pic.png");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->width, 40);
  EXPECT_EQ(own->height, 30);
  EXPECT_EQ(own->label, "images/pic.png");
  EXPECT_EQ(own->file, (dir / "res/images/pic.png").string());

  // A zero height means the picture's own, taken separately from the width: 384 is used as given
  // and does not scale the 1024 in proportion.
  auto sized = nodes.image(ImageSpec{Root::documents, "pkg/1bg.jpg", 384, 0});
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->width, 384);
  EXPECT_EQ(sized->height, 1024);  // own height from the JPEG header

  EXPECT_EQ(nodes.image("images/none.png"), nullptr);
  EXPECT_EQ(nodes.image(ImageSpec{Root::documents, "pkg/none.jpg"}), nullptr);
  // This path would lead back to a picture that exists, so the null comes from the step out of the
  // root and not from a missing file.
  EXPECT_EQ(nodes.image("../res/images/pic.png"), nullptr);
  // The file is there but cannot be read as a picture, which must end the same way as no file at
  // all.
  std::ofstream(dir / "res/images/broken.png") << "not a picture";
  EXPECT_EQ(nodes.image("images/broken.png"), nullptr);
}

TEST_F(DisplayList, TextSizesItselfUnlessWrapped) {
  TextStyle line;
  line.size = 20;
  auto single = nodes.text("abcd", line);
  EXPECT_FLOAT_EQ(single->width, 40);
  EXPECT_FLOAT_EQ(single->height, 25);
  // Changing the text through the factory measures it again, so the width follows to 8 * 10 = 80.
  nodes.set_text(*single, "abcdefgh");
  EXPECT_FLOAT_EQ(single->width, 80);

  TextStyle box = line;
  box.mode = TextMode::wrapped;
  box.wrap_width = 300;
  box.wrap_height = 200;
  auto wrapped = nodes.text("short", box);
  EXPECT_FLOAT_EQ(wrapped->width, 300);
  EXPECT_FLOAT_EQ(wrapped->height, 200);
  // With no height given, the box grows with its lines: 600 of text in a width of 300 is two lines
  // of 25.
  box.wrap_height = 0;
  auto grown = nodes.text(std::string(60, 'x'), box);  // 600 wide: two lines
  EXPECT_FLOAT_EQ(grown->height, 50);
}

TEST_F(DisplayList, ScrollViewClipsAndOffsetsItsContent) {
  auto root = nodes.group();
  auto view = nodes.scroll_view(200, 300, 40);
  view->anchorX = view->anchorY = 0;
  view->x = 10;
  view->y = 100;
  root->insert(view);
  for (int i = 0; i < 4; i++) {
    auto row = nodes.rect(200, 100, {});
    row->anchorX = row->anchorY = 0;
    row->y = static_cast<float>(i) * 100;
    view->content().insert(row);
  }
  // Four rows of 100 plus the 40 passed to the view make 440. The view shows 300 of it, which
  // leaves 140 to scroll.
  EXPECT_FLOAT_EQ(view->content_height(), 440);
  EXPECT_FLOAT_EQ(view->max_scroll(), 140);
  view->scroll_to(1000);
  EXPECT_FLOAT_EQ(view->scroll_y(), 140);
  view->scroll_to(-5);
  EXPECT_FLOAT_EQ(view->scroll_y(), 0);
  view->scroll_to(50);

  auto last_row = view->content().children().back();
  // The row sits at 300 in the content, the view at 100, and the offset of 50 lifts it to 350. The
  // view's own bounds do not move with the offset or grow with the content.
  expect_box(last_row->world_bounds(), 10, 100 + 300 - 50, 200, 100);
  expect_box(view->world_bounds(), 10, 100, 200, 300);

  root->draw(canvas, {}, 1);
  // At least the clip, four rows and the end of the clip. The first row starts at 50, above the
  // clip's top at 100, so it is sent whole and the clip does the cutting.
  ASSERT_GE(canvas.calls().size(), 6u);
  EXPECT_EQ(canvas.calls().front().kind, test::CanvasCall::Kind::push_clip);
  expect_box(canvas.calls().front().box, 10, 100, 200, 300);
  EXPECT_EQ(canvas.calls().back().kind, test::CanvasCall::Kind::pop_clip);
  expect_box(canvas.calls()[1].box, 10, 50, 200, 100);
}

// A list that makes its rows as they come into reach hears each move of the offset, and
// only a move: an offset clamped back to where it was is none.
TEST_F(DisplayList, ScrollViewTellsOfEachMoveOfItsOffset) {
  auto view = nodes.scroll_view(200, 300, 0);
  auto row = nodes.rect(200, 1000, {});
  row->anchorX = row->anchorY = 0;
  view->content().insert(row);
  std::vector<float> heard;
  // The callback reads the offset itself, so the view must have stored the new value before
  // calling it.
  view->on_scroll = [&] { heard.push_back(view->scroll_y()); };
  view->scroll_to(100);
  view->scroll_to(100);
  view->scroll_to(-20);
  view->scroll_to(-20);
  view->scroll_to(5000);
  // The content is 1000 high in a view of 300, so 5000 is clamped to 700. The repeated 100 and the
  // second -20, already clamped to 0, add nothing.
  EXPECT_EQ(heard, (std::vector<float>{100, 0, 700}));
}

TEST_F(DisplayList, RemovingANodeDetachesItAndInsertingMovesIt) {
  auto a = nodes.group("a"), b = nodes.group("b");
  auto leaf = nodes.rect(10, 10, {});
  a->insert(leaf);
  // No removal from the first group is needed beforehand: a node has one parent at most, and
  // inserting takes it out of the old one.
  b->insert(leaf);
  EXPECT_TRUE(a->children().empty());
  EXPECT_EQ(leaf->parent(), b.get());
  leaf->remove_self();
  EXPECT_TRUE(b->children().empty());
  EXPECT_EQ(leaf->parent(), nullptr);

  b->insert(leaf);
  auto top = nodes.rect(1, 1, {});
  b->insert_at(0, top);
  EXPECT_EQ(b->children().front(), top);
  b->clear();
  EXPECT_EQ(leaf->parent(), nullptr);
  EXPECT_EQ(top->parent(), nullptr);
}

// A screen may hold a node whose group goes away first (the truth page drops its scroll
// area with the read-aloud marker inside): the node is left parentless, never pointing at
// the dead group, and removing it then does nothing.
TEST_F(DisplayList, ANodeOutlivingItsGroupIsLeftWithoutAParent) {
  auto leaf = nodes.rect(10, 10, {});
  auto scrolled = nodes.rect(10, 10, {});
  {
    // The groups live only in this block while the two rectangles are also held outside it, so the
    // parents die first.
    auto group = nodes.group("group");
    group->insert(leaf);
    auto area = nodes.scroll_view(100, 100, 0);
    area->content().insert(scrolled);
    group->insert(area);
  }
  for (const auto& orphan : {leaf, scrolled}) {
    EXPECT_EQ(orphan->parent(), nullptr);
    EXPECT_EQ(orphan->container(), nullptr);
    orphan->remove_self();
    // With no parent left, the bounds are the node's own: 10 x 10 about its middle at (0, 0).
    expect_box(orphan->world_bounds(), -5, -5, 10, 10);
  }
}

TEST_F(DisplayList, ButtonsShowTheirPicturesAndTakeTouchesWithoutThem) {
  test::write_png((dir / "res/images/over.png").string(), 40, 30);
  auto button = nodes.button(
      {{Root::resources, "images/pic.png"}, {Root::resources, "images/over.png"}, 80, 70, "", {}});
  EXPECT_EQ(button->width, 80);
  EXPECT_EQ(button->image_label(), "images/pic.png");
  button->draw(canvas, {}, 1);
  // One picture is drawn although two are given: the untouched button shows its normal one,
  // stretched from 40 to the asked width of 80.
  ASSERT_EQ(canvas.images().size(), 1u);
  EXPECT_FLOAT_EQ(canvas.calls()[0].box.w, 80);

  auto bare = nodes.button({{Root::resources, "images/missing.png"}, {}, 80, 70, "OK", {}});
  ASSERT_TRUE(bare);
  // A missing picture leaves this pointer null, so code that uses it must check, while the button
  // itself still exists and takes touches.
  EXPECT_EQ(bare->normal, nullptr);
  EXPECT_TRUE(bool(bare->on_touch));
  EXPECT_EQ(bare->text_label(), "OK");
}

}  // namespace
}  // namespace px
