// The screens before the match: the splash, the title "IntroScreen", the
// selection "GameSelection" and the tutorial "InfoScreen".
#include "core/Runtime.h"
#include "data/AdsConfig.h"
#include "data/Palette.h"
#include "scenes/Build.h"
#include "scenes/Common.h"
#include "scenes/Screens.h"
#include "scenes/TutorialPages.h"
#include "screens/GameSelectionController.h"
#include "screens/InfoController.h"
#include "screens/IntroController.h"
#include "screens/OpeningAnimation.h"
#include "screens/Rotate.h"
#include "screens/SettingPanel.h"
#include "screens/SpeedButton.h"
#include "session/GameSpeed.h"
#include "screens/SplashScreen.h"
#include "screens/StatisticsPanel.h"
#include "screens/TextController.h"
#include "services/ads/AdsController.h"
#include "services/ads/BannerAds.h"
#include "services/events/GoogleAnalyticsTracker.h"
#include "services/net/InternetChecker.h"
#include "services/web/JSONLoader.h"
#include "session/GameObj.h"
#include "session/PlayerName.h"

namespace {

using build::button;
using build::image;
using build::node;
using build::text;
using scenes::on;
using BC = ButtonController;

// Objects put straight on the root use the screen's reference coordinates, so full-screen things
// are placed here. Children count from their parent's centre, with y growing downwards: {0, -200}
// under a node at kCentre is 200 units above the middle.
const rt::Vec2 kCentre = rt::kReferenceSize * 0.5f;

// Turns the names in GameObj::COLORS into the lower-case ending of picture names such as
// "pieces/blue". The cast matters: std::tolower is undefined for a negative value, which a plain
// char can hold.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The background reaches every edge of a window of another shape.
void background(rt::Object& root) { image(root, "Background", "ui/background", kCentre, rt::kReferenceSize).backdrop = true; }

// A panel over a dimmed screen, hidden at scale 0 until it pops in. A tap on
// the dim closes it as the back key would.
rt::Object& popup(rt::Object& root, const std::string& name, rt::Vec2 panelSize, ButtonController& router) {
    // The caller goes on adding its text and buttons to the returned object while it is inactive.
    // Offsets are from the panel's centre, so a 760 by 560 panel runs from -380 to 380 across and
    // from -280 to 280 down.
    rt::Object& o = node(root, name, kCentre);
    // blocker() already gives the layer an image that takes taps. The button added here gives
    // those taps a meaning, and without it the dim would swallow them and do nothing.
    on(build::blocker(o, "Dim", palette::kDim).add<rt::Button>(), router, &BC::OnCloseOverlayClicked);
    image(o, "Panel", "ui/panel", {0, 0}, panelSize);
    o.localScale = {0, 0, 0};
    o.setActive(false);
    return o;
}

// A text field with its frame, the ring that shows it is being edited, and
// its label; `name` is what the router and the handlers read. A counted field
// says, while edited, how many of its characters are used, at its right end.
rt::TextField& field(rt::Object& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size, size_t maxLength,
                     bool counted) {
    // The frame's object carries both the tap area and the TextField; the ring, label and counter
    // are its children, placed from its centre.
    rt::Image& frame = image(parent, name, "ui/field", pos, size, true);
    auto& tf = frame.object().add<rt::TextField>();
    tf.editMark = &image(frame.object(), "Editing", "ui/field_editing", {0, 0}, size).object();
    tf.editMark->setActive(false);
    constexpr float kPad = 24, kCounter = 112;
    // Room for the text between the paddings, less the counter and a gap of 12. A counted field
    // 700 wide gives 700 - 48 - 124 = 528, so the label runs from -326 to 202 and the counter from
    // 214 to 326. An uncounted one 560 wide gives 512, centred on the field.
    const float labelWidth = size.x - 2 * kPad - (counted ? kCounter + 12 : 0);
    rt::Text& label = text(frame.object(), "Label", "", {-size.x / 2 + kPad + labelWidth / 2, 0}, {labelWidth, size.y - 20}, 46,
                           palette::kInk, false);
    // With the counter at the right end the label's box is off centre, so the text starts from the
    // left edge instead.
    if (counted) label.style.align = rt::TextAlign::Left;
    label.style.markColor = palette::kEditing;
    tf.label = &label;
    if (counted) {
        rt::Text& count = text(frame.object(), "Count", "", {size.x / 2 - kPad - kCounter / 2, 0}, {kCounter, size.y - 20}, 44,
                               palette::kQuiet, false);
        count.style.align = rt::TextAlign::Right;
        // Hidden until the field is edited; a field that is not counted gets neither this object
        // nor a full colour.
        count.object().setActive(false);
        tf.counter = &count;
        tf.counterFullColor = palette::kWarning;
    }
    tf.maxLength = maxLength;
    return tf;
}

}  // namespace

