// The keyboard's focus ring: Tab reaches what a tap could reach, in screen
// order, and Enter presses it once, as the tap would.
#include <gtest/gtest.h>

#include <map>

#include "LudoTesting.h"
#include "input/Focusable.h"
#include "scene/Button.h"
#include "scene/Image.h"

namespace {

using rt::Key;

// Records the outlines and fills a drawing pass makes.
struct Strokes : rt::Painter {
    std::vector<rt::Rect> strokes, fills;
    std::vector<std::string> texts;
    void strokeRect(const rt::Rect& r, rt::Color, float, float) override { strokes.push_back(r); }
    void fillRect(const rt::Rect& r, rt::Color, float) override { fills.push_back(r); }
    void drawText(std::string_view t, const rt::Rect&, const rt::TextStyle&) override { texts.emplace_back(t); }
};

// A target of a higher rank with a label, as a marked piece is.
struct Chosen : rt::Component, rt::Focusable {
    std::string label;
    int presses = 0;
    bool focusable() const override { return isActiveAndEnabled(); }
    int focusRank() const override { return 1; }
    rt::Rect focusRect() const override { return object().worldRect(); }
    std::string focusLabel() const override { return label; }
    void press() override { ++presses; }
};

class KeyFocusTest : public ::testing::Test {
protected:
    ludo::testing::TestGame game{{.game = false}};
    rt::Runtime& runtime = game.runtime();
    rt::Object& root = runtime.root();
    std::map<std::string, int> clicks;

