// The match screen "LudoBoard": the board and its squares, sixteen pieces,
// four seat displays with their dice, the name labels, and the overlays.
#include <cctype>

#include "audio/AudioController.h"
#include "audio/AudioSources.h"
#include "data/BoardGeometry.h"
#include "data/Palette.h"
#include "match/BGHudController.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/GenericAlgorithm.h"
#include "match/MatchKeys.h"
#include "match/OnlineMatch.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "scene/AudioSource.h"
#include "scene/FrameAnimator.h"
#include "scenes/Build.h"
#include "scenes/Common.h"
#include "scenes/Screens.h"
#include "session/GameSpeed.h"

namespace {

using build::button;
using build::image;
using build::nameText;
using build::node;
using build::text;
using scenes::buildRouter;
using scenes::buildSounds;
using scenes::on;

// Pictures are named after their colour in lower case ("pieces/blue").
std::string pictureKey(const std::string& colour) {
    std::string key = colour;
    for (char& ch : key) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return key;
}

constexpr float kBoardScale = 1.5f;  // 48-unit cells drawn 72 pixels wide
constexpr rt::Vec2 kBoardCentre{rt::kReferenceSize.x / 2, rt::kReferenceSize.y / 2};

std::vector<rt::Picture> perColour(const std::string& prefix) {
    std::vector<rt::Picture> out;
    for (const std::string& c : GameObj::COLORS) out.push_back({prefix + pictureKey(c)});
    return out;
}

// A seat's display: the piece in its round window on the left, the die in its
// slot on the right, and the name between them, clear of both by kNameMargin
// whatever the window's size (positions from the display's centre).
constexpr rt::Vec2 kHudSize{480, 200};
constexpr rt::Vec2 kWindowAt{-182, -8}, kWindowSize{94, 94};
constexpr rt::Vec2 kSlotAt{166, -4}, kSlotSize{112, 144};
constexpr rt::Vec2 kDieAt{166, -8};
constexpr float kNameMargin = 12;
constexpr float kNameLeft = kWindowAt.x + kWindowSize.x / 2 + kNameMargin;
constexpr float kNameRight = kSlotAt.x - kSlotSize.x / 2 - kNameMargin;

// Where each seat's display sits: seats 1 and 4 below the board, 2 and 3 above.
rt::Vec2 hubPosition(int seat) {
    switch (seat) {
        case 1: return {270, 1650};
        case 2: return {270, 270};
        case 3: return {810, 270};
        default: return {810, 1650};
    }
}

void buildBoard(rt::Object& root, GameController& gc) {
    rt::Object& boardObj = node(root, "Board", kBoardCentre);
    boardObj.localScale = {kBoardScale, kBoardScale, 1};

    rt::Image& boardImg = image(boardObj, "Layout", "board/board", {0, 0}, {720, 720});
    gc.Layout = &boardImg.object();
    const rt::Vec2 corners[] = {{-216, 216}, {-216, -216}, {216, -216}, {216, 216}};
    // Each seat's colours (yard, home column, start square, centre triangle) are
    // one picture drawn for the bottom-left seat and turned to the seat's corner,
    // a quarter turn clockwise per seat.
    const rt::Vec2 quarters[] = {{-144, 144}, {-144, -144}, {144, -144}, {144, 144}};
    for (int k = 1; k <= 4; ++k) {
        rt::Image& c = image(*gc.Layout, "layout" + std::to_string(k), "board/corner_blue", quarters[k - 1], {432, 432});
        c.object().rotation.z = 90.f * float(k - 1);
    }
    for (int k = 1; k <= 4; ++k) {
        rt::Image& glow = image(*gc.Layout, "Highlighter" + std::to_string(k), "board/corner_glow", corners[k - 1], {300, 300});
        glow.color.a = 0;
    }

    rt::Object& tiles = node(boardObj, "Tiles", {0, 0});
    for (int i = 0; i < rules::kSquares; ++i) {
        auto pos = board::unitsOf(board::cellOf(i));
        rt::Object& t = node(tiles, "Tile" + std::to_string(i), {pos[0], pos[1]}, {48, 48});
        auto& tc = t.add<TileController>();
        tc.isStop = rules::isSafe(i);
        tc.isHomePath = rules::isHomePath(i);
        tc.isHome = rules::isYard(i);
        tc.isFinalBox = rules::isFinalBox(i);
        if (tc.isFinalBox) {
            // Finished pieces stand apart in their seat's triangle, each in sight.
            for (int n = 1; n <= 4; ++n) {
                board::Seating seats = board::finishedSeating(rules::seatOfSquare(i), n);
                TileController::Seating& s = tc.seating.emplace_back();
                s.scale = seats.scale;
                for (const board::Point& p : seats.at) s.at.push_back({p[0] - pos[0], p[1] - pos[1]});
            }
        }
        gc.tiles.push_back(&t);
    }

    rt::Object& trophies = node(boardObj, "WinnerTrophy", {0, 0});
    gc.WinnerTrophy = &trophies;
    for (int k = 1; k <= 4; ++k) {
        rt::Image& badge = image(trophies, "Winner" + std::to_string(k), "trophy/badge1", corners[k - 1], {170, 170});
        badge.object().setActive(false);
    }

    rt::Object& pieces = node(boardObj, "Pieces", {0, 0});
    for (int seat = 1; seat <= 4; ++seat) {
        auto& list = gc.piecesOfSeat(seat);
        for (int n = 0; n < 4; ++n) {
            int yard = rules::yardSquare(seat, n);
            auto pos = board::unitsOf(board::cellOf(yard));
            std::string name = GameObj::COLORS[size_t(seat - 1)] + "_" + std::to_string(n + 1);
            rt::Object& piece = node(pieces, name, {pos[0], pos[1]}, {44, 44});
            image(piece, "Indicator", "pieces/ring_blue", {0, 4}, {80, 80});
            image(piece, "Player", "pieces/blue", {0, -board::kPieceRise}, {board::kPieceSize[0], board::kPieceSize[1]}, true);
            auto& pc = piece.add<PlayerController>();
            pc.playerNumber = seat;
            pc.pieceNumber = n;
            pc.color = GameObj::COLORS[size_t(seat - 1)];
            pc.homeAt = pc.boardPoint = yard;
            pc.startAt = rules::startSquare(seat);
            pc.finalHomeStartAt = rules::columnStart(seat);
            pc.finalHomeAt = rules::finalBox(seat);
            piece.setActive(false);
            list.push_back(&piece);
        }
    }
    // How many pieces share a square, over stacks of three or more (drawn over every piece).
    rt::Object& badges = node(boardObj, "StackBadges", {0, 0});
    for (int b = 0; b < 16; ++b) {
        rt::Object& badge = node(badges, "Badge" + std::to_string(b + 1), {0, 0}, {32, 32});
        badge.add<rt::Panel>(palette::kInk, 16);
        text(badge, "Count", "", {0, 0}, {32, 32}, 30, palette::kPaper);
        badge.setActive(false);
    }
    gc.stackBadges = &badges;
    // Short effects over the board: a burst where a piece is captured, a flash
    // of the seat's colour where one reaches home.
    rt::Object& effects = node(boardObj, "Effects", {0, 0});
    for (int e = 0; e < 4; ++e) image(effects, "Effect" + std::to_string(e + 1), "fx/burst", {0, 0}, {120, 120}).object().setActive(false);
    gc.effects = &effects;
    gc.burst = {"fx/burst"};
    gc.flash = perColour("fx/flash_");
}

void buildDie(rt::Object& hud, GameController& gc, int seat) {
    rt::Vec2 at = hubPosition(seat) + kDieAt;
    rt::Object& holder = node(hud, "Die" + std::to_string(seat), at);

    rt::Image& roll = image(holder, "RollControl", "dice/blue_1", {0, 0}, {132, 132}, true);
    auto& anim = roll.object().add<rt::FrameAnimator>();
    anim.target = &roll;
    for (const std::string& colour : GameObj::COLORS) {
        rt::FrameAnimator::Clip clip;
        for (int f = 0; f < 8; ++f) clip.frames.push_back({"dice/roll_" + pictureKey(colour) + "_" + std::to_string(f)});
        clip.framesPerSecond = 16;  // half a second of tumbling
        anim.clips[colour] = clip;
    }
    auto& btn = roll.object().add<rt::Button>();
    auto& ac = roll.object().add<AnimationController>();
    ac.button = &btn;
    ac.idleImage = &roll;
    ac.animator = &anim;

    rt::Image& face = image(holder, "Dice", "dice/blue_1", {0, 0}, {132, 132}, true);
    auto& dc = face.object().add<DiceController>();
    dc.animController = &roll.object();
    for (int v = 1; v <= 6; ++v) {
        dc.blueDiceImages.push_back({"dice/blue_" + std::to_string(v)});
        dc.redDiceImages.push_back({"dice/red_" + std::to_string(v)});
        dc.greenDiceImages.push_back({"dice/green_" + std::to_string(v)});
        dc.yellowDiceImages.push_back({"dice/yellow_" + std::to_string(v)});
    }
    gc.dices.push_back(&face.object());
}

void buildHud(rt::Object& root, GameController& gc, ButtonController& router) {
    rt::Object& hud = node(root, "Hud", {0, 0});
    for (int seat = 1; seat <= 4; ++seat) {
        rt::Object& hub = node(hud, "BGHud" + std::to_string(seat), hubPosition(seat), kHudSize);
        rt::Image& glow = image(hub, "Highlighter", "hud/glow", {0, -8}, kHudSize + rt::Vec2{40, 24});
        glow.color.a = 0;
        rt::Image& panel = image(hub, "Hud", "hud/blue", {0, 0}, kHudSize);
        image(hub, "Window", "hud/window", kWindowAt, kWindowSize);
        image(hub, "Slot", "hud/slot", kSlotAt, kSlotSize);
        image(hub, "player", "pieces/blue", kWindowAt + rt::Vec2{0, -2}, {62, 80});
        // What the seat's player said, over its display for a moment (online).
        rt::Image& bubble = image(hub, "Emote", "ui/row", {0, -150}, {300, 90});
        text(bubble.object(), "Text", "", {0, -2}, {280, 80}, 44, palette::kInk);
        bubble.object().setActive(false);
        // An online turn's time, running down around the piece's window.
        image(hub, "Timer", "hud/timer_" + std::to_string(OnlineMatch::kTimerSteps), kWindowAt, kWindowSize + rt::Vec2{28, 28})
            .object()
            .setActive(false);
        auto& bg = hub.add<BGHudController>();
        bg.hudSprites = perColour("hud/");
        bg.hud = &panel;
        gc.bgHubs.push_back(&hub);
    }
    for (int seat = 1; seat <= 4; ++seat) buildDie(hud, gc, seat);

    rt::Object& names = node(root, "PlayerNames", {0, 0});
    gc.playerNames = &names;
    for (int seat = 1; seat <= 4; ++seat)
        nameText(names, "Player" + std::to_string(seat) + "Text", hubPosition(seat) + rt::Vec2{(kNameLeft + kNameRight) / 2, -8},
                 {kNameRight - kNameLeft, 64}, 46, palette::kPaper, false);

    gc.pauseBtn = &on(button(root, "PauseButton", "ui/pause", {96, 110}, {112, 112}), router, &ButtonController::OnPauseClicked).object();
    gc.removePlayerBtn =
        &on(button(root, "RemovePlayerButton", "ui/remove", {984, 110}, {112, 112}), router, &ButtonController::OnPlayerRemoveBtnClicked).object();
}

// An overlay over the board: its dim takes every tap around the panel, and
// closes the overlay as the back key would.
rt::Object& overlay(rt::Object& root, const std::string& name, ButtonController& router) {
    rt::Object& o = node(root, name, rt::kReferenceSize * 0.5f);
    on(build::blocker(o, "Dim", palette::kDim).add<rt::Button>(), router, &ButtonController::OnCloseOverlayClicked);
    return o;
}

void buildPause(rt::Object& root, GameController& gc, ButtonController& router) {
    rt::Object& o = overlay(root, "PauseScreen", router);
    image(o, "Panel", "ui/panel", {0, 0}, {760, 1080});
    text(o, "Title", "Paused", {0, -420}, {600, 110}, 84, palette::kInk);
    on(button(o, "Resume", "ui/button_green", {0, -250}, {520, 140}, "Resume"), router, &ButtonController::OnPauseScreenClicked);
    on(button(o, "Restart", "ui/button_blue", {0, -70}, {520, 140}, "Restart"), router, &ButtonController::OnPauseScreenClicked);
    on(button(o, "Menu", "ui/button_red", {0, 110}, {520, 140}, "Menu"), router, &ButtonController::OnPauseScreenClicked);
    // The match's speed, chosen as the seat counts are: the chosen one ticked.
    // (An online match has no pause: the server paces it for every player.)
    rt::Object& speeds = node(o, "SpeedButtons", {0, 0});
    text(speeds, "Caption", "Speed", {0, 250}, {520, 80}, 46, palette::kInk, false);
    for (size_t k = 0; k < std::size(GameObj::kGameSpeeds); ++k) {
        const int32_t speed = GameObj::kGameSpeeds[k];
        rt::Button& b = button(speeds, "Speed" + std::to_string(speed), "ui/count", {float(int(k) - 1) * 190, 380}, {150, 150},
                               GameSpeed::label(speed), 50, palette::kInk);
        image(b.object(), "Chosen", "ui/tick", {62, -62}, {56, 56});  // on the corner, clear of the label
        on(b, router, &ButtonController::OnSpeedClicked);
    }
    gc.pauseScreen = &o;
}

void buildRemovalList(rt::Object& root, GameController& gc, ButtonController& router) {
    rt::Object& o = overlay(root, "RemovePlayerScreen", router);
    image(o, "Panel", "ui/panel", {0, 0}, {800, 1000});
    text(o, "Title", "Remove a player", {0, -400}, {560, 100}, 64, palette::kInk);
    on(button(o, "CloseButton", "ui/exit", {330, -410}, {100, 100}), router, &ButtonController::OnCloseOverlayClicked);
    for (int k = 1; k <= 4; ++k) {
        rt::Button& row = button(o, "RemovePlayer" + std::to_string(k), "ui/row", {0, float(-220 + (k - 1) * 170)}, {640, 140});
        on(row, router, &ButtonController::OnPlayerRemoveClicked);
        image(row.object(), "Player", "pieces/blue", {-230, -4}, {70, 90});
        nameText(row.object(), "Text", {40, 0}, {420, 100}, 48, palette::kInk);
    }
    gc.removePlayerScreen = &o;
}

// The prompt of a removal, or of leaving an online match: it answers a
// question the player just asked, so it stands over everything else.
void buildRemovalPrompt(rt::Object& root, GameController& gc, ButtonController& router) {
    rt::Object& p = overlay(root, "RemovePlayerPopup", router);
    rt::Image& panel = image(p, "PopupPanel", "ui/panel", {0, 0}, {760, 620});
    text(panel.object(), "Text", "", {0, -200}, {680, 100}, 52, palette::kInk);
    // The seat a Yes takes out, as its row of the list shows it.
    rt::Image& seat = image(panel.object(), "Seat", "ui/row", {0, -45}, {600, 130});
    image(seat.object(), "Player", "pieces/blue", {-220, -4}, {70, 90});
    nameText(seat.object(), "Text", {50, 0}, {420, 100}, 48, palette::kInk);
    on(button(p, "YesButton", "ui/button_red", {-170, 170}, {280, 130}, "Yes"), router, &ButtonController::OnPlayerRemovePopupClicked);
    on(button(p, "NoButton", "ui/button_green", {170, 170}, {280, 130}, "No"), router, &ButtonController::OnPlayerRemovePopupClicked);
    gc.removePlayerPopup = &p;
}

void buildGameOver(rt::Object& root, GameController& gc, ButtonController& router) {
    rt::Object& o = overlay(root, "GameOverScreen", router);
    image(o, "Panel", "ui/panel", {0, 40}, {860, 1160});
    rt::Image& ribbon = image(o, "Ribbin", "ui/ribbon", {0, -520}, {900, 220});
    text(ribbon.object(), "Text", "", {0, -18}, {700, 120}, 80, palette::kPaper);

    // Against the computer: who won, then the two counters, each beside its icon.
    rt::Image& result = image(o, "CompResult", "ui/row", {0, -300}, {700, 140});
    image(result.object(), "Player", "pieces/blue", {-250, -4}, {70, 90});
    nameText(result.object(), "Text", {50, 0}, {520, 100}, 50, palette::kInk);
    const struct {
        const char* name;
        const char* picture;
        const char* icon;
        const char* caption;
        const char* count;
        float x;
    } stats[] = {{"CompWin", "ui/stat_win", "ui/icon_win", "Wins", "WinCount", -200},
                 {"CompLose", "ui/stat_lose", "ui/icon_lose", "Losses", "LoseCount", 200}};
    for (const auto& st : stats) {
        rt::Image& card = image(o, st.name, st.picture, {st.x, 20}, {340, 340});
        text(card.object(), "Caption", st.caption, {0, -105}, {300, 70}, 50, palette::kInk);
        image(card.object(), "Icon", st.icon, {-75, 40}, {110, 110});
        text(card.object(), st.count, "0", {60, 40}, {170, 150}, 120, palette::kInk);
    }
    // Shown after a match against the computer only, midway between the counters and the buttons.
    text(o, "CountNote", "Each win counts every computer player beaten", {0, 300}, {780, 64}, 44, palette::kQuiet,
         false);
    // After an online match: whether the revealed seed gave every roll.
    rt::Object& check = node(o, "DiceCheck", {0, 330});
    text(check, "Text", "", {0, 0}, {780, 64}, 40, palette::kQuiet, false);
    check.setActive(false);
    gc.diceCheck = &check;

    rt::Object& list = node(o, "WinnerList", {0, -60});
    for (int k = 1; k <= 4; ++k) {
        rt::Image& row = image(list, "Player" + std::to_string(k), "ui/row", {0, float(-240 + (k - 1) * 160)}, {700, 140});
        image(row.object(), "Trophy", "trophy/rank1", {-270, 0}, {110, 110});
        image(row.object(), "PlayerImage", "pieces/blue", {-150, -4}, {70, 90});
        nameText(row.object(), "WinnerName", {90, 0}, {380, 100}, 50, palette::kInk);
    }
    on(button(o, "Replay", "ui/button_green", {-190, 480}, {340, 140}, "Replay"), router, &ButtonController::OnGameOverScreenClicked);
    on(button(o, "Home", "ui/button_blue", {190, 480}, {340, 140}, "Menu"), router, &ButtonController::OnMenuButtonClicked);
    gc.gameOverScreen = &o;
}

// An online room's panel over the board until its match starts: the room,
// who sits in it, the creator's Start, and the way back; later, a dropped
// connection being made again.
void buildOnlineNotice(rt::Object& root, GameController& gc, ButtonController& router) {
    rt::Object& o = overlay(root, "OnlineNotice", router);
    image(o, "Panel", "ui/panel", {0, 0}, {760, 860});
    text(o, "Title", "Online match", {0, -330}, {660, 90}, 60, palette::kInk);
    text(o, "Text", "Connecting to the game server...", {0, -60}, {660, 420}, 46, palette::kInk);
    on(button(o, "Start", "ui/button_green", {-170, 300}, {300, 130}, "Start"), router, &ButtonController::OnOnlineStartClicked)
        .object()
        .setActive(false);
    on(button(o, "Menu", "ui/button_blue", {170, 300}, {300, 130}, "Leave"), router, &ButtonController::OnMenuButtonClicked);
    o.setActive(false);
    gc.onlineNotice = &o;
    auto& online = gc.object().add<OnlineMatch>();
    online.gameController = &gc;
    online.panel = &o;
    // The fixed things a player can say to the others, across the top.
    rt::Object& strip = node(root, "Emotes", {540, 110});
    float x = -300;
    for (const OnlineMatch::Emote& e : OnlineMatch::kEmotes) {
        on(button(strip, std::string("Emote_") + e.name, "ui/button_blue", {x, 0}, {140, 84}, e.label, 34), router,
           &ButtonController::OnEmoteClicked);
        x += 150;
    }
    strip.setActive(false);
    online.emotes = &strip;
}

}  // namespace

