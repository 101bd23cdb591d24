#pragma once
// The selection screen's statistics panel "StatisticsPanel": a mode and a
// seat count chosen by tabs, the figures of that record in rows, a bar chart
// of its last results, and a reset that asks first ("ResetPrompt").
#include <string>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "scene/Component.h"
#include "session/Statistics.h"

namespace rt {
class Object;
}

class StatisticsPanel : public rt::Component {
public:
    static inline StatisticsPanel* _instance = nullptr;
    static constexpr float kBarHeight = 170;  // a first place's bar; a left match's is a stub
    static constexpr float kStubHeight = 20;

    rt::Object* panel = nullptr;   // the popup with its dim
    rt::Object* prompt = nullptr;  // the reset's question, a popup over the panel
    std::vector<rt::Object*> modeTabs;  // "ModeComputer", "ModeLocal"
    std::vector<rt::Object*> seatTabs;  // "Seats2" .. "Seats4"
    std::vector<rt::Object*> rows;      // each with a "Label" and a "Value"
    std::vector<rt::Object*> bars;      // oldest result first, each drawn by a Panel
    rt::Object* chartNote = nullptr;    // says so when the record has no results yet
    rt::Object* localNote = nullptr;    // with friends: whose figures these are
    rt::Object* legend = nullptr;       // what the bars' colours mean: entries "Key1".."Key3", each a "Swatch" and a "Text"
    // The content's colours: a tab's label chosen and not, and a result's bar by its kind.
    rt::Color chosenInk{1, 1, 1, 1}, ink{0, 0, 0, 1};
    rt::Color wonColour, lostColour, leftColour, finishedColour;

    void awake() override { _instance = this; }
    void onDestroy() override;

    // Opens on the record of the session's mode and seat count.
    void Show();
    void Hide();
    // A tab by its name: "ModeComputer", "ModeLocal", or "Seats" + the count.
    void SelectTab(const std::string& tabName);
    void AskReset();
    // The prompt's answer: Yes clears every record of the statistics (and
    // nothing else the settings keep) and saves.
    void AnswerReset(bool yes);

    bool isOpen() const { return open_; }
    bool promptOpen() const { return promptOpen_; }
    Statistics::Mode mode() const { return mode_; }
    int seats() const { return seats_; }
    // The panel that the back key or a tap on a dim closes: the prompt, else the panel; none when closed.
    rt::Object* frontOverlay() const;
    // Closes what frontOverlay names (the prompt as a No would); false when neither is open.
    bool closeFront();

    // The rows of a record as the panel shows them: a label and its value.
    static std::vector<std::pair<std::string, std::string>> figures(Statistics::Mode mode, const Statistics::Record& record);

private:
    void refresh();
    void popIn(rt::Object& o);
    void popOut(rt::Object& o);
    Statistics::Mode mode_ = Statistics::Mode::Computer;
    int seats_ = 2;
    bool open_ = false, promptOpen_ = false;
};
