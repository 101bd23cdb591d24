/*
 * Reads lesson pictures from JSON and keeps those whose board position, view and picture size pass
 * the checks against the game's rules. load() hands the file's text to parse(), which runs read()
 * on each entry and collects either a Lesson or a line in `problems`, so one bad lesson does not
 * stop the rest. Inside read() a single Check gathers the verdict while later fields are tested
 * against earlier ones: seats before pieces, pieces before captures and rankings. ofPage() then
 * picks a page's lessons out of the result, and parse() uses it too, for the width check.
 */
#include "data/Lessons.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "data/BoardGeometry.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "screens/InfoController.h"

namespace lessons {

namespace {

using nlohmann::json;

// The first reason a lesson is refused. The readers below give a value in
// range (their lowest) for what they refuse, so that reading on stays safe;
// only the first reason is kept.
struct Check {
    // Empty means nothing has been refused so far; read() takes that as its verdict.
    std::string why;
    void refuse(const std::string& reason) {
        if (why.empty()) why = reason;
    }

    int wholeIn(const json& v, int lo, int hi, const std::string& what) {
        // The range is tested on the 64-bit value before narrowing to int, so 4294967297 is
        // refused rather than cut down to 1.
        if (v.is_number_integer() && v.get<long long>() >= lo && v.get<long long>() <= hi) return v.get<int>();
        refuse(what + " is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return lo;
    }

    float numberIn(const json& v, float lo, float hi, const std::string& what) {
        if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= lo && v.get<double>() <= hi) return v.get<float>();
        refuse(what + " is not a number from " + std::to_string(int(lo)) + " to " + std::to_string(int(hi)));
        return lo;
    }

    // The list, when it has lo..hi entries; else an empty one.
    const json& listOf(const json& v, size_t lo, size_t hi, const std::string& what) {
        // Static, because a reference to it is returned and callers loop over it after this call
        // has ended.
        static const json none = json::array();
        if (v.is_array() && v.size() >= lo && v.size() <= hi) return v;
        refuse(what + " is not a list of " + std::to_string(lo) + (lo == hi ? "" : " to " + std::to_string(hi)) + " entries");
        return none;
    }
};

// The square a seat's piece stands on at a score (in the yard: its first yard square).
int squareOf(int seat, int score) { return score == kYard ? rules::yardSquare(seat, 0) : rules::squareAtScore(seat, score); }

// The lesson, or the reason it is refused.
std::optional<Lesson> read(const json& j, const std::set<std::string>& namesSeen, std::string& why) {
    Check check;
    if (!j.is_object()) {
        why = "it is not an object";
        return std::nullopt;
    }
    static const std::set<std::string> known = {"name", "page", "mode", "seats", "pieces", "marked", "die", "movable",
                                                "captured", "finished", "names", "view", "size"};
    // Unknown keys are refused, not ignored: a misspelt optional field such as "moveable" would
    // otherwise just drop its effect from the picture.
    for (const auto& [key, _] : j.items())
        if (!known.count(key)) check.refuse("\"" + key + "\" is no field of a lesson");
    for (const char* key : {"name", "page", "mode", "seats", "marked", "die", "view", "size"})
        if (!j.contains(key)) check.refuse(std::string("it has no \"") + key + "\"");
    // Leaves before any field is read: `j` is const, and operator[] on a const object must not be
    // given a key that is absent.
    if (!check.why.empty()) {
        why = check.why;
        return std::nullopt;
    }

    Lesson l;
    // A name that is not a string leaves l.name empty, which the length test below refuses.
    if (j["name"].is_string()) l.name = j["name"].get<std::string>();
    // The name becomes a file name: plain letters, digits and dashes only.
    if (l.name.empty() || l.name.size() > 40 ||
        !std::all_of(l.name.begin(), l.name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }))
        check.refuse("\"name\" is not 1 to 40 small letters, digits and dashes");
    if (namesSeen.count(l.name)) check.refuse("another lesson has that name");
    l.page = check.wholeIn(j["page"], 1, InfoController::kPages, "\"page\"");
    if (j["mode"] != "computer" && j["mode"] != "local") check.refuse("\"mode\" is neither \"computer\" nor \"local\"");
    l.computer = j["mode"] == "computer";
    l.seats = check.wholeIn(j["seats"], 2, 4, "\"seats\"");
    // l.seats is 2 to 4 here even if the field was refused, so this gets a usable count. Every
    // later seat check goes through playing(), which is why the seats are settled first.
    const std::vector<int> inPlay = GameController::seatsInPlay(l.seats);
    auto playing = [&](int seat) { return std::find(inPlay.begin(), inPlay.end(), seat) != inPlay.end(); };