namespace scenes {

// Builds the first screen and the long-lived services together. What is drawn goes on first, and
// the service objects after it have no picture of their own.
void buildSplash(rt::Runtime& runtime, rt::Object& root) {
    background(root);
    rt::Image& logo = image(root, "Logo", "ui/logo", kCentre + rt::Vec2{0, -80}, {480, 480});
    text(logo.object(), "Title", "LUDO", {0, 330}, {600, 140}, 120, palette::kPaper);
    // A die turning on its edge while the logo fades in.
    image(root, "Die", "dice/red_6", kCentre + rt::Vec2{0, 520}, {130, 130}).object().add<Rotate>();
    auto& splash = root.createChild("Splash").add<Screens::SplashScreen>();
    splash.logo = &logo;

    // The services of the run start here, once, and stay for the run.
    auto& ads = root.createChild("AdsController").add<Services::AdsServices::Controllers::AdsController>();
    // The configuration is read from the installed data folder, with the log passed along for
    // whatever the reader has to report.
    adsconfig::AdsConfig config = adsconfig::load(runtime.platform().readOnlyFolder() / "data" / "ads.json", runtime.log());
    ads.adId = config.app;
    // The last use of config, so its list is moved out instead of copied; read anything else
    // needed from it before this line.
    ads.adsDataList = std::move(config.units);
    root.createChild("InternetChecker").add<InternetChecker>();
    rt::Object& loader = root.createChild("JSONLoader");
    loader.setSurvivesScreenChange(true);  // its answers may come after the splash has gone
    loader.add<JSONLoader>();
    root.createChild("GoogleAnalyticsTracker").add<Comman::Utils::GoogleAnalyticsTracker>();
}

// Builds the title, the tap layer, the menu and the exit question at once, and hands
// IntroController a pointer to each part it works with. Later children lie over earlier ones, so
// the order of the blocks is also the order of the layers.
void buildIntro(rt::Runtime&, rt::Object& root) {
    background(root);
    buildSounds(root);
    ButtonController& router = buildRouter(root);
    rt::Object& controller = root.createChild("IntroController");
    auto& intro = controller.add<IntroController>();

    // A tap on the background closes the settings slide.
    rt::Object& bg = node(root, "BackgroundButton", kCentre, rt::kReferenceSize);
    // An image without a picture draws nothing but still takes taps, which gives the button its
    // area. It is created before the menu, so the menu's own buttons lie above it.
    bg.add<rt::Image>(rt::Picture{}, true);
    on(bg.add<rt::Button>(), router, &BC::OnBackgroundClicked);

    rt::Image& logo = image(root, "Logo", "ui/logo", kCentre + rt::Vec2{0, -200}, {520, 520});
    text(logo.object(), "Title", "LUDO", {0, 360}, {600, 150}, 130, palette::kPaper);
    intro.Logo = &logo.object();
    // The animation and the controller get the same logo object, so a change to its place or scale
    // by one is seen by the other.
    root.createChild("Opening").add<OpeningAnimation>().logo = &logo.object();

    rt::Object& tap = node(root, "Tap", kCentre, rt::kReferenceSize);
    tap.add<rt::Image>(rt::Picture{}, true);
    on(tap.add<rt::Button>(), router, &BC::OnTapButtonClicked);
    // The same picture, place and size as the title logo above (kCentre and 200 up, 520 square),
    // so the two coincide when this layer shows. Move them together.
    image(tap, "Logo", "ui/logo", {0, -200}, {520, 520});
    text(tap, "Text", "Tap to continue", {0, 420}, {800, 110}, 64, palette::kPaper);
    // Unlike the menu and the exit question, this layer is left active when the screen is built.
    intro.Tap = &tap;

    rt::Object& menu = node(root, "PlayScreen", kCentre);
    image(menu, "Logo", "ui/logo", {0, -520}, {420, 420});
    text(menu, "Title", "LUDO", {0, -250}, {600, 130}, 110, palette::kPaper);
    on(button(menu, "PlayButton", "ui/button_green", {0, -20}, {620, 160}, "Play", 64), router, &BC::OnPlayButtonClicked);
    on(button(menu, "InfoButton", "ui/button_blue", {0, 160}, {620, 160}, "How to play", 58), router, &BC::OnInfoButtonClick);

    // The settings slide rises from behind the card at the foot of the menu:
    // it rests a quarter of its width below the holder, hidden by the card,
    // and opens half its width above it, clear of the card and of the buttons.
    rt::Object& holder = node(menu, "SettingHolder", {-285, 520});
    // The numbers hang together: a quarter of 320 is 80, so at rest the slide's centre is at 520 +
    // 80 = 600, the card's own centre, and its 200 of height fits within the card's 460 to 740.
    // Open, it is at 520 - 160 = 360 and fills 260 to 460, between the foot of the info button at
    // 240 and the top of the card. A new width moves both places.
    rt::Object& panel = node(holder, "SettingPanel", {0, 80}, {320, 200});
    panel.add<rt::Panel>(rt::Color::rgb(0xFFFDF8, 0.95f), 40);
    rt::Button& volume = button(panel, "VolumeButton", "ui/sound", {-75, 0}, {112, 112});
    // The sound buttons here and on the selection screen carry a child of this same name, covering
    // the whole button.
    image(volume.object(), "stick", "ui/stick", {0, 0}, {112, 112});
    on(volume, router, &BC::OnVolumeButtonClicked);
    rt::Button& music = button(panel, "MusicButton", "ui/music", {75, 0}, {112, 112});
    image(music.object(), "stick", "ui/stick", {0, 0}, {112, 112});
    on(music, router, &BC::OnMusicButtonClicked);
    intro.SettingPanel = &panel;
    intro.VolumeButton = &volume.object();
    intro.MusicButton = &music.object();

    // Created after the holder so that it lies over the resting slide; built before it, the closed
    // slide would show on top of the card.
    rt::Object& card = node(menu, "MenuCard", {0, 600}, {900, 280});
    card.add<rt::Panel>(rt::Color::rgb(0x172347), 50);
    rt::Button& settings = button(card, "SettingButton", "ui/settings", {-300, 0}, {130, 130});
    // Goes straight to the controller and not through the router, as the exit button does. The
    // listener keeps a reference to intro, so the controller has to live as long as the button.
    settings.addListener([&intro] { intro.ShowSoundSettting(); });
    on(button(card, "LikeButton", "ui/like", {-100, 0}, {130, 130}), router, &BC::OnLikeGamesClicked);
    on(button(card, "ShareButton", "ui/share", {100, 0}, {130, 130}), router, &BC::OnShareGamesClicked);
    rt::Button& exit = button(card, "ExitButton", "ui/exit", {300, 0}, {130, 130});
    exit.addListener([&intro] { intro.ShowExitPopup(); });
    menu.setActive(false);
    intro.PlayScreen = &menu;

    // Shown only when the remote configuration names a later version than this one.
    rt::Object& fresh = node(root, "NewVersion", {kCentre.x, 120}, {820, 100});
    fresh.add<rt::Panel>(rt::Color::rgb(0x172347, 0.9f), 50);
    // Built empty, with the text to be set before the strip is shown.
    text(fresh, "Text", "", {0, 0}, {760, 80}, 44, palette::kGold);
    fresh.setActive(false);
    intro.NewVersion = &fresh;

    // Built last, so that its dim covers the menu and the strip above.
    rt::Object& prompt = popup(root, "ExitPopup", {760, 560}, router);
    text(prompt, "Text", "Leave the game?", {0, -110}, {640, 120}, 64, palette::kInk);
    // Yes and No run the same operation, which takes no argument, so the binding does not say
    // which was pressed. Keep the two object names distinct.
    on(button(prompt, "YesButton", "ui/button_red", {-170, 110}, {280, 130}, "Yes"), router, &BC::OnExitYesNoButtonClicked);
    on(button(prompt, "NoButton", "ui/button_green", {170, 110}, {280, 130}, "No"), router, &BC::OnExitYesNoButtonClicked);
    intro.ExitPopup = &prompt;
}

namespace {

// A mode panel with its title, seat-count buttons, and Play and info buttons where it has them.
rt::Object& modePanel(rt::Object& root, const std::string& name, const std::string& title) {
    // There is no dim behind a mode panel, unlike a popup, so a tap beside it closes nothing by
    // itself. Contents are placed from its centre and have 470 units to each side and 660 up and
    // down.
    rt::Object& o = node(root, name, kCentre + rt::Vec2{0, 60});
    image(o, "Panel", "ui/panel", {0, 0}, {940, 1320});
    text(o, "Title", title, {0, -560}, {820, 110}, 70, palette::kInk);
    o.localScale = {0, 0, 0};
    o.setActive(false);
    return o;
}

// Object names are the prefix and the count, so "ComP" from 1 to 3 makes ComP1, ComP2 and ComP3,
// and the caption is ComPCaption. Both ends of the range are included.
void countButtons(rt::Object& parent, ButtonController& router, const std::string& prefix, int from, int to, float y,
                  const std::string& caption) {
    text(parent, prefix + "Caption", caption, {0, y - 130}, {820, 80}, 46, palette::kInk, false);
    const int n = to - from + 1;
    for (int c = from; c <= to; ++c) {
        // Centres the row about 0 for any number of buttons: three stand at -190, 0 and 190, two
        // would stand at -95 and 95. The halving is done in float, or an even row would sit off
        // centre. Buttons 150 wide leave gaps of 40.
        const float x = (float(c - from) - float(n - 1) / 2) * 190;
        rt::Button& b = button(parent, prefix + std::to_string(c), "ui/count", {x, y}, {150, 150}, std::to_string(c), 70,
                               palette::kInk);
        // Every count is built with its tick showing; nothing here marks one as chosen.
        image(b.object(), "Image", "ui/tick", {56, -56}, {64, 64});  // on the corner, clear of the digit
        on(b, router, &BC::OnNumPlayerButtonClicked);
    }
}

// Shared by the computer, online and challenge panels. The panel for friends has no such button,
// since there a colour is picked for each name.
void colourButton(rt::Object& panel, ButtonController& router, float y) {
    text(panel, "ColourCaption", "Your colour", {-170, y}, {400, 80}, 46, palette::kInk, false);
    on(button(panel, "ColorButton", "pieces/blue", {170, y}, {110, 140}), router, &BC::OnColorChoiceClicked);
}

// The computer's two levels side by side, the chosen one ticked as a count is.
void levelButtons(rt::Object& panel, ButtonController& router, float y) {
    text(panel, "LevelCaption", "Computer level", {0, y - 110}, {820, 80}, 46, palette::kInk, false);
    // Names and labels are matched by index, and index 0 goes on the left; keep both lists in the
    // same order.
    const char* const names[] = {"LevelNormal", "LevelExpert"};
    const char* const labels[] = {"Normal", "Expert"};
    for (int i = 0; i < 2; ++i) {
        rt::Button& b = button(panel, names[i], "ui/level", {float(i == 0 ? -180 : 180), y}, {330, 130}, labels[i], 56, palette::kInk);
        // The tick's centre is 141 right and 41 up, so it reaches 8 units past the button's corner
        // (141 + 32 = 173 against 165).
        image(b.object(), "Image", "ui/tick", {141, -41}, {64, 64});  // on the corner, clear of the word
        on(b, router, &BC::OnComputerLevelClicked);
    }
}

// For the two modes played on this device. The online and challenge panels end in login or room
// buttons instead.
void playAndInfo(rt::Object& panel, ButtonController& router) {
    on(button(panel, "PlayButton", "ui/button_green", {-150, 520}, {440, 140}, "Play"), router, &BC::OnLetsPlayClicked);
    on(button(panel, "InfoButton", "ui/info", {270, 520}, {130, 130}), router, &BC::OnInfoButtonClick);
}

// The close button in a room panel's top right corner.
void roomClose(rt::Object& panel, ButtonController& router) {
    // Fitted to a panel of 860 by 700: the button ends at 410 and -330, which leaves 20 to the
    // edges at 430 and -350. A room panel of another size needs another place.
    on(button(panel, "CloseButton", "ui/exit", {360, -280}, {100, 100}), router, &BC::OnCloseOverlayClicked);
}

// Used in three places with the same object names, so a search by name has to start from the panel
// meant.
void loginButtons(rt::Object& panel, ButtonController& router, float y) {
    on(button(panel, "GuestLogin", "ui/button_blue", {-210, y}, {380, 130}, "Guest"), router, &BC::OnGuestPlayerLogin);
    on(button(panel, "FacebookLogin", "ui/button_blue", {210, y}, {380, 130}, "Log in"), router, &BC::OnFacebookPlayerLogin);
}

// A tab of the statistics panel; the panel marks the chosen one.
rt::Object& statsTab(rt::Object& panel, ButtonController& router, const std::string& name, const std::string& label, rt::Vec2 pos,
                     rt::Vec2 size) {
    // on() hands back the button it bound, which lets the object be taken in the same expression;
    // the panel's lists hold objects, not buttons.
    return on(button(panel, name, "ui/field", pos, size, label, 46, palette::kInk), router, &BC::OnStatsTabClicked).object();
}

// The statistics panel over the selection screen, and the question its reset asks.
void statisticsPanel(rt::Object& root, ButtonController& router) {
    // The controller sits on an object of its own and not on the popup, which starts inactive. It
    // gets its colours from here, and its pointers as the parts below are made.
    auto& sp = root.createChild("StatisticsController").add<StatisticsPanel>();
    sp.chosenInk = palette::kPaper;
    sp.ink = palette::kInk;
    sp.wonColour = palette::kResultWon;
    sp.lostColour = palette::kResultLost;
    sp.leftColour = palette::kResultLeft;
    sp.finishedColour = palette::kResultPlayed;

    rt::Object& o = popup(root, "StatisticsPanel", {960, 1580}, router);
    on(button(o, "CloseButton", "ui/exit", {390, -690}, {100, 100}), router, &BC::OnCloseOverlayClicked);
    text(o, "Title", "Statistics", {0, -680}, {600, 100}, 66, palette::kInk);
    sp.modeTabs.push_back(&statsTab(o, router, "ModeComputer", "Computer", {-215, -555}, {410, 110}));
    sp.modeTabs.push_back(&statsTab(o, router, "ModeLocal", "With friends", {215, -555}, {410, 110}));
    // A count of three stands in the middle: 2, 3 and 4 give -285, 0 and 285, and tabs 265 wide
    // leave gaps of 20. The row is centred only for a range that lies evenly about three.
    for (int n = Statistics::kMinSeats; n <= Statistics::kMaxSeats; ++n)
        sp.seatTabs.push_back(&statsTab(o, router, "Seats" + std::to_string(n), std::to_string(n) + " players",
                                        {float(n - 3) * 285, -430}, {265, 100}));
    // Label on the left, figure on the right, as many rows as the longest record has.
    for (int k = 0; k < 10; ++k) {
        // Rows run from -320 to 220, the last ending at 250, above the chart's title. The fourth
        // ends at -110 and the note for friends starts at -85, so the note lies over the places of
        // the later rows, which must be hidden while it shows.
        rt::Object& row = node(o, "Row" + std::to_string(k + 1), {0, float(-320 + k * 60)}, {820, 60});
        text(row, "Label", "", {-110, 0}, {600, 60}, 46, palette::kInk, false).style.align = rt::TextAlign::Left;
        text(row, "Value", "", {310, 0}, {200, 60}, 46, palette::kInk).style.align = rt::TextAlign::Right;
        sp.rows.push_back(&row);
    }
    // Below the four rows a match with friends has.
    sp.localNote = &text(o, "LocalNote", "All the players on this device together:\nevery capture and every six", {0, -20},
                         {780, 130}, 44, palette::kQuiet, false)
                        .object();
    // The number is written out here while the bars are counted by Statistics::kLastResults;
    // change the two together.
    text(o, "ChartTitle", "Last 20 results", {0, 305}, {820, 64}, 46, palette::kInk);
    rt::Object& chart = node(o, "Chart", {0, 0});
    constexpr float kBase = 535;
    for (size_t k = 0; k < Statistics::kLastResults; ++k) {
        // Positions are centres, so half the height is taken off to set the foot of the bar on
        // kBase. A bar made shorter must also have its centre moved down by half the difference,
        // or it will float above the axis. Steps of 40 from -380 put the twentieth bar at 380,
        // within the axis's 812.
        rt::Object& bar = node(chart, "Bar" + std::to_string(k + 1), {-380 + float(k) * 40, kBase - StatisticsPanel::kBarHeight / 2},
                               {30, StatisticsPanel::kBarHeight});
        // One starting colour for the lot; what a bar stands for is not known until results are
        // shown.
        bar.add<rt::Panel>(palette::kResultPlayed, 6);
        bar.setActive(false);
        sp.bars.push_back(&bar);
    }
    node(chart, "Axis", {0, kBase + 3}, {812, 4}).add<rt::Panel>(palette::kQuiet, 2);
    // Stands in the chart's own space, where the bars would be, for a record without matches.
    sp.chartNote = &text(chart, "Empty", "No matches yet", {0, kBase - 80}, {820, 64}, 46, palette::kQuiet, false).object();
    rt::Object& legend = node(o, "Legend", {0, 590});
    for (int k = 0; k < 3; ++k) {
        // Three keys at -270, 0 and 270, with empty texts and one shared colour; both have to be
        // set to match the bars before the legend means anything.
        rt::Object& key = node(legend, "Key" + std::to_string(k + 1), {float(k - 1) * 270, 0});
        node(key, "Swatch", {-82, 0}, {36, 36}).add<rt::Panel>(palette::kResultPlayed, 6);
        text(key, "Text", "", {40, 0}, {170, 56}, 44, palette::kInk, false).style.align = rt::TextAlign::Left;
    }
    sp.legend = &legend;
    on(button(o, "ResetButton", "ui/button_red", {0, 685}, {380, 110}, "Reset", 50), router, &BC::OnStatsResetClicked);
    sp.panel = &o;

    // Created after the statistics panel, so its dim covers that panel too. Both dims run the same
    // close operation, which therefore has to work out which of the two is to close.
    rt::Object& prompt = popup(root, "ResetPrompt", {760, 600}, router);
    text(prompt, "Text", "Reset statistics?", {0, -150}, {640, 110}, 64, palette::kInk);
    text(prompt, "Caption", "Every mode and player count", {0, -40}, {640, 64}, 44, palette::kQuiet, false);
    // As with the exit question, both answers run one operation and differ by the button pressed.
    on(button(prompt, "YesButton", "ui/button_red", {-170, 140}, {280, 130}, "Yes"), router, &BC::OnStatsResetAnswerClicked);
    on(button(prompt, "NoButton", "ui/button_green", {170, 140}, {280, 130}, "No"), router, &BC::OnStatsResetAnswerClicked);
    sp.prompt = &prompt;
}

// Builds a separate panel for two, three and four players, all in the same place and all inactive,
// so at most one should be shown at a time. Field and colour names repeat from panel to panel:
// look them up under the LocalTxtPanel of the count in use.
void localPanels(rt::Object& local, ButtonController& router) {
    for (int n = 2; n <= 4; ++n) {
        rt::Object& p = node(local, "LocalTxtPanel" + std::to_string(n), {0, 0});
        rt::Object& fields = node(p, "Panel", {0, 0});
        for (int k = 1; k <= n; ++k) {
            // Four rows stand at -220, -95, 30 and 155, and the last ends at 207.5, just above the
            // colour caption, which starts at 228. There is no room for a fifth.
            rt::TextField& tf = field(fields, "txtPlayer" + std::to_string(k), {70, float(-220 + (k - 1) * 125)}, {700, 105},
                                      PlayerName::kMaxLength, true);
            tf.object().add<TextController>();
            // Every row starts with the blue piece, whichever player it is for; the real colour
            // has to be put in later.
            image(tf.object(), "Player", "pieces/blue", {-410, -4}, {70, 90});
        }
        rt::Object& colours = node(p, "ColorSelection", {0, 360});
        text(colours, "Caption", "Tap a name, then a free colour", {0, -100}, {820, 64}, 44, palette::kInk, false);
        for (int c = 1; c <= 4; ++c) {
            // Buttons are numbered from 1 but the colour list from 0, hence c - 1: pColor1 shows
            // the first colour. The list must hold at least four names, each with a swatch picture
            // under its lower-case form.
            const std::string key = lower(GameObj::COLORS[size_t(c - 1)]);
            rt::Button& b = button(colours, "pColor" + std::to_string(c), "ui/swatch_" + key, {float(-285 + (c - 1) * 190), 0}, {130, 130});
            on(b, router, &BC::OnPlayerColorSelected);
        }
        p.setActive(false);
    }
}

}  // namespace

// Builds the mode cards, the sound and speed buttons, a panel for each mode, and then the popups,
// so that a popup's dim covers everything made before it. The controller gets a pointer to each
// part as it is built.
void buildGameSelection(rt::Runtime&, rt::Object& root) {
    background(root);
    buildSounds(root);
    ButtonController& router = buildRouter(root);
    auto& gs = root.createChild("GameSelectionController").add<GameSelectionController>();
    for (const std::string& c : GameObj::COLORS) {
        // Both lists follow the order of GameObj::COLORS, so a colour's index there finds its
        // picture here.
        gs.colorSprite.push_back({"pieces/" + lower(c)});
        gs.playerSprite.push_back({"pieces/" + lower(c)});
    }

    image(root, "Logo", "ui/logo", {540, 230}, {260, 260});
    rt::Object& modes = node(root, "ModeButtons", kCentre);
    // Titles, captions, operations and names are four lists read with one index. A mode added or
    // moved in one must be added or moved in the others, or a card will start another mode than it
    // says.
    const char* const titles[] = {"Against the computer", "With friends", "Online", "Challenge"};
    const char* const captions[] = {"You and one to three computer players", "Two to four players, one device",
                                    "Play with anyone on the game server", "A private room for you and your friends"};
    void (BC::*ops[])() = {&BC::OnComputerModeClicked, &BC::OnLocalModeClicked, &BC::OnOnlineModeClicked,
                           &BC::OnChallengeModeClicked};
    const char* const names[] = {"ComputerButton", "LocalButton", "OnlineButton", "ChallengeButton"};
    for (int i = 0; i < 4; ++i) {
        // Cards 240 high in steps of 280 stand at -440, -160, 120 and 400. The last ends at 520,
        // and the resume button below starts at 545.
        rt::Button& b = button(modes, names[i], "ui/card", {0, float(-440 + i * 280)}, {900, 240});
        text(b.object(), "Title", titles[i], {0, -36}, {800, 90}, 62, palette::kInk);
        text(b.object(), "Caption", captions[i], {0, 50}, {800, 64}, 44, rt::Color::rgb(0x4A5370), false);
        on(b, router, ops[i]);
    }
    gs.modeBtn = &modes;
    // Below the cards: the match a run left in play, when one is kept.
    rt::Button& resume = button(modes, "ResumeButton", "ui/button_green", {0, 640}, {900, 190});
    // Both lines below the button's gloss, which runs along its top.
    text(resume.object(), "Title", "Resume match", {0, -12}, {800, 72}, 56, palette::kPaper);
    // Left empty for the details of the kept match; the whole button stays hidden until there is
    // one to resume.
    text(resume.object(), "Caption", "", {0, 50}, {800, 56}, 42, palette::kPaper, false);
    on(resume, router, &BC::OnResumeMatchClicked);
    resume.object().setActive(false);
    gs.resumeBtn = &resume.object();

    gs.backBtn = &on(button(root, "BackButton", "ui/back", {96, 110}, {112, 112}), router, &BC::OnBackButtonClicked).object();
    on(button(root, "SettingButton", "ui/settings", {984, 110}, {112, 112}), router, &BC::OnSettingButtonClicked);
    on(button(root, "StatsButton", "ui/stats", {220, 110}, {112, 112}), router, &BC::OnStatsButtonClicked);
    // The sound buttons open in a row to the left of the settings button,
    // in the strip above the cards and panels and clear of the logo.
    rt::Object& settings = node(root, "SettingPanel", {984, 110});
    auto& sp = settings.add<SettingPanel>();
    for (int i = 0; i < 2; ++i) {
        // From the settings button at 984 the two stand at 860 and 736, and the second ends at
        // 680, ten units from the logo's edge at 670.
        rt::Button& b = button(settings, i == 0 ? "SoundButton" : "MusicButton", i == 0 ? "ui/sound" : "ui/music",
                               {float(-124 * (i + 1)), 0}, {112, 112});
        image(b.object(), "stick", "ui/stick", {0, 0}, {112, 112});
        // Built closed: the panel's start closes it by a tween, which would
        // show the buttons open for its first frames.
        b.object().localScale = {0, 0, 0};
        sp._buttons.push_back(&b.object());
    }
    // The speed of matches opens below the settings button (a third one in
    // the row would stand on the logo), showing its value; each press steps it.
    rt::Button& speed = button(settings, "SpeedButton", "ui/speed", {0, 124}, {112, 112}, GameSpeed::label(1), 50, palette::kInk);
    speed.object().add<SpeedButton>();
    on(speed, router, &BC::OnSpeedStepClicked);
    speed.object().localScale = {0, 0, 0};
    // Joins the same list as the sound buttons, so the panel handles the three together; the order
    // is sound, music, speed.
    sp._buttons.push_back(&speed.object());
    gs.SettingPanel = &settings;

    rt::Object& computer = modePanel(root, "ComputerMode", "Against the computer");
    rt::Object& counts = node(computer, "CompPlayerSelection", {0, 0});
    // These count the opponents, not the seats: 1 here means a match of two. The other modes count
    // every player, from 2 to 4.
    countButtons(counts, router, "ComP", 1, 3, -300, "Computer players");
    colourButton(computer, router, 0);
    levelButtons(computer, router, 260);
    playAndInfo(computer, router);
    gs.computerMode = &computer;

    rt::Object& local = modePanel(root, "LocalMode", "With friends");
    rt::Object& localCounts = node(local, "LocalPlayersButton", {0, 0});
    // Higher than in the other modes to leave room for the name fields. The buttons end at -280
    // and the first field starts at -272.5; at the usual -300 they would reach -225 and lie over
    // it.
    countButtons(localCounts, router, "LocalP", 2, 4, -355, "Players");
    localPanels(local, router);
    playAndInfo(local, router);
    gs.localMode = &local;

    rt::Object& online = modePanel(root, "OnlineMode", "Online");
    countButtons(online, router, "OnlineP", 2, 4, -300, "Players");
    colourButton(online, router, 0);
    loginButtons(online, router, 300);
    gs.onlineMode = &online;

    rt::Object& challenge = modePanel(root, "ChallengeMode", "Challenge");
    countButtons(challenge, router, "ChallengeP", 2, 4, -300, "Players");
    colourButton(challenge, router, 0);
    // Create and join run one operation, told apart by the button pressed, and each has its own
    // popup below.
    on(button(challenge, "CreateRoom", "ui/button_green", {-210, 300}, {380, 130}, "Create room"), router,
       &BC::OnCreateAndJoinRoomClicked);
    on(button(challenge, "JoinRoom", "ui/button_blue", {210, 300}, {380, 130}, "Join room"), router, &BC::OnCreateAndJoinRoomClicked);
    gs.challengeMode = &challenge;

    rt::Object& create = popup(root, "CreateRoomScreen", {860, 700}, router);
    roomClose(create, router);
    text(create, "RoomCodeText", "", {0, -100}, {700, 220}, 50, palette::kInk);
    loginButtons(create, router, 150);
    gs.createRoomScreen = &create;
    rt::Object& join = popup(root, "JoinRoomScreen", {860, 700}, router);
    roomClose(join, router);
    text(join, "Caption", "Type the room code", {0, -200}, {600, 90}, 54, palette::kInk);
    // At most 12 characters, without a counter, so the code is centred in the field.
    field(join, "InputField", {0, -40}, {560, 110}, 12, false);
    loginButtons(join, router, 150);
    gs.joinRoomScreen = &join;

    // Every colour in full, the chosen one ringed and ticked; the row keeps
    // a margin of the panel on both sides.
    rt::Object& scheme = popup(root, "ColorScheme", {860, 760}, router);
    text(scheme, "Title", "Choose your colour", {0, -270}, {640, 100}, 60, palette::kInk);
    for (size_t c = 0; c < GameObj::COLORS.size(); ++c) {
        const std::string& name = GameObj::COLORS[c];
        // Four swatches stand at -270, -90, 90 and 270, and the outer ring ends at 356 within the
        // panel's 430. A fifth colour would land at 450, outside it. The object's name keeps the
        // colour's own spelling; the picture's is lower case.
        rt::Button& b = button(scheme, "Color" + name, "ui/swatch_" + lower(name), {float(-270 + int(c) * 180), -60}, {140, 140});
        // The tick is a child of the ring, so switching this one object shows or hides both.
        rt::Image& mark = image(b.object(), "Chosen", "ui/swatch_ring", {0, 0}, {172, 172});
        image(mark.object(), "Tick", "ui/tick", {60, -60}, {60, 60});
        mark.object().setActive(false);
        on(b, router, &BC::OnColorClicked);
    }
    // Picking a swatch and accepting it are separate operations.
    on(button(scheme, "OkButton", "ui/button_green", {0, 200}, {400, 140}, "OK"), router, &BC::OnColorOkButtonClicked);
    gs.colorScheme = &scheme;

    // Comes last so that the statistics and their reset question open above everything else on
    // this screen.
    statisticsPanel(root, router);
}

// Builds the tutorial upwards from the banner: the button row is placed first, and the dots are
// measured from it.
void buildInfo(rt::Runtime& runtime, rt::Object& root) {
    background(root);
    buildSounds(root);
    ButtonController& router = buildRouter(root);
    auto& info = root.createChild("InfoController").add<InfoController>();
    info.selectedDot = {"ui/dot_on"};
    info.unSelectedDot = {"ui/dot_off"};

    // The page, its dots and the row of buttons stand above the banner's strip.
    const float row = Services::AdsServices::Ads::BannerAds::Area().y - 100;
    rt::Object& pages = node(root, "Pages", kCentre + rt::Vec2{0, -40});
    // Lives only until this function returns, and lessons::ofPage gives pointers into it, so the
    // pages must not keep such pointers. Lessons that were left out are logged as warnings and the
    // tutorial is built without them.
    const lessons::Lessons positions = lessons::load(runtime.platform().readOnlyFolder() / "data" / "lessons.json");
    for (const std::string& problem : positions.problems) runtime.log().warning(problem);
    buildTutorialPages(pages, positions);
    info.Pages = &pages;

    // Dots 40 high end at row - 80, ten units above the top of the OK button.
    rt::Object& dots = node(root, "PaginationDots", {540, row - 100});
    for (int d = 1; d <= InfoController::kPages; ++d)
        image(dots, "dot" + std::to_string(d), "ui/dot_off", {float((2 * d - 1 - InfoController::kPages) * 45), 0}, {40, 40});
    info.PaginationDots = &dots;

    info.prevBtn = &on(button(root, "PrevButton", "ui/back", {150, row}, {130, 130}), router, &BC::OnNextPrevButtonClicked).object();
    rt::Button& next = button(root, "NextButton", "ui/back", {930, row}, {130, 130});
    // The back arrow turned half round serves as the next arrow, so no second picture is needed.
    next.object().rotation.z = 180;
    info.nextBtn = &on(next, router, &BC::OnNextPrevButtonClicked).object();
    rt::Button& ok = button(root, "OkButton", "ui/button_green", {540, row}, {440, 140});
    // The label is made by hand under the name "Text"; one made by button() would be called
    // "Label".
    text(ok.object(), "Text", "OK", {0, -4}, {440, 140}, 58, palette::kPaper);
    info.OkBtn = &on(ok, router, &BC::OnInfoOKClicked).object();
    on(button(root, "SkipButton", "ui/button_blue", {900, 110}, {260, 110}, "Skip", 46), router, &BC::OnSkipClicked);
    on(button(root, "BackButton", "ui/back", {96, 110}, {112, 112}), router, &BC::OnBackButtonClicked);
}

}  // namespace scenes
