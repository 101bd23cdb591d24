// Taps land like a finger: on the top-most shown image that takes taps.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "scene/Button.h"
#include "scene/Image.h"

namespace {

struct TapCounter : rt::Component {
    int taps = 0;
    bool onTap(const rt::Tap&) override {
        ++taps;
        return true;
    }
};

class InputTest : public ::testing::Test {
protected:
    ludo::testing::TestGame game{{.game = false}};
    rt::Object& root = game.runtime().root();

    rt::Object& square(rt::Object& parent, const std::string& name, rt::Vec2 at, float size) {
        rt::Object& o = parent.createChild(name);
        o.localPosition = {at.x, at.y, 0};
        o.size = {size, size};
        o.add<rt::Image>(rt::Picture{"x"}, true);
        return o;
    }
};

TEST_F(InputTest, LaterDrawnImagesAreOnTopAndHiddenOnesAreSkipped) {
    rt::Object& under = square(root, "under", {100, 100}, 100);
    rt::Object& over = square(root, "over", {120, 100}, 100);
    EXPECT_EQ(game.runtime().hitTest({110, 100}), &over);
    EXPECT_EQ(game.runtime().hitTest({55, 100}), &under);  // only the lower one is there
    over.setActive(false);
    EXPECT_EQ(game.runtime().hitTest({110, 100}), &under);
    over.setActive(true);
    over.setSiblingIndex(0);
    EXPECT_EQ(game.runtime().hitTest({110, 100}), &under);
    EXPECT_EQ(game.runtime().hitTest({300, 300}), nullptr);
}

// An overlay closes by shrinking to nothing: not even its exact centre takes a tap then.
TEST_F(InputTest, AnImageScaledToNothingTakesNoTap) {
    rt::Object& under = square(root, "under", {200, 200}, 100);
    rt::Object& overlay = root.createChild("overlay");
    overlay.localPosition = {200, 200, 0};
    rt::Object& button = square(overlay, "button", {0, 0}, 80);
    EXPECT_EQ(game.runtime().hitTest({200, 200}), &button);
    overlay.localScale = {0, 0, 1};
    EXPECT_EQ(game.runtime().hitTest({200, 200}), &under);
}

TEST_F(InputTest, ScaleAndParentsShapeTheTapArea) {
    rt::Object& group = root.createChild("group");
    group.localPosition = {500, 500, 0};
    group.localScale = {2, 2, 1};
    rt::Object& child = square(group, "child", {50, 0}, 20);  // at 600,500, 40 wide
    EXPECT_EQ(game.runtime().hitTest({615, 500}), &child);
    EXPECT_EQ(game.runtime().hitTest({625, 500}), nullptr);
    group.localScale = {0, 0, 0};  // a closed panel takes no taps
    EXPECT_EQ(game.runtime().hitTest({600, 500}), nullptr);
}

// An overlay's dim fills the screen from the first frame of its pop-in: the
// overlay's scale fades it instead of shrinking it, and only a scale of
// nothing takes it away.
TEST_F(InputTest, ABackdropKeepsItsSizeAndFadesWithItsParentsScale) {
    rt::Object& board = square(root, "board", {500, 500}, 1000);
    rt::Object& overlay = root.createChild("overlay");
    overlay.localPosition = {500, 500, 0};
    rt::Object& dim = square(overlay, "Dim", {0, 0}, 1000);
    dim.fadesWithParents = true;
    dim.add<rt::Panel>(rt::Color{0, 0, 0, 0.8f}, 0);
    rt::Object& panel = square(overlay, "Panel", {0, 0}, 200);
    struct Fills : rt::Painter {
        std::vector<std::pair<rt::Rect, float>> drawn;
        void fillRect(const rt::Rect& r, rt::Color c, float) override { drawn.push_back({r, c.a}); }
    };
    struct Case { float scale; bool dimTakesTheCorner; float alpha; };
    for (const Case& c : {Case{0.1f, true, 0.08f}, Case{0.5f, true, 0.4f}, Case{1.1f, true, 0.8f}, Case{-0.05f, true, 0.04f},
                          Case{0, false, 0}}) {
        overlay.localScale = {c.scale, c.scale, 1};
        EXPECT_EQ(game.runtime().hitTest({20, 20}), c.dimTakesTheCorner ? &dim : &board) << c.scale;
        Fills fills;
        game.runtime().draw(fills);
        if (c.alpha == 0) {
            EXPECT_TRUE(fills.drawn.empty()) << c.scale;
            continue;
        }
        ASSERT_EQ(fills.drawn.size(), 1u) << c.scale;
        EXPECT_EQ(fills.drawn[0].first, (rt::Rect{0, 0, 1000, 1000})) << c.scale;
        EXPECT_NEAR(fills.drawn[0].second, c.alpha, 1e-5) << c.scale;
    }
    overlay.localScale = {0.5f, 0.5f, 1};
    EXPECT_EQ(panel.worldRect(), (rt::Rect{450, 450, 100, 100}));  // the rest of the overlay still pops in
    EXPECT_EQ(game.runtime().hitTest({500, 500}), &panel);
}

TEST_F(InputTest, TapsGoToTheNearestTakerUpTheTree) {
    rt::Object& piece = root.createChild("piece");
    auto& counter = piece.add<TapCounter>();
    rt::Object& picture = square(piece, "Player", {300, 300}, 50);
    EXPECT_TRUE(game.tap(picture));
    EXPECT_EQ(counter.taps, 1);
    counter.setEnabled(false);  // a disabled taker passes the tap on
    game.tap(picture);
    EXPECT_EQ(counter.taps, 1);
}

TEST_F(InputTest, ButtonsClickWhileInteractableAndNameTheClickedObject) {
    rt::Object& ok = square(root, "OkButton", {200, 200}, 80);
    auto& b = ok.add<rt::Button>();
    int clicks = 0;
    b.addListener([&] { ++clicks; });
    EXPECT_TRUE(game.tap(ok));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(game.runtime().input().selectedName(), "OkButton");
    b.interactable = false;
    game.tap(ok);
    EXPECT_FALSE(game.click(ok));
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, KeysAreDownForOneFrameAndHeldUntilReleased) {
    game.pressKey(rt::Key::Back);
    game.stepFrames(1);
    auto& in = game.runtime().input();
    EXPECT_TRUE(in.getKeyDown(rt::Key::Back));
    EXPECT_TRUE(in.getKey(rt::Key::Back));
    game.stepFrames(1);
    EXPECT_FALSE(in.getKeyDown(rt::Key::Back));
    EXPECT_TRUE(in.getKey(rt::Key::Back));
    game.releaseKey(rt::Key::Back);
    game.stepFrames(1);
    EXPECT_TRUE(in.getKeyUp(rt::Key::Back));
    EXPECT_FALSE(in.getKey(rt::Key::Back));
    // A press and release within one frame still counts as a press.
    game.pressKey(rt::Key::W);
    game.releaseKey(rt::Key::W);
    game.stepFrames(1);
    EXPECT_TRUE(in.getKeyDown(rt::Key::W));
}

TEST_F(InputTest, TextFieldsSelectEditAndEnd) {
    rt::Object& field = square(root, "NameField", {400, 400}, 100);
    auto& label = field.createChild("Text").add<rt::Text>();
    auto& tf = field.add<rt::TextField>();
    tf.label = &label;
    tf.maxLength = 6;
    std::vector<std::string> events;
    tf.onSelect = [&] { events.push_back("select"); };
    tf.onValueChanged = [&](const std::string& t) { events.push_back("change " + t); };
    tf.onEndEdit = [&](const std::string& t) { events.push_back("end " + t); };
    game.tap(field);
    game.runtime().input().queueText("Ana");
    game.stepFrames(1);
    game.pressKey(rt::Key::Backspace);
    game.stepFrames(1);
    game.releaseKey(rt::Key::Backspace);
    game.runtime().input().queueText("nabelle");  // cut to six characters
    game.stepFrames(1);
    game.tapAt({900, 900});  // elsewhere: the edit ends
    EXPECT_EQ(events, (std::vector<std::string>{"select", "change Ana", "change An", "change Annabe", "end Annabe"}));
    EXPECT_EQ(label.text, "Annabe");
}

// A field as the game builds one: its frame, the mark shown while it is
// edited, its label and the count of characters used.
struct NameField {
    rt::TextField& field;
    rt::Text& label;
    rt::Object& mark;
    rt::Text& counter;
};

NameField nameField(rt::Object& root, const std::string& text) {
    rt::Object& o = root.createChild("NameField");
    o.localPosition = {400, 400, 0};
    o.size = {300, 100};
    o.add<rt::Image>(rt::Picture{"ui/field"}, true);
    auto& label = o.createChild("Label").add<rt::Text>();
    rt::Object& mark = o.createChild("Editing");
    auto& counter = o.createChild("Count").add<rt::Text>();
    counter.style.color = rt::Color::rgb(0x4A5370);
    auto& tf = o.add<rt::TextField>();
    tf.label = &label;
    tf.editMark = &mark;
    tf.counter = &counter;
    tf.maxLength = 14;
    tf.setText(text);
    mark.setActive(false);
    counter.object().setActive(false);
    return {tf, label, mark, counter};
}

TEST_F(InputTest, AFieldMarksItsTextSoTypingReplacesItAndATapOnItKeepsIt) {
    NameField f = nameField(root, "Player 3");
    EXPECT_FALSE(f.mark.activeSelf());
    EXPECT_FALSE(f.counter.object().activeSelf());
    EXPECT_FALSE(f.label.style.caret);

    // Opened: the whole name marked, the caret after it, the ring and the count shown.
    ASSERT_TRUE(game.tap(f.field.object()));
    EXPECT_TRUE(f.field.editing());
    EXPECT_TRUE(f.field.allSelected());
    EXPECT_TRUE(f.label.style.selected);
    EXPECT_TRUE(f.label.style.caret);
    EXPECT_TRUE(f.mark.activeSelf());
    EXPECT_TRUE(f.counter.object().activeSelf());
    EXPECT_EQ(f.counter.text, "8/14");
    // Typing replaces the marked name.
    game.runtime().input().queueText("Mina");
    game.stepFrames(1);
    EXPECT_EQ(f.field.text(), "Mina");
    EXPECT_FALSE(f.label.style.selected);
    EXPECT_EQ(f.counter.text, "4/14");
    // Ended by a tap elsewhere: nothing shows that it is edited any more.
    game.tapAt({900, 900});
    EXPECT_FALSE(f.field.editing());
    EXPECT_FALSE(f.mark.activeSelf());
    EXPECT_FALSE(f.counter.object().activeSelf());
    EXPECT_FALSE(f.label.style.caret);
    EXPECT_FALSE(f.label.style.selected);

    // A tap on the marked name puts the caret after it: typing adds to it.
    ASSERT_TRUE(game.tap(f.field.object()));
    EXPECT_TRUE(f.field.allSelected());
    ASSERT_TRUE(game.tap(f.field.object()));
    EXPECT_TRUE(f.field.editing());
    EXPECT_FALSE(f.field.allSelected());
    EXPECT_EQ(f.field.text(), "Mina");
    game.runtime().input().queueText(" Ray");
    game.stepFrames(1);
    EXPECT_EQ(f.field.text(), "Mina Ray");
    game.tapAt({900, 900});

    // Backspace on the marked name takes all of it away.
    ASSERT_TRUE(game.tap(f.field.object()));
    game.pressKey(rt::Key::Backspace);
    game.stepFrames(1);
    game.releaseKey(rt::Key::Backspace);
    EXPECT_EQ(f.field.text(), "");
    EXPECT_EQ(f.counter.text, "0/14");
    EXPECT_TRUE(f.label.style.caret) << "an empty field still shows where typing goes";
}

TEST_F(InputTest, AFieldTakesAtMostItsLengthInWholeCharactersAndShowsTheStop) {
    struct Case { std::string typed, kept, count; };
    const Case cases[] = {
        {"Annabelle", "Annabelle", "9/14"},
        {"Annabelle Smith", "Annabelle Smit", "14/14"},
        {"Christopher Alexander Jones", "Christopher Al", "14/14"},  // 27 characters, cut at 14
        {"ŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴ", "ŴŴŴŴŴŴŴŴŴŴŴŴŴŴ", "14/14"},         // two bytes each: 14 characters, not 7
        {"Zoë Ray", "Zoë Ray", "7/14"},
        {"日本語の名前です日本語の名前です", "日本語の名前です日本語の名前", "14/14"},
        {"Ann\x7F\x01\nLee", "AnnLee", "6/14"},                     // control characters are not typed
    };
    NameField f = nameField(root, "");
    const rt::Color ink = f.counter.style.color;
    for (const Case& c : cases) {
        ASSERT_TRUE(game.tap(f.field.object()));
        game.runtime().input().queueText(c.typed);
        game.stepFrames(1);
        EXPECT_EQ(f.field.text(), c.kept) << c.typed;
        EXPECT_EQ(f.counter.text, c.count) << c.typed;
        // At the limit the count turns to the warning colour: the visible stop.
        EXPECT_EQ(f.counter.style.color == f.field.counterFullColor, c.count == "14/14") << c.typed;
        EXPECT_EQ(f.counter.style.color == ink, c.count != "14/14") << c.typed;
        // One character more changes nothing at the limit.
        game.runtime().input().queueText("x");
        game.stepFrames(1);
        EXPECT_EQ(f.field.text(), c.count == "14/14" ? c.kept : c.kept + "x") << c.typed;
        game.tapAt({900, 900});
        f.field.setText("");
    }
    f.field.setText("ŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴ");  // set from outside: cut the same way
    EXPECT_EQ(f.field.text(), "ŴŴŴŴŴŴŴŴŴŴŴŴŴŴ");
    EXPECT_EQ(f.label.text, f.field.text());
}

TEST_F(InputTest, TheCaretBlinksWhileAFieldIsEditedAndStaysInSightWhileTyping) {
    NameField f = nameField(root, "Ann");
    ASSERT_TRUE(game.tap(f.field.object()));
    std::vector<bool> shown;
    for (int i = 0; i < 12; ++i) {  // 1.2 s, a look every 0.1 s
        game.stepSeconds(0.1);
        shown.push_back(f.label.style.caret);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, false, false, false, true, true, true, true}));
    game.stepSeconds(0.4);
    EXPECT_FALSE(f.label.style.caret);  // hidden again...
    game.runtime().input().queueText("e");
    game.stepFrames(1);
    EXPECT_TRUE(f.label.style.caret);  // ...until a key is typed
    game.tapAt({900, 900});
    game.stepSeconds(2);
    EXPECT_FALSE(f.label.style.caret);  // no blinking once the edit is over
}

TEST_F(InputTest, AppPauseReachesEveryComponent) {
    struct Pausable : rt::Component {
        std::vector<bool> seen;
        void onAppPause(bool p) override { seen.push_back(p); }
    };
    auto& p = root.createChild("p").add<Pausable>();
    game.sendAppPause(true);
    game.sendAppPause(false);
    EXPECT_EQ(p.seen, (std::vector<bool>{true, false}));
}

}  // namespace
