#include "screens/TextController.h"

#include <cstdlib>

#include "scene/Button.h"
#include "scene/Object.h"
#include "screens/GameSelectionController.h"
#include "session/GameObj.h"
#include "session/PlayerName.h"

void TextController::awake() {
    field_ = object().get<rt::TextField>();
    if (!field_) return;
    field_->onSelect = [this] { OnInputFieldSelected(); };
    field_->onEndEdit = [this](const std::string&) { setTextValue(); };
}

int TextController::playerNumber() const {
    const std::string& name = object().name();  // "txtPlayer" + K
    return name.size() > 9 ? std::atoi(name.c_str() + 9) : 0;
}

void TextController::OnInputFieldSelected() {
    // The field marks the whole name as it opens (typing replaces it), so a
    // default name needs no clearing, and a name the player keeps is never lost.
    if (auto* gs = GameSelectionController::_instance) {
        gs->selectedPlayer = playerNumber();
        gs->SetColorForPlayers();
    }
}

void TextController::setTextValue() {
    const int k = playerNumber();
    if (!field_ || k < 1 || k > 4) return;
    GameObj::setPlayerData();
    auto& record = GameObj::playerData[size_t(k - 1)];
    record.Name = PlayerName::cleaned(field_->text(), k);
    field_->setText(record.Name);
}
