#include "screens/TextController.h"

#include <cstdlib>

#include "scene/Button.h"
#include "scene/Object.h"
#include "screens/GameSelectionController.h"
#include "session/GameObj.h"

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
    if (!field_) return;
    const std::string& t = field_->text();
    if (t == "Player 1" || t == "Player 2" || t == "Player 3" || t == "Player 4") field_->setText("");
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
    if (!field_->text().empty()) record.Name = field_->text();
    else field_->setText(record.Name);
}