    if (j.contains("pieces") && !j["pieces"].is_object()) check.refuse("\"pieces\" is not an object of seats");
    if (j.contains("pieces") && j["pieces"].is_object())
        for (const auto& [key, scores] : j["pieces"].items()) {
            // The key must be one character: "3" gives seat 3, while "12", "0" or "x" give 0,
            // which stands for no seat.
            const int seat = key.size() == 1 && key[0] >= '1' && key[0] <= '4' ? key[0] - '0' : 0;
            if (!seat || !playing(seat)) {
                check.refuse("\"pieces\" names seat \"" + key + "\", which is not in play");
                continue;
            }
            const json& list = check.listOf(scores, 4, 4, "seat " + key + "'s pieces");
            // A refused list arrives here empty, so the loop does not run and p stays below 4.
            // Seats that "pieces" does not mention keep the scores a new Lesson starts with.
            for (size_t p = 0; p < list.size(); ++p)
                l.scores[size_t(seat - 1)][p] = check.wholeIn(list[p], kYard, rules::kHomeScore, "seat " + key + "'s piece " + std::to_string(p));
        }
    l.marked = check.wholeIn(j["marked"], 1, 4, "\"marked\"");
    if (!playing(l.marked)) check.refuse("the marked seat is not in play");
    if (l.computer && l.marked != 1) check.refuse("against the computer the marked seat is the player's, seat 1");
    l.die = check.wholeIn(j["die"], 1, 6, "\"die\"");
    if (j.contains("movable"))
        for (const json& p : check.listOf(j["movable"], 0, 4, "\"movable\"")) {
            const int piece = check.wholeIn(p, 0, 3, "a movable piece");
            if (std::count(l.movable.begin(), l.movable.end(), piece)) check.refuse("a movable piece is listed twice");
            l.movable.push_back(piece);
        }
    if (j.contains("captured")) {
        const json& c = j["captured"];
        // The size test makes "seat" and "piece" the only two fields allowed, so an extra key is
        // refused as well.
        if (c.is_object() && c.contains("seat") && c.contains("piece") && c.size() == 2) {
            l.captured = PieceRef{check.wholeIn(c["seat"], 1, 4, "the captured seat"), check.wholeIn(c["piece"], 0, 3, "the captured piece")};
            if (!playing(l.captured->seat) || l.captured->seat == l.marked) check.refuse("the captured piece is not another seat's in play");
        } else {
            check.refuse("\"captured\" is not a seat and a piece");
        }
    }

    // Every seat home, against the computer, would be a match over; with
    // friends, the seats home are exactly those ranked, in their order.
    auto home = [&](int seat) {
        const auto& s = l.scores[size_t(seat - 1)];
        return std::all_of(s.begin(), s.end(), [](int v) { return v == rules::kHomeScore; });
    };
    if (j.contains("finished")) {
        if (l.computer) check.refuse("a match against the computer ranks nobody: it ends with the first seat home");
        for (const json& f : check.listOf(j["finished"], 0, 3, "\"finished\"")) {
            const int seat = check.wholeIn(f, 1, 4, "a finished seat");
            if (!playing(seat) || std::count(l.finished.begin(), l.finished.end(), seat)) check.refuse("a finished seat is not in play, or twice");
            l.finished.push_back(seat);
        }
    }
    // Home and ranked must agree in both directions. Against the computer a ranking has already
    // been refused, so there any seat with all four pieces home is refused.
    for (int seat : inPlay) {
        const bool ranked = std::count(l.finished.begin(), l.finished.end(), seat) > 0;
        if (home(seat) && !ranked) check.refuse("seat " + std::to_string(seat) + " is home but " + (l.computer ? "the match would be over" : "not ranked"));
        if (ranked && !home(seat)) check.refuse("seat " + std::to_string(seat) + " is ranked with pieces still out");
    }
    // With four seats, two may be ranked (2 + 1 < 4) but not three; with two seats, not even one.
    // The empty case is let through whatever the number of seats.
    if (l.finished.size() + 1 >= inPlay.size() && !l.finished.empty()) check.refuse("with one seat left the match would be over");
    if (std::count(l.finished.begin(), l.finished.end(), l.marked)) check.refuse("the marked seat is home: it has no turn");
    if (j.contains("names")) {
        if (l.computer) check.refuse("against the computer the seats' names are the game's own");
        for (const json& n : check.listOf(j["names"], 1, size_t(l.seats), "\"names\"")) {
            if (!n.is_string() || n.get<std::string>().empty()) check.refuse("a name is not a text");
            else l.names.push_back(n.get<std::string>());
        }
    }

