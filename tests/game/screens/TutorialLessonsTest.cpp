// The tutorial's board positions: the shipped ones are valid and cover every
// page, each lays the match screen out as it says (and as the game's own
// rules would mark it), a position the game cannot reach is refused at the
// edge, and the tutorial shows each page's pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "LudoTesting.h"
#include "data/Lessons.h"
#include "match/GameController.h"
#include "match/Invariants.h"
#include "match/PlayerController.h"
#include "platform/Platform.h"
#include "scene/Image.h"
#include "scenes/LessonBoard.h"
#include "screens/InfoController.h"
#include "session/GameObj.h"

namespace {

using lessons::Lesson;

// Reads the lessons file from the platform's read-only folder, so these tests check the real data
// and not a copy made for them.
lessons::Lessons shipped() { return lessons::load(rt::Platform().readOnlyFolder() / "data" / "lessons.json"); }

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The pieces of the seat whose indicator ring is shown.
std::set<int> ringed(GameController& gc, int seat) {
    // Pieces are numbered 0 to 3, as in a lesson's movable list. A piece without an indicator
    // counts as not ringed.
    std::set<int> out;
    for (int n = 0; n < 4; ++n)
        if (rt::Object* ring = gc.piecesOfSeat(seat)[size_t(n)]->child("Indicator"); ring && ring->activeSelf()) out.insert(n);
    return out;
}

// The last page lists the keys, with no board to show.
TEST(TutorialLessonsTest, TheShippedLessonsAreValidAndEveryPageButTheKeysHasOne) {
    const lessons::Lessons all = shipped();
    // Every problem is reported as a failure of its own, so one run lists all the faulty lessons.
    for (const std::string& p : all.problems) ADD_FAILURE() << p;
    for (int page = 1; page < InfoController::kPages; ++page) EXPECT_FALSE(lessons::ofPage(all, page).empty()) << "page " << page;
    EXPECT_TRUE(lessons::ofPage(all, InfoController::kPages).empty());
}

TEST(TutorialLessonsTest, EachLessonStandsTheMatchInItsPosition) {
    const lessons::Lessons all = shipped();
    // Without this an empty list would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_FALSE(all.all.empty());
    for (const Lesson& l : all.all) {
        SCOPED_TRACE(l.name);
        // A new game for each lesson, so that no piece, ring or badge is carried over from the
        // position before.
        ludo::testing::TestGame game;
        ASSERT_TRUE(scenes::showLesson(game.runtime(), l));
        GameController& gc = *GameController::_instance;
        EXPECT_EQ(gc.isComputer, l.computer);
        EXPECT_EQ(gc.numOfPlayer, l.seats);
        EXPECT_EQ(checkBoardInvariants(gc), "");
        for (int seat : GameController::seatsInPlay(l.seats))
            for (int n = 0; n < 4; ++n) {
                const PlayerController& p = *gc.piecesOfSeat(seat)[size_t(n)]->get<PlayerController>();
                // Scores are stored by seat and then by piece; seats count from 1, hence the minus
                // one.
                const int score = l.scores[size_t(seat - 1)][size_t(n)];
                EXPECT_EQ(p.activated, score != lessons::kYard) << "seat " << seat << " piece " << n;
                // A piece in the yard has no score to compare; it only has to be inactive.
                if (score != lessons::kYard) {
                    EXPECT_EQ(p.score, score) << "seat " << seat << " piece " << n;
                }
                // Drawn on its own square (beside the others that share it), not on the way there.
                const rt::Vec3 at = p.object().position(), square = gc.tiles[size_t(p.boardPoint)]->position();
                // Pieces sharing a square are set apart from its centre, so the distance is held
                // under a bound instead of being zero.
                EXPECT_LT(std::hypot(at.x - square.x, at.y - square.y), 48.f) << "seat " << seat << " piece " << n;
            }
        // The marked seat's turn, its die showing the value.
        ASSERT_GE(gc.currentTurn, 0);
        // currentTurn is an index into the turn order, not a seat number, so it goes through the
        // colour to find the seat.
        EXPECT_EQ(GameController::seatOfColour(gc.playerColor[size_t(gc.currentTurn)]), l.marked);
        rt::Object* die = game.find("Hud/Die" + std::to_string(l.marked) + "/RollControl");
        ASSERT_NE(die, nullptr);
        EXPECT_TRUE(die->activeInHierarchy());
        // The picture's id is built from the colour in small letters and the value, so a die of 3
        // must end in _3.
        EXPECT_EQ(die->get<rt::Image>()->picture.id,
                  "dice/" + lower(gc.playColor[size_t(gc.currentTurn)]) + "_" + std::to_string(l.die));
        // Compared as sets, because the order in which a lesson lists its movable pieces means
        // nothing.
        EXPECT_EQ(ringed(gc, l.marked), std::set<int>(l.movable.begin(), l.movable.end()));
        for (int seat = 1; seat <= 4; ++seat) {
            rt::Object* badge = gc.WinnerTrophy->child("Winner" + std::to_string(seat));
            // The place in the finished list is the rank. If it held 3 and then 1, seat 3 would
            // wear badge1 and seat 1 badge2, and the other seats must show no badge.
            const auto rank = std::find(l.finished.begin(), l.finished.end(), seat);
            EXPECT_EQ(badge->activeSelf(), rank != l.finished.end()) << "seat " << seat << "'s badge";
            if (rank != l.finished.end()) {
                EXPECT_EQ(badge->get<rt::Image>()->picture.id, "trophy/badge" + std::to_string(rank - l.finished.begin() + 1));
            }
        }
        // One active effect is enough to count as a burst, and a lesson without a capture must
        // show none at all.
        bool burst = false;
        for (size_t e = 0; e < gc.effects->childCount(); ++e) burst = burst || gc.effects->childAt(e).activeSelf();
        EXPECT_EQ(burst, l.captured.has_value()) << "the capture's burst";
        if (!l.names.empty())
            for (int seat : GameController::seatsInPlay(l.seats)) {
                // Names are listed in turn order while the labels are numbered by seat, so the
                // seat's colour is looked up in playerColor to get the index of its name.
                const int turn = int(std::find(gc.playerColor.begin(), gc.playerColor.end(), GameObj::COLORS[size_t(seat - 1)]) -
                                     gc.playerColor.begin());
                EXPECT_EQ(game.get("PlayerNames/Player" + std::to_string(seat) + "Text").get<rt::Text>()->text, l.names[size_t(turn)]);
            }
    }
}

// A lesson's rings are the ones the game itself puts up for that die: its
// move logic, handed the same position and value, marks the same pieces.
TEST(TutorialLessonsTest, TheRingsAreThoseTheGameMarksForThatDie) {
    const lessons::Lessons all = shipped();
    int checked = 0;
    for (const Lesson& shown : all.all) {
        // A lesson that rings nothing has no marks to compare.
        if (shown.movable.empty()) continue;
        SCOPED_TRACE(shown.name);
        Lesson bare = shown;
        // The rings are taken out of the copy so that those found later can come only from the
        // game's own move logic, not from the lesson.
        bare.movable.clear();
        ludo::testing::TestGame game;
        ASSERT_TRUE(scenes::showLesson(game.runtime(), bare));
        GameController& gc = *GameController::_instance;
        // Confirms the board starts without rings; one left over would make the comparison below
        // meaningless.
        ASSERT_TRUE(ringed(gc, shown.marked).empty());
        // Works on the position and die that showLesson has set up, and the rings are read
        // straight after it, with no frame stepped between.
        gc.movePlayerViaPlayer();
        EXPECT_EQ(ringed(gc, shown.marked), std::set<int>(shown.movable.begin(), shown.movable.end()));
        ++checked;
    }
    // Keeps the test from passing idly if most lessons stop naming movable pieces.
    EXPECT_GE(checked, 4);
}

TEST(TutorialLessonsTest, APositionTheGameCannotReachIsLeftOutSayingWhy) {
    // A capture on a four-seat board: BLUE's piece has just landed on RED's.
    const std::string base = R"("name": "probe", "page": 5, "mode": "computer", "seats": 4,
        "pieces": {"1": [5, -1, -1, -1], "2": [44, -1, -1, -1]}, "marked": 1, "die": 3,
        "captured": {"seat": 2, "piece": 0}, "view": [0, 700, 880, 660], "size": [880, 660])";
    // The change goes after the base text, so a field given twice must take its later value:
    // adding seats 2 overrides the 4 in the base. That lets each case state just what differs.
    auto with = [&](const std::string& change) { return "{\"lessons\": [{" + base + change + "}]}"; };
    // The unchanged base must be accepted first, otherwise a refusal below could not be put down
    // to the change.
    ASSERT_EQ(lessons::parse(with("")).all.size(), 1u) << lessons::parse(with("")).problems.front();

