/*
 * Shows one Statistics record at a time, the one picked by mode_ and seats_. Show and SelectTab
 * change that pair, and refresh then repaints tabs, rows, bars, notes and legend from it. open_
 * and promptOpen_ change at once, while the popups may still be animating, and they decide which
 * calls take effect. A confirmed reset clears the records, saves them and repaints.
 */
#include "screens/StatisticsPanel.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/Runtime.h"
#include "match/ContentEdits.h"
#include "scene/Image.h"
#include "screens/ButtonNames.h"
#include "screens/GameSelectionController.h"
#include "session/GameObj.h"

namespace {

using Mode = Statistics::Mode;

// Any place outside 1 to 4 reads as "-", so a record that has no best place yet needs no test by
// the caller.
std::string placeText(int place) {
    static const char* const kPlaces[] = {"-", "1st", "2nd", "3rd", "4th"};
    return place >= 1 && place <= 4 ? kPlaces[place] : kPlaces[0];
}

// Zero or less stands for no average and reads as "-"; 1.67 becomes "1.7".
std::string averageText(double average) {
    if (average <= 0) return "-";
    char s[16];
    std::snprintf(s, sizeof s, "%.1f", average);
    return s;
}

void setText(rt::Object* o, const std::string& value) {
    if (auto* t = o ? o->get<rt::Text>() : nullptr) t->text = value;
}

}  // namespace

void StatisticsPanel::onDestroy() {
    if (_instance == this) _instance = nullptr;
}

// The order here is the order on screen: refresh puts entry k into rows[k]. Ten entries are needed
// against the computer and four with friends, and an entry beyond the last row object is not
// shown.
std::vector<std::pair<std::string, std::string>> StatisticsPanel::figures(Mode mode, const Statistics::Record& r) {
    using std::to_string;
    if (mode == Mode::Local)
        return {{"Matches played", to_string(r.played)},
                {"Left before the end", to_string(r.left)},
                {"Captures", to_string(r.made)},
                {"Sixes rolled", to_string(r.sixes)}};
    return {{"Matches played", to_string(r.played)},
            {"Won", to_string(r.won)},
            {"Lost", to_string(r.lost)},
            {"Left before the end", to_string(r.left)},
            {"Best place", placeText(r.best)},
            {"Average place", averageText(r.averagePlace())},
            {"Captures made", to_string(r.made)},
            {"Captures suffered", to_string(r.suffered)},
            {"Sixes rolled", to_string(r.sixes)},
            {"Longest winning streak", to_string(r.longestStreak)}};
}

void StatisticsPanel::popIn(rt::Object& o) {
    o.setActive(true);
    rt::startPopIn(o);
    runtime().tweens().scale(o, 1.f, 0.4).ease(rt::Ease::OutBack);
}

void StatisticsPanel::popOut(rt::Object& o) {
    rt::Object* target = &o;
    runtime().tweens().scale(o, 0.f, 0.3).ease(rt::Ease::InBack).onComplete([target] {
        // Reopened while it shrank: the pop-in has taken it over.
        if (target->localScale.x <= 0) target->setActive(false);
    });
}

void StatisticsPanel::Show() {
    if (GameSelectionController* gs = GameSelectionController::_instance) gs->closeSoundSettings();
    // The record of the match the session would start next.
    mode_ = GameObj::modeSelected == "LocalMode" ? Mode::Local : Mode::Computer;
    // Against the computer the player's own seat is added, so three computer players make four
    // seats; with friends the count already includes everyone.
    seats_ = mode_ == Mode::Computer ? GameObj::numOfComPlayers + 1 : GameObj::numOfPlayers;
    // The count later selects a record and divides the bar heights, so it is held in range before
    // refresh uses it.
    seats_ = std::clamp(seats_, Statistics::kMinSeats, Statistics::kMaxSeats);
    open_ = true;
    refresh();
    if (panel) popIn(*panel);
}

void StatisticsPanel::Hide() {
    // An open question is answered No first. Otherwise promptOpen_ would stay set, and the next
    // Show would open a panel whose tabs and reset do not respond.
    if (promptOpen_) AnswerReset(false);
    open_ = false;
    if (panel) popOut(*panel);
}

void StatisticsPanel::SelectTab(const std::string& tabName) {
    // While the question is up the tabs are dead, so the record behind it cannot change.
    if (!open_ || promptOpen_) return;
    if (tabName == "ModeComputer") mode_ = Mode::Computer;
    else if (tabName == "ModeLocal") mode_ = Mode::Local;
    else if (tabName.rfind("Seats", 0) == 0) {
        // Drops the five letters of "Seats", so "Seats3" gives 3. When no number in range comes
        // back, the panel stays as it was.
        const std::optional<int> n = ButtonNames::numberIn(tabName.substr(5), Statistics::kMinSeats, Statistics::kMaxSeats);
        if (!n) return;
        seats_ = *n;
    } else {
        return;
    }
    refresh();
}