    // No two seats share a square the game would not let them share: a track
    // square that is not safe holds one seat's pieces, but for the capture
    // the picture shows as it happens.
    std::map<int, std::set<int>> seatsOn;
    // Sets of seats, not counts of pieces: two pieces of one seat on a square make one entry and
    // pass. Yard and home column scores are left out, so only track squares are compared.
    for (int seat : inPlay)
        for (int score : l.scores[size_t(seat - 1)])
            if (score != kYard && score <= rules::kLastTrackScore) seatsOn[squareOf(seat, score)].insert(seat);
    for (const auto& [square, seats] : seatsOn) {
        if (seats.size() < 2 || rules::isSafe(square)) continue;
        // The exception is narrow: exactly two seats, the marked one and the captured one, and the
        // captured piece itself on this square. A third seat there, or another piece of the
        // captured seat elsewhere beside the marked seat, is still refused.
        const bool theCapture = l.captured && seats.size() == 2 && seats.count(l.marked) && seats.count(l.captured->seat) &&
                                squareOf(l.captured->seat, l.scores[size_t(l.captured->seat - 1)][size_t(l.captured->piece)]) == square;
        if (!theCapture) check.refuse("two seats share square " + std::to_string(square) + ", which is not safe");
    }
    if (l.captured) {
        const int score = l.scores[size_t(l.captured->seat - 1)][size_t(l.captured->piece)];
        // -1 stands for a piece that is in its yard or past the track. It is tested first below,
        // so neither isSafe nor the map is asked about it.
        const int square = score == kYard || score > rules::kLastTrackScore ? -1 : squareOf(l.captured->seat, score);
        if (square < 0 || rules::isSafe(square) || !seatsOn[square].count(l.marked))
            check.refuse("the captured piece stands on no square of the track where the marked seat's piece caught it");
    }

    const json& v = check.listOf(j["view"], 4, 4, "\"view\"");
    const json& s = check.listOf(j["size"], 2, 2, "\"size\"");
    // A refused list is empty, so the entries are indexed only when both lists have their full
    // length.
    if (v.size() == 4 && s.size() == 2) {
        l.view = {check.numberIn(v[0], 0, rt::kReferenceSize.x, "the view's left"), check.numberIn(v[1], 0, rt::kReferenceSize.y, "the view's top"),
                  check.numberIn(v[2], 100, rt::kReferenceSize.x, "the view's width"),
                  check.numberIn(v[3], 100, rt::kReferenceSize.y, "the view's height")};
        // Up to half a unit of overrun is accepted, which leaves room for fractional edges.
        if (l.view.x + l.view.w > rt::kReferenceSize.x + 0.5f || l.view.y + l.view.h > rt::kReferenceSize.y + 0.5f)
            check.refuse("the view reaches past the screen");
        l.size = {float(check.wholeIn(s[0], 100, int(kPictureArea.x), "the picture's width")),
                  float(check.wholeIn(s[1], 100, int(kPictureArea.y), "the picture's height"))};
        // The two width-to-height ratios may differ by 2% of the view's. For a 400 by 300 view
        // (1.333) a picture of 200 by 150 passes, but 200 by 160 (1.25) is refused. Both heights
        // are at least 100 even after a refusal, so neither division is by zero.
        if (std::fabs(l.size.x / l.size.y - l.view.w / l.view.h) > 0.02f * l.view.w / l.view.h)
            check.refuse("the picture's shape is not the view's");
    }
    if (!check.why.empty()) {
        why = check.why;
        return std::nullopt;
    }
    return l;
}

}  // namespace

Lessons parse(const std::string& text) {
    Lessons out;
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("lessons") || !j["lessons"].is_array()) {
        out.problems.push_back("lessons: the file is not an object with a list of \"lessons\"");
        return out;
    }
    // Holds the names of accepted lessons only, so a later lesson may use the name of one that was
    // left out.
    std::set<std::string> names;
    size_t n = 0;
    for (const json& entry : j["lessons"]) {
        // Counts refused entries too, so "number 3" is the third in the file, counted from 1.
        ++n;
        const std::string which = entry.is_object() && entry.contains("name") && entry["name"].is_string()
                                      ? "\"" + entry["name"].get<std::string>() + "\""
                                      : "number " + std::to_string(n);
        std::string why;
        if (std::optional<Lesson> l = read(entry, names, why)) {
            // The name must be copied before the next line moves the lesson away.
            names.insert(l->name);
            out.all.push_back(std::move(*l));
        } else {
            out.problems.push_back("lessons: lesson " + which + " is left out: " + why);
        }
    }
    // The pictures of a page stand side by side in the room the page gives them.
    for (int page = 1; page <= InfoController::kPages; ++page) {
        // The gap is added before each picture but the first: widths 300 and 200 make 500 plus one
        // kGap. A page that is too wide is only reported; its lessons stay in the result.
        float width = 0;
        for (const Lesson* l : ofPage(out, page)) width += (width > 0 ? kGap : 0) + l->size.x;
        if (width > kPictureArea.x)
            out.problems.push_back("lessons: the pictures of page " + std::to_string(page) + " are wider together than the page");
    }
    return out;
}

Lessons load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Lessons out;
        out.problems.push_back("lessons: cannot read " + file.string());
        return out;
    }
    std::stringstream text;
    // An empty file leaves the text empty, which parse() reports as not being an object.
    text << in.rdbuf();
    return parse(text.str());
}

// The pointers lead into lessons.all, so they hold only while that object lives and its list is
// unchanged. The order is the file's, and a page without lessons gives an empty list.
std::vector<const Lesson*> ofPage(const Lessons& lessons, int page) {
    std::vector<const Lesson*> out;
    for (const Lesson& l : lessons.all)
        if (l.page == page) out.push_back(&l);
    return out;
}

}  // namespace lessons
