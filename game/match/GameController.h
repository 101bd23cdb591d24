#pragma once
// The match screen's controller: the board, the seats, the turn cycle, the
// moves and the end of the match. Its operations are spread over files by
// concern: Board.cpp, MatchSetup.cpp, TurnCycle.cpp, Moves.cpp,
// ComputerMoves.cpp and Finishing.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "draw/Picture.h"
#include "rules/MatchState.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "session/GameObj.h"
#include "session/Statistics.h"
#include "tween/Ease.h"

namespace rt {
class Image;
class Tween;
}
class PlayerController;
class TileController;
class GenericAlgorithm;
class DiceController;
class SavedMatch;

// Hears what happens in a match; the autoplay driver and tests count with it.
class MatchObserver {
public:
    virtual ~MatchObserver() = default;
    virtual void onTurnPrepared(int /*currentTurn*/) {}
    virtual void onMoveStarted(PlayerController&) {}
    virtual void onStep(PlayerController&) {}
    virtual void onCapture(PlayerController& /*captured*/) {}
    virtual void onMoveClosed() {}
    virtual void onGameOver() {}
};

class GameController : public rt::Component {
public:
    static inline GameController* _instance = nullptr;
    // The opacity a movable piece's ring blinks down to, from 1 and back (0.2 s
    // each way): never off, so a marked piece always looks marked.
    // tools/colour_check.py reads it here and checks the ring against every
    // square at this opacity.
    static constexpr float kMarkerFaintest = 0.75f;

    int32_t numOfPlayer = 0;
    std::vector<rt::Object*> Player1, Player2, Player3, Player4;
    std::vector<rt::Object*> tiles;
    std::vector<rt::Object*> dices;
    std::vector<rt::Object*> bgHubs;
    std::vector<rt::Picture> playersImage, indicator, trophy, layout, winTrophy;
    std::vector<rt::Color> nameInk;  // per colour index: the seat name's colour on that seat's display
    rt::Object* Layout = nullptr;
    rt::Object* stackBadges = nullptr;  // count badges over stacks of three or more
    rt::Object* curtain = nullptr;      // covers the screen until the seats are laid out
    rt::Object* effects = nullptr;      // a pool of effect pictures over the board
    rt::Picture burst;                  // a capture's burst
    std::vector<rt::Picture> flash;     // per colour index: a piece home's flash in its seat's colour
    rt::Object* playerNames = nullptr;
    rt::Object* pauseScreen = nullptr;
    rt::Object* pauseBtn = nullptr;
    rt::Object* gameOverScreen = nullptr;
    rt::Object* removePlayerBtn = nullptr;
    rt::Object* removePlayerScreen = nullptr;
    rt::Object* removePlayerPopup = nullptr;
    rt::Object* WinnerTrophy = nullptr;
    rt::Object* onlineNotice = nullptr;  // over an online match until it starts: the room, its players, a problem
    rt::Object* diceCheck = nullptr;     // the game-over line that says whether an online match's dice were fair
    bool isComputer = false;
    // The computer level of each seat by turn index (0 Normal, 1 Expert), for
    // runs that set every seat's level; empty: every computer seat plays at
    // GameObj::computerLevel.
    std::vector<int> seatLevels;
    int32_t diceNum = 1;
    GenericAlgorithm* genericAlgo = nullptr;
    std::vector<std::string> playerColor;
    std::vector<std::string> playColor;
    int32_t currentTurn = 0;
    bool isClicked = false;
    std::vector<int> diceArray;
    bool isTestMode = false;
    int32_t totalPlayers = 0;
    std::vector<GameObj::player> winnerList;
    rt::Object* removePlayerObj = nullptr;
    std::vector<std::vector<int>> upwardTiles = std::vector<std::vector<int>>(9);
    std::vector<std::vector<int>> downwardTiles = std::vector<std::vector<int>>(10);

    // Board units: the stacking offsets and jump height are given for a
    // square 48 units wide; content drawn at another size scales them.
    float boardUnit = 1;
    MatchObserver* observer = nullptr;

    GameController();
    void awake() override;
    void onScreenLoaded() override;
    void start() override;
    void onDestroy() override;

