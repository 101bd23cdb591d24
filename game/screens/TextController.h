#pragma once
// A local player's name field ("txtPlayer" + K): a default name clears when
// the field is selected, the selection screen learns who is being edited, and
// the typed name goes into player K's record.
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