    rt::Object& image(rt::Object& parent, const std::string& name, rt::Vec2 at, rt::Vec2 size) {
        rt::Object& o = parent.createChild(name);
        o.localPosition = {at.x, at.y, 0};
        o.size = size;
        o.add<rt::Image>(rt::Picture{"x"}, true);
        return o;
    }
    rt::Button& button(rt::Object& parent, const std::string& name, rt::Vec2 at, rt::Vec2 size = {120, 80}) {
        auto& b = image(parent, name, at, size).add<rt::Button>();
        b.addListener([this, name] { ++clicks[name]; });
        return b;
    }
    std::string focusedName() {
        rt::Component* c = runtime.keyFocus().focused();
        return c ? c->object().name() : "";
    }
    // The names the ring stops at after each key.
    std::vector<std::string> walk(std::initializer_list<Key> keys) {
        std::vector<std::string> seen;
        for (Key k : keys) {
            game.hitKey(k);
            seen.push_back(focusedName());
        }
        return seen;
    }
};

using Names = std::vector<std::string>;

// Made out of order, some side by side in one row (centres a little apart in
// height), some that no tap could reach: hidden, switched off, not
// interactable, under a later image, or an overlay's dim of the whole screen.
TEST_F(KeyFocusTest, TabGoesThroughWhatATapReachesInScreenOrderAndShiftTabBack) {
    button(root, "Bottom", {200, 1500});
    button(root, "RowRight", {800, 300});
    button(root, "Middle", {540, 900});
    button(root, "RowLeft", {200, 320});
    button(root, "Hidden", {540, 600}).object().setActive(false);
    button(root, "Off", {540, 700}).setEnabled(false);
    button(root, "Greyed", {540, 800}).interactable = false;
    button(root, "Covered", {540, 1200});
    image(root, "Card", {540, 1200}, {300, 200});  // drawn over it
    rt::Object& dim = image(root, "Dim", {540, 960}, rt::kReferenceSize * 8);
    dim.fadesWithParents = true;
    dim.add<rt::Button>();
    dim.setSiblingIndex(0);  // under everything else, but its centre is its own

    EXPECT_EQ(walk({Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab}), (Names{"RowLeft", "RowRight", "Middle", "Bottom", "RowLeft"}));
    EXPECT_EQ(walk({Key::BackTab, Key::BackTab}), (Names{"Bottom", "Middle"}));
    EXPECT_EQ(walk({Key::Down, Key::Right, Key::Up, Key::Left}), (Names{"Bottom", "RowLeft", "Bottom", "Middle"}));
    // Shift+Tab with nothing focused starts from the last.
    game.tapAt({5, 5});
    EXPECT_EQ(walk({Key::BackTab}), (Names{"Bottom"}));
    EXPECT_TRUE(clicks.empty()) << "moving the ring presses nothing";
}

TEST_F(KeyFocusTest, EnterPressesTheFocusedButtonOnceAsATapWould) {
    button(root, "First", {540, 400});
    rt::Button& second = button(root, "Second", {540, 800});
    // Enter with nothing focused shows where the ring starts, and presses nothing.
    game.hitKey(Key::Enter);
    EXPECT_EQ(focusedName(), "First");
    EXPECT_TRUE(clicks.empty());
    game.hitKey(Key::Tab);
    game.pressKey(Key::Enter);
    game.stepFrames(5);  // held: one press
    game.releaseKey(Key::Enter);
    game.stepFrames(1);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Second", 1}}));
    EXPECT_EQ(runtime.input().selectedName(), "Second") << "routers read the pressed button's name, as after a tap";
    // Greyed while focused: the ring leaves it, and Enter presses nothing.
    second.interactable = false;
    game.stepFrames(1);
    EXPECT_EQ(focusedName(), "");
    game.hitKey(Key::Enter);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Second", 1}}));
}

// A press reaches what a tap at the button's centre reaches: a child that
// takes taps of its own there takes the press, as it takes the tap.
TEST_F(KeyFocusTest, APressTakesTheTapsPathFromTheButtonsCentre) {
    rt::Button& outer = button(root, "Outer", {540, 960}, {400, 200});
    rt::Button& inner = button(outer.object(), "Inner", {0, 0}, {100, 100});
    game.hitKey(Key::Tab);
    ASSERT_EQ(focusedName(), "Outer");
    game.hitKey(Key::Enter);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Inner", 1}})) << "a tap at the outer button's centre lands on the inner one";
    inner.object().localPosition = {150, 0, 0};
    game.hitKey(Key::Enter);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Inner", 1}, {"Outer", 1}}));
}

TEST_F(KeyFocusTest, TheRingLeavesAButtonThatGoesOrIsCoveredAndATapHidesIt) {
    rt::Object& overlay = root.createChild("Overlay");
    overlay.localPosition = {540, 960, 0};
    rt::Object& dim = image(overlay, "Dim", {0, 0}, rt::kReferenceSize * 8);
    dim.fadesWithParents = true;
    dim.add<rt::Button>();
    button(overlay, "Resume", {0, 0});
    overlay.setActive(false);
    rt::Button& pause = button(root, "Pause", {100, 100});
    pause.object().setSiblingIndex(0);  // drawn under the overlay
    rt::Button& other = button(root, "Other", {540, 1500});
    other.object().setSiblingIndex(1);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"hidden", [&] { pause.object().setActive(false); }, [&] { pause.object().setActive(true); }},
        {"covered by an overlay's dim", [&] { overlay.setActive(true); }, [&] { overlay.setActive(false); }},
        {"switched off", [&] { pause.setEnabled(false); }, [&] { pause.setEnabled(true); }},
    };
    for (const Case& c : cases) {
        game.hitKey(Key::Tab);
        ASSERT_EQ(focusedName(), "Pause") << c.what;
        c.change();
        game.stepFrames(1);
        EXPECT_EQ(focusedName(), "") << c.what;
        Strokes drawn;
        runtime.draw(drawn);
        EXPECT_TRUE(drawn.strokes.empty()) << c.what << ": no ring without a target";
        c.undo();
        game.tapAt({1000, 1000});  // the next case starts without a ring
    }
    // Behind the open overlay, Tab reaches only what is on it.
    overlay.setActive(true);
    EXPECT_EQ(walk({Key::Tab, Key::Tab}), (Names{"Resume", "Resume"}));
    overlay.setActive(false);
    // Gone from the tree.
    game.hitKey(Key::Tab);
    ASSERT_EQ(focusedName(), "Pause");
    pause.object().destroy();
    game.stepFrames(1);
    EXPECT_EQ(focusedName(), "");
    EXPECT_EQ(walk({Key::Tab}), (Names{"Other"}));
    // A tap hides the ring: nothing is drawn, and Tab starts again from the first.
    EXPECT_TRUE(runtime.keyFocus().shown());
    game.tapAt({1000, 1000});
    EXPECT_FALSE(runtime.keyFocus().shown());
    Strokes drawn;
    runtime.draw(drawn);
    EXPECT_TRUE(drawn.strokes.empty());
}

TEST_F(KeyFocusTest, TheRingIsDrawnAroundTheButtonOnlyOnceAKeyIsUsed) {
    rt::Button& b = button(root, "Play", {540, 960}, {400, 140});
    Strokes before;
    runtime.draw(before);
    EXPECT_TRUE(before.strokes.empty());
    game.hitKey(Key::Tab);
    Strokes drawn;
    runtime.draw(drawn);
    ASSERT_FALSE(drawn.strokes.empty());
    const rt::Rect r = b.object().worldRect();
    for (const rt::Rect& s : drawn.strokes) {
        // Outside the button, all round it, and no more than a ring's width away.
        EXPECT_LT(s.x, r.x);
        EXPECT_LT(s.y, r.y);
        EXPECT_GT(s.x + s.w, r.x + r.w);
        EXPECT_GT(s.y + s.h, r.y + r.h);
        EXPECT_LT(r.x - s.x, 40);
        EXPECT_NEAR(s.x + s.w / 2, r.x + r.w / 2, 0.01);
        EXPECT_NEAR(s.y + s.h / 2, r.y + r.h / 2, 0.01);
    }
}