    struct Case {
        const char* what;
        std::string json;
        // A fragment of the expected message, enough to show that the lesson was refused for this
        // reason and not another.
        const char* says;
    };
    // The base for local matches. It has no braces, and it gives no pieces and no ranking, so each
    // case adds its own.
    const std::string friends = R"("name": "f", "page": 10, "mode": "local", "seats": 3, "marked": 2, "die": 2, "view": [0, 0, 1080, 1920], "size": [330, 586])";
    // Several cases rest on how scores map to squares: seat 2's score is 39 more than seat 1's on
    // the same square, so 44 meets 5, 49 meets 10 and 47 meets 8. Score 56 is home, which makes 57
    // too far. The view cases work on a screen 1080 wide: a view starting at 400 and 880 wide
    // would end at 1280. A picture 880 wide is accepted and one 900 wide is not.
    const std::vector<Case> cases = {
        {"a seat not in play", with(R"(, "seats": 2)"), "not in play"},
        {"a score past home", with(R"(, "pieces": {"1": [57, -1, -1, -1]})"), "piece 0"},
        {"two seats on a square that is not safe", with(R"(, "pieces": {"1": [5, 10, -1, -1], "2": [44, 49, -1, -1]})"),
         "share square 10"},
        {"a capture on a star", with(R"(, "pieces": {"1": [8, -1, -1, -1], "2": [47, -1, -1, -1]})"), "no square of the track"},
        {"the computer's turn marked", with(R"(, "marked": 2, "captured": {"seat": 3, "piece": 0})"), "the player's, seat 1"},
        {"a seat home against the computer", with(R"(, "pieces": {"1": [5, -1, -1, -1], "2": [44, -1, -1, -1], "3": [56, 56, 56, 56]})"),
         "match would be over"},
        {"a ranking against the computer", with(R"(, "finished": [3])"), "ranks nobody"},
        {"a seat ranked with pieces out", "{\"lessons\": [{" + friends + R"(, "finished": [1]}]})", "pieces still out"},
        {"a seat home and not ranked", "{\"lessons\": [{" + friends + R"(, "pieces": {"3": [56, 56, 56, 56]}}]})", "not ranked"},
        {"one seat left with friends",
         "{\"lessons\": [{" + friends + R"(, "pieces": {"1": [56, 56, 56, 56], "3": [56, 56, 56, 56]}, "finished": [1, 3]}]})",
         "one seat left"},
        {"a view past the screen", with(R"(, "view": [400, 700, 880, 660])"), "reaches past the screen"},
        {"a picture of another shape than its view", with(R"(, "size": [660, 660])"), "shape is not the view's"},
        {"a picture wider than the page", with(R"(, "view": [0, 700, 900, 660], "size": [900, 660])"), "picture's width"},
        {"a name that is no file name", with(R"(, "name": "../x")"), "small letters"},
        {"a page the tutorial has not", with(R"(, "page": 12)"), "\"page\""},
        {"a field the game does not know", with(R"(, "arrows": true)"), "no field"},
        {"a missing die", R"({"lessons": [{"name": "x", "page": 1, "mode": "computer", "seats": 4, "marked": 1, "view": [0, 0, 1080, 1920], "size": [330, 586]}]})",
         "no \"die\""},
        {"not a list of lessons", R"({"lesson": []})", "not an object"},
    };
    for (const Case& c : cases) {
        const lessons::Lessons got = lessons::parse(c.json);
        EXPECT_TRUE(got.all.empty()) << c.what;
        // Exactly one problem, so a single mistake must not set off a string of further messages.
        ASSERT_EQ(got.problems.size(), 1u) << c.what;
        EXPECT_NE(got.problems[0].find(c.says), std::string::npos) << c.what << ": " << got.problems[0];
    }
    // Two lessons of one name: the second is refused, the first kept.
    const lessons::Lessons twice = lessons::parse("{\"lessons\": [{" + base + "}, {" + base + "}]}");
    // Here a refused lesson does not take the rest of the file with it; the list still holds the
    // one that came first.
    EXPECT_EQ(twice.all.size(), 1u);
    ASSERT_EQ(twice.problems.size(), 1u);
    EXPECT_NE(twice.problems[0].find("another lesson has that name"), std::string::npos);
    // Two pictures of one page that cannot stand side by side.
    const std::string other = std::string(base).replace(base.find("probe"), 5, "other");
    EXPECT_NE(lessons::parse("{\"lessons\": [{" + base + "}, {" + other + "}]}").problems.back().find("wider together"),
              std::string::npos);
}

