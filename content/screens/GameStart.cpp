#include "screens/GameStart.h"

#include "data/Palette.h"
#include "screens/Build.h"
#include "screens/Screens.h"
#include "session/GameObj.h"
#include "session/SettingsNotice.h"

namespace screens {

namespace {

// A strip across the top of the screen that tells the player their progress
// will not outlast this run.
void buildSettingsNotice(rt::Runtime& runtime, const std::string& problem) {
    rt::Object& strip = build::node(runtime.root(), "SettingsNotice", {rt::kReferenceSize.x / 2, 60}, {rt::kReferenceSize.x, 120});
    strip.setSurvivesScreenChange(true);
    strip.add<rt::Panel>(palette::kDim, 0);
    build::text(strip, "Text", "Progress will not be kept: " + problem, {0, 0}, {rt::kReferenceSize.x - 60, 100}, 30,
                palette::kPaper, false);
    strip.add<SettingsNotice>();
}

}  // namespace

void startGame(rt::Runtime& runtime) {
    GameObj::resetToStart(runtime.random());
    registerAll(runtime.screens());
    SaveData::LoadSavedData(runtime.store(), runtime.log());
    const std::string problem = runtime.platform().settingsProblem();
    if (!problem.empty()) buildSettingsNotice(runtime, problem);
}

}  // namespace screens