TEST_F(KeyFocusTest, TypingInAFieldPressesNothingAndTabLeavesIt) {
    rt::Button& ok = button(root, "Ok", {540, 1400});
    rt::Object& field = image(root, "NameField", {540, 400}, {400, 100});
    auto& label = field.createChild("Text").add<rt::Text>();
    auto& tf = field.add<rt::TextField>();
    tf.label = &label;
    rt::Object& piece = root.createChild("Piece");
    piece.localPosition = {540, 900, 0};
    piece.size = {60, 60};
    auto& chosen = piece.add<Chosen>();
    chosen.label = "1";
    chosen.setEnabled(false);

    // The field is a target too: Enter on it starts the edit, as a tap does.
    game.hitKey(Key::Tab);
    ASSERT_EQ(focusedName(), "NameField");
    game.hitKey(Key::Enter);
    ASSERT_TRUE(tf.editing());
    chosen.setEnabled(true);  // a piece to choose while the name is typed
    for (Key k : {Key::Space, Key::Digit1, Key::P, Key::Up, Key::Right}) game.hitKey(k);
    EXPECT_EQ(chosen.presses, 0) << "a digit typed in a field picks no piece";
    EXPECT_TRUE(tf.editing());
    chosen.setEnabled(false);
    game.hitKey(Key::Enter);  // ends the edit, and only that
    EXPECT_FALSE(tf.editing());
    EXPECT_TRUE(clicks.empty());
    // Tab out of an edit ends it and moves on.
    game.tapAt({540, 400});
    ASSERT_TRUE(tf.editing());
    game.hitKey(Key::Tab);
    EXPECT_FALSE(tf.editing());
    EXPECT_EQ(focusedName(), "Ok");
    game.hitKey(Key::Enter);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Ok", 1}}));
    (void)ok;
}

// Targets of a higher rank (marked pieces) take the keys from the buttons
// while they last, draw their labels, and take a digit that names one.
TEST_F(KeyFocusTest, HigherRankedTargetsTakeTheRingAndTheirDigits) {
    button(root, "Pause", {100, 100});
    std::vector<Chosen*> pieces;
    const rt::Vec2 at[] = {{700, 900}, {300, 900}, {500, 1200}};
    for (int k = 0; k < 3; ++k) {
        rt::Object& o = root.createChild("Piece" + std::to_string(k + 1));
        o.localPosition = {at[k].x, at[k].y, 0};
        o.size = {60, 60};
        auto& c = o.add<Chosen>();
        c.label = std::to_string(k + 1);
        c.setEnabled(false);
        pieces.push_back(&c);
    }
    game.hitKey(Key::Tab);
    ASSERT_EQ(focusedName(), "Pause");
    for (Chosen* c : pieces) c->setEnabled(true);
    game.stepFrames(1);
    EXPECT_EQ(focusedName(), "Piece2") << "the ring goes to the first of them at once";
    EXPECT_EQ(walk({Key::Tab, Key::Tab, Key::Tab}), (Names{"Piece1", "Piece3", "Piece2"}));
    Strokes drawn;
    runtime.draw(drawn);
    std::sort(drawn.texts.begin(), drawn.texts.end());
    EXPECT_EQ(drawn.texts, (Names{"1", "2", "3"}));

    struct Case { Key key; int pressed; };  // pressed: the piece's index, -1 for none
    for (const Case& c : {Case{Key::Digit3, 2}, Case{Key::Digit4, -1}, Case{Key::Digit1, 0}, Case{Key::Enter, 0}}) {
        std::vector<int> before;
        for (Chosen* p : pieces) before.push_back(p->presses);
        game.hitKey(c.key);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(pieces[size_t(k)]->presses - before[size_t(k)], k == c.pressed ? 1 : 0) << int(c.key);
    }
    // Chosen: the pieces wait no more, and the ring does not fall back to the buttons by itself.
    for (Chosen* c : pieces) c->setEnabled(false);
    game.stepFrames(1);
    EXPECT_EQ(focusedName(), "");
    EXPECT_TRUE(clicks.empty());
}

}  // namespace