    // Board (Board.cpp)
    PlayerController* getPlayer(int pieceNumber, const std::string& COLOR) const;
    int GetCurrentPlayerNumber() const;
    void CheckUpwardDownwardTiles();
    TileController& tile(int index) const {
        if (!cached_) cacheComponents();
        return *tileCtl_[size_t(index)];
    }
    std::vector<rt::Object*>& piecesOfSeat(int seat);
    // The pieces listed on a square, to change: the next lay-out looks at that square again.
    std::vector<PlayerController*>& piecesToChangeOn(int square);
    // The four pieces of the seat with this board colour, in piece order; none for other names.
    const std::vector<PlayerController*>& seatPieces(const std::string& colour) const;

    // The seat (1..4) whose pieces have this board colour; 0 for none.
    static int seatOfColour(const std::string& colour);
    // The seats in play for a seat count, in turn order (two seats: 1 and 3).
    static std::vector<int> seatsInPlay(int numOfPlayer);
    // The match as the rules see it, read from the board as it stands: every
    // decision of the match is the rules' answer on this value.
    rules::MatchState matchState() const;

    // Set-up (MatchSetup.cpp)
    void initPlayers();
    void setLudoBoardForCompMode();
    void setLudoBoardForLocalMode();
    void setOnlinePlayers();
    // Lays out an online match as the server started it: `names` and
    // `colours` by turn index, the player's own seat `mine`. No turn begins
    // until the server's.
    void startOnline(int seats, const std::vector<std::string>& colours, const std::vector<std::string>& names, int mine);
    // The names and colours of the match's seats by turn index: the online
    // room's, or the local players'.
    const std::vector<GameObj::player>& seatRecords() const;
    // Shows a seat's name on its label, e.g. with who plays it now.
    void labelSeat(int turnIndex, const std::string& text);
    // Puts the board where a match stands (an online match's snapshot).
    void showMatch(const rules::MatchState& state) { resumeFrom(state); }

    // Turn cycle (TurnCycle.cpp)
    void setDice();
    void checkForRandomDiceNumber(int curr_turn);
    std::vector<PlayerController*>& sortArray(std::vector<PlayerController*>& listOfPlayer);
    bool checkPlayerToMove();
    void DiceAnimation();
    void playDiceAnim(bool isLocal);
    void onDiceClicked();
    void turn();
    void changePlayer();
    // True once this turn's value has gone to the move logic.
    bool turnHandedOver() const { return turnHandedOver_; }
    // True once the move of the value handed over has closed (captures and walks back included).
    bool moveClosed() const { return moveClosed_; }

    // Moves (Moves.cpp)
    void movePlayerViaPlayer();
    bool checkAutomaticMove(const std::vector<PlayerController*>& movablePlayer);
    void showActivePlayers(const std::vector<PlayerController*>& movablePlayer);
    void onPlayerClicked(rt::Object* player);
    void moveOriginalPlayer(PlayerController* player);
    void deactiveAllPlayers();
    // Stops what moves on the board (pieces, marks, glows, effects) and leaves
    // the overlays' own pop-ins and pop-outs to finish: a pause pressed just
    // as a turn changes must still open, or close, all the way.
    void stopBoardTweens();
    // Overlays pop in from nothing and shrink away on real time, so that a
    // pause can neither freeze one half open nor keep one from closing.
    rt::Tween& popIn(rt::Object& overlay, double seconds);
    rt::Tween& popOut(rt::Object& overlay, double seconds, rt::Ease ease);
    void setPlayerToOrigin(PlayerController* player);
    void playAnimationToOrigin(PlayerController* player);
    void calculatePlayerScore(PlayerController* player, int currMovePt);
    void playAnimationOfMove(PlayerController* p, int currBoardPt, int currPt, int prevBoardPoint);
    PlayerController* playerToRemoveFromTile(PlayerController* currPlayer);
    void CheckTilesContainsMorePlayer();
    // Puts a count badge over every square that holds three or more pieces.
    void showStackCounts();
    // A short effect at a point of the screen; nothing waits for it.
    void playEffect(const rt::Picture& picture, rt::Vec3 at, rt::Color tint);
    // Fills the game-over screen's line that says who won against the computer.
    void showComputerResult(rt::Object* result);
    void playerAnimationCompleted(PlayerController* player);
    bool checkPlayerKillOtherPlayer(PlayerController* p);
    void playAnimationBackToHome(PlayerController* player);
    void OnKillCompleted();
    // True while a piece enters or walks: until the move closes, squares it
    // has left are not laid out again.
    bool moveInProgress() const { return moving_; }
    // Pieces on their way back to the yard after a capture (in no square's list).
    const std::vector<PlayerController*>& walkingBack() const { return walkingBack_; }