void StatisticsPanel::AskReset() {
    if (!open_ || promptOpen_ || !prompt) return;
    promptOpen_ = true;
    popIn(*prompt);
}

void StatisticsPanel::AnswerReset(bool yes) {
    if (!promptOpen_) return;
    // Cleared before the work, so a second answer to the same question stops at the check above.
    promptOpen_ = false;
    if (yes) {
        Statistics::clear();
        SaveData::SaveLocalData(runtime().store(), runtime().log());
        refresh();
    }
    if (prompt) popOut(*prompt);
}

rt::Object* StatisticsPanel::frontOverlay() const {
    if (promptOpen_) return prompt;
    if (open_) return panel;
    return nullptr;
}

bool StatisticsPanel::closeFront() {
    // Returns after the question alone, so one press closes the prompt and the panel takes
    // another.
    if (promptOpen_) {
        AnswerReset(false);
        return true;
    }
    if (!open_) return false;
    Hide();
    return true;
}

void StatisticsPanel::refresh() {
    const Statistics::Record& r = Statistics::of(mode_, seats_);
    for (rt::Object* tab : modeTabs) {
        const bool chosen = tab->name() == (mode_ == Mode::Computer ? "ModeComputer" : "ModeLocal");
        if (auto* img = tab->get<rt::Image>()) img->picture = rt::Picture{chosen ? "ui/button_blue" : "ui/field"};
        if (auto* t = tab->child("Label") ? tab->child("Label")->get<rt::Text>() : nullptr) t->style.color = chosen ? chosenInk : ink;
    }
    for (rt::Object* tab : seatTabs) {
        const bool chosen = tab->name() == "Seats" + std::to_string(seats_);
        if (auto* img = tab->get<rt::Image>()) img->picture = rt::Picture{chosen ? "ui/button_blue" : "ui/field"};
        if (auto* t = tab->child("Label") ? tab->child("Label")->get<rt::Text>() : nullptr) t->style.color = chosen ? chosenInk : ink;
    }
    const auto shown = figures(mode_, r);
    for (size_t k = 0; k < rows.size(); ++k) {
        // Rows past the end of the list are hidden, and come back when a mode with more figures is
        // chosen.
        rows[k]->setActive(k < shown.size());
        if (k >= shown.size()) continue;
        setText(rows[k]->child("Label"), shown[k].first);
        setText(rows[k]->child("Value"), shown[k].second);
    }
    // Bars stand on one line; their height is the place (first the tallest,
    // a left match a stub) and their colour the kind of result.
    for (size_t k = 0; k < bars.size(); ++k) {
        rt::Object* bar = bars[k];
        const bool has = k < r.last.size();
        bar->setActive(has);
        if (!has) continue;
        const char c = r.last[k];
        // A result that is neither the left mark nor a digit from 1 to 4 keeps these defaults: a
        // full bar in the finished colour.
        float h = kBarHeight;
        rt::Color colour = finishedColour;
        if (c == Statistics::kLeft) {
            h = kStubHeight;
            colour = leftColour;
        } else if (c >= '1' && c <= '4') {
            const int place = c - '0';
            // Each place below first takes off one seat's share. With four seats first is 170
            // high, second 127.5 and fourth 42.5; with two seats second is 85.
            h = kBarHeight * float(seats_ + 1 - place) / float(seats_);
            colour = place == 1 ? wonColour : lostColour;
        }
        // The position is the bar's centre, so the lower edge is worked out from the old height
        // before that changes. A bar at y 100 and 170 high has its base at 185; as a stub of 20 it
        // moves to y 175. The base therefore survives any number of refreshes.
        const float base = bar->localPosition.y + bar->size.y / 2;
        bar->size.y = h;
        bar->localPosition.y = base - h / 2;
        if (auto* p = bar->get<rt::Panel>()) p->color = colour;
    }
    if (chartNote) chartNote->setActive(r.last.empty());
    if (localNote) localNote->setActive(mode_ == Mode::Local);
    if (legend) {
        const bool computer = mode_ == Mode::Computer;
        // With friends the second entry already says "Left", so the third is filled but hidden.
        const std::pair<const char*, rt::Color> keys[] = {
            {computer ? "Won" : "Played out", computer ? wonColour : finishedColour},
            {computer ? "Lost" : "Left", computer ? lostColour : leftColour},
            {"Left", leftColour},
        };
        for (size_t k = 0; k < 3; ++k) {
            rt::Object* key = legend->child("Key" + std::to_string(k + 1));
            if (!key) continue;
            key->setActive(computer || k < 2);
            setText(key->child("Text"), keys[k].first);
            if (rt::Object* swatch = key->child("Swatch"))
                if (auto* p = swatch->get<rt::Panel>()) p->color = keys[k].second;
        }
    }
}
