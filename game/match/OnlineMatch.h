#pragma once
// An online match on the match screen: the room's panel until the server
// starts the match, then each of the server's events shown in turn with the
// animations of a match on this device. The server decides every roll and
// move; the player's taps only ask it.
#include <string>
#include <vector>

#include "scene/Component.h"
#include "session/OnlineSession.h"

class GameController;
class PlayerController;

class OnlineMatch : public rt::Component {
public:
    static inline OnlineMatch* _instance = nullptr;
    // How long a seat's turn ring takes to run down, in steps of its picture.
    static constexpr int kTimerSteps = 12;

    // What a player can say: the protocol's name, the button's label and what the others see.
    struct Emote {
        const char* name;
        const char* label;
        const char* said;
    };
    static constexpr Emote kEmotes[] = {{"hello", "Hello", "Hello!"}, {"wow", "Wow", "Wow!"}, {"oops", "Oops", "Oops!"},
                                        {"gg", "GG", "Good game!"}, {"hurry", "Hurry", "Hurry up!"}};
    // How long a seat's words stay over its display.
    static constexpr double kEmoteSeconds = 2.5;

    GameController* gameController = nullptr;
    rt::Object* panel = nullptr;   // the room's panel: "Title", "Text", "Start", "Menu"
    rt::Object* emotes = nullptr;  // the row of things to say, shown while the match is played

    void awake() override;
    void update() override;
    void onDestroy() override;
    double nextEventIn() const override;

    // The player's die was tapped: asks the server to roll, once a turn.
    void rollTapped();
    // A marked piece of the player's was tapped: asks the server to move it.
    void pieceTapped(PlayerController& piece);
    // The panel's Start: the creator starts the match, anyone else is ready.
    void startTapped();
    // An emote button ("Emote_" + its name): said to the room, at most one every kEmoteSeconds.
    void emoteTapped(const std::string& buttonName);

private:
    enum class Wait { Nothing, Roll, Move };
    void refreshPanel();
    void begin();
    bool busy() const;
    void apply(const online::ServerEvent& event);
    void applySnapshot(const OnlineSession::Snapshot& s);
    void showOver(const online::ev::Over& e);
    void relabel(int seat);
    // The ring on `seat`'s display runs down over `ms`; none when ms is 0.
    void startTimer(int seat, int ms);
    void showTimer();

    bool started_ = false;
    bool rollSent_ = false, moveSent_ = false;
    bool mineComputer_ = false;  // the server plays the player's seat to the end
    Wait wait_ = Wait::Nothing;
    std::vector<std::string> status_;  // by turn index: "", "away", "computer"
    void showEmote(int seat, const std::string& name);
    void hideEmotes();
    double emoteUntil_ = -1, saidAt_ = -1e9;
    int timerSeat_ = -1, timerStep_ = -1;
    double timerFrom_ = 0, timerLength_ = 0;
};