TEST(TutorialLessonsTest, EachPageShowsItsLessonsPicturesAtTheirSize) {
    const lessons::Lessons all = shipped();
    ludo::testing::TestGame game;
    ASSERT_TRUE(game.loadScreen("InfoScreen"));
    // The last page is included: it has no lessons, so both lists must come out empty there.
    for (int page = 1; page <= InfoController::kPages; ++page) {
        rt::Object& pictures = game.get("Pages/Page" + std::to_string(page) + "/Picture");
        std::vector<std::string> shown;
        for (size_t i = 0; i < pictures.childCount(); ++i)
            if (const rt::Image* img = pictures.childAt(i).get<rt::Image>()) {
                // Children without an image are passed over, so other things may stand beside the
                // pictures without upsetting the list.
                shown.push_back(img->picture.id);
                for (const Lesson* l : lessons::ofPage(all, page))
                    if (img->picture.id == "lessons/" + l->name) {
                        // The size is checked only for a picture whose id matches a lesson; one
                        // that matches none is caught by the comparison of the lists below.
                        EXPECT_EQ(pictures.childAt(i).size, l->size) << l->name;
                    }
            }
        std::vector<std::string> expected;
        for (const Lesson* l : lessons::ofPage(all, page)) expected.push_back("lessons/" + l->name);
        // Comparing whole lists also fixes the number and order of the pictures, so a missing,
        // repeated or swapped one fails.
        EXPECT_EQ(shown, expected) << "page " << page;
    }
}

}  // namespace