namespace scenes {

void buildLudoBoard(rt::Runtime&, rt::Object& root) {
    image(root, "Background", "ui/background", rt::kReferenceSize * 0.5f, rt::kReferenceSize).backdrop = true;
    buildSounds(root);
    ButtonController& router = buildRouter(root);

    rt::Object& controllerObj = root.createChild("GameController");
    auto& gc = controllerObj.add<GameController>();
    controllerObj.add<GenericAlgorithm>();
    controllerObj.add<MatchKeys>().gameController = &gc;
    gc.boardUnit = kBoardScale;
    gc.playersImage = perColour("pieces/");
    gc.indicator = perColour("pieces/ring_");
    // Ink on the light seats' displays, white on the dark ones.
    for (const std::string& c : GameObj::COLORS)
        gc.nameInk.push_back(c == "GREEN" || c == "YELLOW" ? palette::kInk : palette::kPaper);
    gc.layout = perColour("board/corner_");
    gc.trophy = {{"trophy/rank1"}, {"trophy/rank2"}, {"trophy/rank3"}, {"trophy/rank4"}};
    gc.winTrophy = {{"trophy/badge1"}, {"trophy/badge2"}, {"trophy/badge3"}, {"trophy/badge4"}};

    buildBoard(root, gc);
    buildHud(root, gc, router);
    buildPause(root, gc, router);
    buildRemovalList(root, gc, router);
    buildGameOver(root, gc, router);
    // The plain background over the board until the seats are laid out, so
    // that no frame shows an uncoloured board; an online room's panel stands on it.
    gc.curtain = &image(root, "Curtain", "ui/background", rt::kReferenceSize * 0.5f, rt::kReferenceSize).object();
    buildOnlineNotice(root, gc, router);
    buildRemovalPrompt(root, gc, router);
}

}  // namespace scenes
