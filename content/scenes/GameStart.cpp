#include "scenes/GameStart.h"

#include "data/Palette.h"
#include "scenes/Build.h"
#include "scenes/Screens.h"
#include "services/ads/AdsProcessor.h"
#include "services/ads/BannerAds.h"
#include "services/events/EventManager.h"
#include "services/net/InternetChecker.h"
#include "session/GameObj.h"
#include "session/OnlineSession.h"
#include "session/SettingsNotice.h"

namespace scenes {

namespace {

// A strip along the foot of the screen that tells the player their progress
// will not outlast this run (the log says why and where). It takes the band
// the screens keep clear for the banner ad, and stands over the banner while
// it shows: the whole of it, so that no half an ad shows beneath, and taking
// the taps there, so that reading it opens no link.
void buildSettingsNotice(rt::Runtime& runtime) {
    const float top = Services::AdsServices::Ads::BannerAds::Area().y;
    const rt::Vec2 size{rt::kReferenceSize.x, rt::kReferenceSize.y - top};
    rt::Object& strip = build::node(runtime.root(), "SettingsNotice", {size.x / 2, top + size.y / 2}, size);
    strip.setSurvivesScreenChange(true);
    strip.add<rt::Panel>(palette::kNight, 0);
    strip.add<rt::Image>(rt::Picture{}, true);
    build::text(strip, "Text", "Progress will not be kept: the game cannot save on this device", {0, 0},
                {size.x - 60, size.y - 20}, 44, palette::kPaper);
    strip.add<SettingsNotice>();
}

}  // namespace

void startGame(rt::Runtime& runtime) {
    GameObj::resetToStart(runtime.random());
    endGame();
    registerAll(runtime.screens());
    // The keyboard's ring in gold between two ink edges: it reads on the
    // night background, on the light panels and on the board alike.
    rt::KeyFocus::Style& ring = runtime.keyFocus().style;
    ring.ring = palette::kGold;
    ring.edge = palette::kInk;
    ring.labelFill = palette::kInk;
    ring.labelInk = palette::kPaper;
    SaveData::LoadSavedData(runtime.store(), runtime.log());
    if (!runtime.platform().settingsProblem().empty()) buildSettingsNotice(runtime);
}

void endGame() {
    Services::AdsServices::Processor::AdsProcessor::Clear();
    Comman::Utils::EventManager::resetForRun();
    InternetChecker::internetConnectBool = false;
    OnlineSession::get().reset();
}

}  // namespace scenes
