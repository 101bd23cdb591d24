#pragma once
// A seat's die. Its own object is the face, which shows a settled value;
// its roll control (AnimationController) shows the still picture, takes the
// tap and plays the roll.
#include <vector>

#include "draw/Picture.h"
#include "scene/Button.h"
#include "scene/Component.h"
#include "scene/FrameAnimator.h"
#include "scene/Image.h"

class GameController;

class DiceController : public rt::Component {
public:
    std::vector<rt::Picture> redDiceImages, greenDiceImages, blueDiceImages, yellowDiceImages;
    rt::Image* diceSprite = nullptr;
    rt::Object* animController = nullptr;
    GameController* gameController = nullptr;

    void awake() override;
    void update() override;
    bool onTap(const rt::Tap& tap) override;

    // Shows the roll control with the still picture of value index + 1; hides the face.
    void setIdleAnimation(int index);
    // Entry `value` of the picture list of the current seat's display colour.
    rt::Picture getDiceSprite(int value) const;
    // Shows diceNum on the face.
    void setDiceFace();
    // The roll ended: face shown, value handed to the match.
    void animationCompleted();
    // Hides the face and shows the roll control.
    void setDice();
};

class AnimationController : public rt::Component {
public:
    DiceController* diceController = nullptr;
    rt::Button* button = nullptr;            // its tap starts the roll
    rt::Image* idleImage = nullptr;
    rt::FrameAnimator* animator = nullptr;   // one clip per colour name

    void awake() override;
    void setGameController(DiceController* controller) { diceController = controller; }
    // Stops the roll and shows `sprite`, when both it and the image exist.
    void SetIdleImage(const rt::Picture& sprite);
    // A tap: starts the roll of the current seat's display colour.
    void onDiceClicked();
    void playDiceAnimation(bool isLocal);
    void animationCompleted();
};
