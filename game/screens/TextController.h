#pragma once
// A local player's name field ("txtPlayer" + K): the selection screen learns
// who is being edited, and when the edit ends the typed name, kept as the game
// keeps names (PlayerName), goes into player K's record and back into the field.
#include "scene/Component.h"

namespace rt {
class TextField;
}

class TextController : public rt::Component {
public:
    void awake() override;
    void OnInputFieldSelected();
    void OnInputFieldDeselected() {}
    void setTextValue();

private:
    int playerNumber() const;
    rt::TextField* field_ = nullptr;
};
