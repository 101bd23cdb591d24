#include "session/GameSpeed.h"

#include "core/Runtime.h"
#include "session/GameObj.h"

int32_t GameSpeed::next(int32_t speed) {
    // Anything that is no speed starts the cycle again, as a hand-edited setting would be read.
    return speed == 1 ? 2 : speed == 2 ? 4 : 1;
}

std::string GameSpeed::label(int32_t speed) { return std::to_string(speed) + "\u00d7"; }

int32_t GameSpeed::current() { return GameObj::runSpeed ? GameObj::runSpeed : GameObj::gameSpeed; }

bool GameSpeed::choose(rt::Runtime& runtime, int32_t speed) {
    if (!GameObj::isGameSpeed(speed)) return false;
    GameObj::gameSpeed = speed;
    GameObj::runSpeed = 0;
    SaveData::SaveLocalData(runtime.store(), runtime.log());
    return true;
}