    // Computer (ComputerMoves.cpp)
    int SelectPieceViaGA(const std::string& color);
    bool movePlayerViaComputer(int pieceNum, int number, const std::string& color);

    // Finishing (Finishing.cpp)
    bool checkForWin(PlayerController* player);
    bool CheckForPlayerWin(bool isCompPlayer);
    void ShowGameOverScreen();
    bool gameOver() const { return gameOver_; }
    // What this match has done so far for the player's statistics.
    const Statistics::Tally& tally() const { return tally_; }

    // Overlays (Overlays.cpp)
    void ShowPauseScreen();
    void HidePauseScreen();
    void OnShowPauseCompleted();
    void OnHidePauseCompleted();
    // A pause-screen button by its name: "Resume", "Restart" or "Menu".
    void OnPauseScreenButtonClick(rt::Object* btnObj);
    // The clock's time scale while this match runs: the chosen speed, but 1
    // online, where the server paces the turns for every player alike.
    static float matchTimeScale();
    // Marks the chosen speed among the pause screen's speed buttons.
    void showSpeed();
    // The session's speed has changed: marked at once, and the match's from
    // the end of the pause (at once if the pause is already ending).
    void speedChosen();
    void OnGameOverScreenButtonClick(rt::Object* btnObj);
    // Loads the match screen afresh with the session as it is.
    void RestartGame();
    void ShowRemoveButtonScreen();
    void HideRemoveButtonScreen();
    // Opens the confirmation prompt for a row of the removal screen (none: the one remembered).
    void ShowRemovePopup(rt::Object* removePObj);
    void OnYesNoButtonClicked(rt::Object* btn);
    // Takes seat pNum out of the match; its turn passes on at once if it was to move.
    void RemovePlayer(int pNum);
    void PlayerToRemoveFromBoard(const std::vector<rt::Object*>& pieces);
    void OnRemovePanelCompleted(const std::string& btnName);
    // The seat list or the removal prompt is on screen (shown, not shrunk away).
    bool removalOverlayShown() const;
    // An overlay is on screen: shown, and not shrunk away to nothing.
    static bool overlayShown(const rt::Object* overlay) { return overlay && overlay->activeInHierarchy() && overlay->localScale.x > 0; }
    // Closes the prompt as a "No" would, and the seat list as the back key would.
    void closeRemovalOverlays();
    // The overlay that the back key, a tap on its dim or its close button
    // closes now: the prompt, else the seat list, else the pause; none on the
    // bare board, the game over or the online notice.
    rt::Object* frontOverlay() const;
    // Answers an open prompt "No", or else closes an open seat list; false when neither is open.
    bool closeRemovalInFront();
    // A roll or a move (captures and walks back included) is under way.
    bool turnBusy() const;

private:
    void stepBack();
    // Only the seats and the turn, for the rules' hand-overs, which look at nothing else.
    rules::MatchState turnState() const {
        rules::MatchState s;
        s.seats = int8_t(numOfPlayer);
        s.turn = int8_t(currentTurn);
        return s;
    }
    // The piece of a seat by the rules' name for it.
    PlayerController* pieceOf(rules::PieceId id) const;
    // Turns, moves and captures so far, for the match as the rules see it.
    int32_t turnsPrepared_ = 0, movesStarted_ = 0, capturesMade_ = 0;
    // The match at its last hand-over of the turn, as kept for a later run.
    rules::MatchState handOver_;
    bool keptSession_ = false;  // this match's session is in the resume store
    // Keeps the match at a hand-over (the next turn not yet prepared) in the
    // resume store, with the tally as it stands; `newHandOver` false keeps the
    // tally of the last hand-over, which the state given is a change of.
    void keepMatch(const rules::MatchState& atHandOver, bool newHandOver = true);
    // The statistics' tally now and at the last hand-over; counted_: this
    // match is in the statistics already.
    Statistics::Tally tally_, handOverTally_;
    bool counted_ = false;
    Statistics::Mode statsMode() const { return isComputer ? Statistics::Mode::Computer : Statistics::Mode::Local; }
    // A roll of turn index `turn` handed to the move logic, for the tally.
    void tallyRoll(int turn, int value);
    // The match ended: the player's record gains it.
    void countFinished();
    // The player leaves a match that has begun (the menu, a restart): it counts once, as left.
    void countLeft();
    // A match a run left in play that this match replaces counts as left.
    void countReplaced(const SavedMatch& kept);
    // The match is over or left: nothing is kept to resume.
    void forgetMatch();
    // Puts the board where a kept match stood: pieces, turn, counters, seats out and finishers.
    void resumeFrom(const rules::MatchState& state);
    // Appends the seats not yet ranked, in turn order (the end of a local match).
    void completeRanking();
    void takeSeatOff(int pNum, bool passTurn);
    // Row k's seat has finished the race: it cannot be taken out of it.
    bool seatFinished(int k) const;
    // Shows seat k's piece picture and name on a row of the list or on the prompt.
    void showSeat(rt::Object* holder, int k) const;
    // Removals confirmed during a move take effect as it closes; true when that ended the match.
    bool applyPendingRemovals();
    void endMatchByRemoval();
    void markSeat(int seat);
    // Set-up: the turn index of seat 1..4, or -1 when it is not in play.
    int turnOfSeat(int seat) const;
    // Set-up: seat s + 1's corner, highlights and display piece in a colour index.
    void colourSeat(int s, int colour);
    // Set-up: the pictures of seat s + 1's pieces in a colour index.
    void colourPieces(int s, int colour);
    DiceController& diceOf(int seat) const;
    // The square and piece components never change once the screen is built;
    // looking them up once keeps the move logic off the component search.
    void cacheComponents() const;
    mutable bool cached_ = false;
    mutable std::vector<TileController*> tileCtl_;
    // The board does not move during a match: each square's screen position,
    // and the pieces' parent transform to place pieces without a tree walk.
    mutable std::vector<rt::Vec3> tileAt_;
    size_t effectNext_ = 0;
    std::vector<std::pair<size_t, size_t>> stacks_, stacksShown_;  // (square, pieces) of the stacks of three or more
    std::vector<std::vector<PlayerController*>> laidOut_;  // per square: its pieces as last laid out
    // Squares whose lists changed since the last lay-out; the first lay-out looks at every square.
    std::vector<size_t> changedSquares_;
    bool layOutAll_ = true;
    mutable const rt::Object* pieceParent_ = nullptr;
    mutable rt::Vec3 pieceParentAt_, pieceParentScale_{1, 1, 1};
    void placePiece(rt::Object& piece, rt::Vec3 world) const;
    // Screen position of square `index`.
    rt::Vec3 squareAt(int index) const {
        if (!cached_) cacheComponents();
        return tileAt_[size_t(index)];
    }
    // The corner and seat-display highlight images of seats 1..4 (entry seat - 1).
    mutable std::vector<rt::Image*> cornerGlow_, hubGlow_;
    mutable std::vector<PlayerController*> pieceCtl_[4];
    bool turnHandedOver_ = false;
    bool gameOver_ = false;
    bool moving_ = false;
    bool moveClosed_ = false;
    bool awaitingTap_ = false;  // marked pieces wait for the player's choice
    std::vector<int> pendingRemovals_;
    // Opened and not yet closed (an overlay shrinking away is no longer open).
    bool seatListOpen_ = false;
    bool promptOpen_ = false;
    int skipsInARow_ = 0;
    std::vector<GameObj::player> onlineSeats_;
    int onlineSeat_ = 0;  // the player's own turn index in an online match
    std::vector<PlayerController*> walkingBack_;
};
