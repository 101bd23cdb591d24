/*
 * Counts the outcomes of matches in one in-memory record per mode and seat count, and moves those
 * records to and from the settings store. A match that ends or is left adds its tally and one
 * result character to its record; nothing reaches the store until save is called. load reads key
 * by key over the current records, then makes the figures of each record agree, reporting every
 * change through the repair callback. The records are shared by the whole process and no lock
 * guards them.
 */
#include "session/Statistics.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "rules/Board.h"
#include "rules/MatchState.h"
#include "store/SettingsStore.h"

namespace {

using Mode = Statistics::Mode;
using Record = Statistics::Record;

// The keys of the statistics, the one place that names them:
// "Stats.<mode>.<seats>.<figure>", and "Stats.<mode>.<seats>.last" for the results.
const std::string kPrefix = "Stats.";
const std::string kLast = "last";

// Ties a key's last part to the field it stores, so that load, save and the zeroing of unplayed
// records all walk the same table. A counter missing from it would be neither read nor written.
struct Figure {
    const char* name;
    int32_t Record::*field;
    bool computerOnly;  // a figure of the player's own seat, which a match with friends does not have
};
const Figure kFigures[] = {
    {"played", &Record::played, false},  {"won", &Record::won, true},
    {"lost", &Record::lost, true},       {"left", &Record::left, false},
    {"best", &Record::best, true},       {"placeSum", &Record::placeSum, true},
    {"made", &Record::made, false},      {"suffered", &Record::suffered, true},
    {"sixes", &Record::sixes, false},    {"streak", &Record::streak, true},
    {"longestStreak", &Record::longestStreak, true},
};

constexpr Mode kModes[] = {Mode::Computer, Mode::Local};

// The records of the run, by mode and then seat count.
std::array<Record, 2 * (Statistics::kMaxSeats - Statistics::kMinSeats + 1)> records;

bool applies(const Figure& f, Mode m) { return m == Mode::Computer || !f.computerOnly; }

// Four seats against the computer and "won" give "Stats.computer.4.won".
std::string keyOf(Mode m, int seats, const std::string& figure) {
    return kPrefix + Statistics::modeName(m) + "." + std::to_string(seats) + "." + figure;
}

// Counters stop at the largest value the store keeps rather than wrap round.
int32_t added(int32_t a, int64_t b) { return int32_t(std::clamp<int64_t>(int64_t(a) + b, 0, INT32_MAX)); }

// Whether c can stand in the list of this mode and seat count. Against the computer with three
// seats that is 'L', '1', '2' or '3'; with friends it is 'L' or 'F'.
bool aResult(char c, Mode m, int seats) {
    if (c == Statistics::kLeft) return true;
    if (m == Mode::Local) return c == Statistics::kFinished;
    return c >= '1' && c < char('1' + seats);
}

std::string listText(const std::string& last) {
    std::string s;
    for (char c : last) {
        if (!s.empty()) s += ',';
        s += c;
    }
    return s;
}

// Appends the newest result and drops the oldest from the front once there are more than
// kLastResults.
void pushResult(Record& r, char c) {
    r.last += c;
    if (r.last.size() > Statistics::kLastResults) r.last.erase(0, r.last.size() - Statistics::kLastResults);
}

// The part shared by finished and left matches: each call counts one match played. The tally's
// rolls are not added, as a record has no field for them.
void addTally(Record& r, Mode m, const Statistics::Tally& t) {
    r.played = added(r.played, 1);
    r.made = added(r.made, t.made);
    r.sixes = added(r.sixes, t.sixes);
    if (m == Mode::Computer) r.suffered = added(r.suffered, t.suffered);
}

// The figures of one record, made to agree with each other as a run of
// matches leaves them; each repair is told against its key.
void makeConsistent(Record& r, Mode m, int seats, const Statistics::Repair& repair) {
    auto key = [&](const std::string& figure) { return keyOf(m, seats, figure); };
    // The message is built before the assignment because it quotes the old value. The new one must
    // already fit in 32 bits, since it is narrowed without a check.
    auto fix = [&](int32_t& field, int64_t to, const std::string& figure, const std::string& why) {
        repair(key(figure), "saved " + key(figure) + " " + std::to_string(field) + " " + why + "; using " + std::to_string(to));
        field = int32_t(to);
    };
    // Summed in 64 bits, as two large hand-edited counters could overflow 32.
    const int64_t ended = int64_t(r.won) + r.lost;
    // Played is raised rather than the others lowered: 2 won, 1 lost and 1 left with 3 played
    // gives 4 played. It comes first because the checks below rely on played.
    if (r.played < ended + r.left)
        fix(r.played, std::min<int64_t>(INT32_MAX, ended + r.left), "played", "is fewer than the matches won, lost and left");
    // After the step above, no match played means none won, lost or left either, so what is zeroed
    // here are the remaining figures.
    if (r.played == 0)
        for (const Figure& f : kFigures)
            if (applies(f, m) && r.*f.field != 0) fix(r.*f.field, 0, f.name, "counts with no match played");
    // The oldest results go first: with 2 played, "1,3,L" becomes "3,L".
    if (r.last.size() > size_t(r.played)) {
        const std::string was = listText(r.last);
        r.last.erase(0, r.last.size() - size_t(r.played));
        repair(key(kLast), "saved " + key(kLast) + " '" + was + "' holds more results than matches played; using '" +
                               listText(r.last) + "'");
    }
    if (m != Mode::Computer) return;
    // A win is first place; a loss is any other, from second to the seat count.
    int64_t lo = ended == 0 ? 0 : r.won > 0 ? 1 : 2, hi = ended == 0 ? 0 : r.won > 0 ? 1 : seats;
    // Any win makes the best place 1; losses alone allow 2 up to the seat count; with no match
    // ended it is 0.
    if (r.best < lo || r.best > hi)
        fix(r.best, std::clamp<int64_t>(r.best, lo, hi), "best", "is not a place the matches won and lost allow");
    // With losses only, no place is better than best, so the sum is at least best times lost. With
    // four seats, 3 losses, best 4 and a sum of 9, 9 is below 12 and best becomes 9 / 3 = 3. This
    // must precede the sum's own check, whose bounds use best.
    if (r.won == 0 && r.lost > 0 && r.placeSum < int64_t(r.best) * r.lost)
        fix(r.best, std::clamp<int64_t>(r.placeSum / r.lost, 2, seats), "best", "is worse than the average place allows");
    if (ended == 0) {
        lo = hi = 0;
    } else if (r.won > 0) {
        // Each win adds 1 and each loss between 2 and the seat count: 2 wins and 3 losses with
        // four seats allow 8 to 14.
        lo = r.won + 2 * int64_t(r.lost);
        hi = r.won + int64_t(seats) * r.lost;
    } else {
        // One loss was at the best place and the others anywhere from there to last: best 2 with 3
        // losses and four seats allows 6 to 10.
        lo = int64_t(r.best) * r.lost;
        hi = r.best + int64_t(seats) * (r.lost - 1);
    }
    if (r.placeSum < lo || r.placeSum > hi)
        fix(r.placeSum, std::clamp<int64_t>(r.placeSum, lo, std::min<int64_t>(hi, INT32_MAX)), "placeSum",
            "is not a sum of the places of the matches won and lost");
    // The longest streak is cut before the current one is held against it: 3 won, longest 5 and
    // current 4 end as 3 and 3.
    if (r.longestStreak > r.won) fix(r.longestStreak, r.won, "longestStreak", "is longer than the matches won");
    if (r.streak > r.longestStreak) fix(r.streak, r.longestStreak, "streak", "is longer than the longest streak");
}

}  // namespace

double Statistics::Record::averagePlace() const {
    // Matches left have no place and do not count here: places 1, 3 and 3 give 7 / 3, about 2.33.
    const int64_t ended = int64_t(won) + lost;
    return ended == 0 ? 0 : double(placeSum) / double(ended);
}

std::string Statistics::Tally::toText() const {
    return std::to_string(rolls) + "," + std::to_string(sixes) + "," + std::to_string(made) + "," + std::to_string(suffered);
}

// Takes exactly four unsigned numbers with single commas and nothing around them, such as
// "12,3,1,0". A sign, a space, an empty field or trailing text gives nullopt, as do more sixes
// than rolls.
std::optional<Statistics::Tally> Statistics::Tally::fromText(const std::string& text) {
    Tally t;
    int32_t* fields[] = {&t.rolls, &t.sixes, &t.made, &t.suffered};
    size_t at = 0;
    for (size_t k = 0; k < 4; ++k) {
        if (k > 0 && (at >= text.size() || text[at++] != ',')) return std::nullopt;
        // At most ten digits are read, so v cannot overflow 64 bits before the range check. An
        // eleventh digit is left standing where a comma or the end must be, and the text is
        // refused.
        int64_t v = 0;
        const size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - from < 10) v = v * 10 + (text[at++] - '0');
        if (at == from || v > INT32_MAX) return std::nullopt;
        *fields[k] = int32_t(v);
    }
    if (at != text.size() || t.sixes > t.rolls) return std::nullopt;
    return t;
}

Statistics::Record& Statistics::of(Mode mode, int seats) {
    const int s = std::clamp(seats, kMinSeats, kMaxSeats);
    // Computer records for 2, 3 and 4 seats lie at 0 to 2 and local ones at 3 to 5: local with 3
    // seats is 1 * 3 + 1 = 4.
    return records[size_t(mode == Mode::Computer ? 0 : 1) * (kMaxSeats - kMinSeats + 1) + size_t(s - kMinSeats)];
}

const char* Statistics::modeName(Mode mode) { return mode == Mode::Computer ? "computer" : "local"; }

void Statistics::recordFinished(Mode mode, int seats, int place, const Tally& tally) {
    Record& r = of(mode, seats);
    addTally(r, mode, tally);
    if (mode == Mode::Local) {
        pushResult(r, kFinished);
        return;
    }
    // Held to the same seat range as the record, so that the character pushed below is one aResult
    // accepts when the list is loaded again.
    place = std::clamp(place, 1, std::clamp(seats, kMinSeats, kMaxSeats));
    if (place == 1) {
        r.won = added(r.won, 1);
        r.streak = added(r.streak, 1);
        r.longestStreak = std::max(r.longestStreak, r.streak);
    } else {
        r.lost = added(r.lost, 1);
        r.streak = 0;
    }
    // Zero means no place yet; a plain minimum would stay at 0 for good.
    r.best = r.best == 0 ? place : std::min(r.best, place);
    r.placeSum = added(r.placeSum, place);
    pushResult(r, char('0' + place));
}

void Statistics::recordLeft(Mode mode, int seats, const Tally& tally) {
    Record& r = of(mode, seats);
    addTally(r, mode, tally);
    r.left = added(r.left, 1);
    r.streak = 0;  // a match left is not won: the run of wins ends with it
    pushResult(r, kLeft);
}

// Gives one more than the number of other seats ahead of the player. If the player's pieces add up
// to 80 and two others to 95 and 80, with a third the winner, the place is 3: the winner and the
// 95 are ahead, the tie is not.
int Statistics::placeOf(const rules::MatchState& state, int playerTurn, int winnerTurn) {
    if (playerTurn == winnerTurn) return 1;
    auto progress = [&](int turn) {
        int sum = 0;
        if (const int seat = rules::seatOfTurn(state.seats, turn); seat > 0)
            for (const rules::PieceState& p : state.seatOf(seat).pieces) sum += p.score;
        return sum;
    };
    const int mine = progress(playerTurn);
    int place = 1;
    for (int t = 0; t < state.seats; ++t) {
        if (t == playerTurn) continue;
        const int seat = rules::seatOfTurn(state.seats, t);
        // Empty and removed seats do not push the player down, however far their pieces had come.
        if (seat == 0 || state.seatOf(seat).removed) continue;
        // The winner counts as ahead whatever its pieces add up to.
        if (t == winnerTurn || progress(t) > mine) ++place;
    }
    return place;
}

// A save after this finds no record played and so deletes the statistics' keys from the store.
void Statistics::clear() { records.fill(Record{}); }

// Does not reset the records first: a figure whose key is absent or of the wrong type keeps its
// current value. Call clear beforehand to see just what the store holds. The store itself is not
// changed; repaired values reach it with the next save.
void Statistics::load(const rt::SettingsStore& store, const Repair& repair) {
    std::set<std::string> known;
    for (Mode m : kModes)
        for (int seats = kMinSeats; seats <= kMaxSeats; ++seats) {
            Record& r = of(m, seats);
            for (const Figure& f : kFigures) {
                if (!applies(f, m)) continue;
                const std::string key = keyOf(m, seats, f.name);
                // Noted before the value is looked at, so that a key with a bad value is not
                // reported again below as unknown.
                known.insert(key);
                if (!store.hasKey(key)) continue;
                if (!store.isInt(key)) {
                    repair(key, "saved " + key + " holds a text where a number belongs; keeping the current number");
                    continue;
                }
                const int32_t v = store.getInt(key);
                if (v < 0) repair(key, "saved " + key + " " + std::to_string(v) + " is out of range; using 0");
                r.*f.field = std::max(v, 0);
            }
            const std::string key = keyOf(m, seats, kLast);
            known.insert(key);
            if (store.hasKey(key) && !store.isString(key)) {
                repair(key, "saved " + key + " holds a number where a text belongs; keeping the current results");
            } else if (store.hasKey(key)) {
                // Results one character each, comma-separated; whatever does not read as one is left out.
                const std::string text = store.getString(key);
                std::string kept;
                bool bad = false;
                // Runs up to and including the text's end so that a trailing comma yields an empty
                // entry, which counts as bad: "1,,3," keeps '1' and '3' and is reported. An empty
                // text is a valid empty list.
                for (size_t at = 0; at <= text.size() && !text.empty();) {
                    const size_t comma = std::min(text.find(',', at), text.size());
                    const std::string entry = text.substr(at, comma - at);
                    if (entry.size() == 1 && aResult(entry[0], m, seats)) kept += entry[0];
                    else bad = true;
                    // Past the last entry comma equals the text's size, so this steps beyond it
                    // and ends the loop.
                    at = comma + 1;
                }
                if (kept.size() > kLastResults) {
                    kept.erase(0, kept.size() - kLastResults);
                    bad = true;
                }
                if (bad)
                    repair(key, "saved " + key + " '" + text + "' is not a list of results; using '" + listText(kept) + "'");
                r.last = kept;
            }
            // Runs once all figures and the list are in, since it weighs them against each other.
            makeConsistent(r, m, seats, repair);
        }
    // Finds keys under the prefix that no mode, count or figure accounts for, such as
    // "Stats.computer.5.won" or "Stats.local.2.won". They are just reported here; save removes
    // them.
    for (const auto& [key, value] : store.values())
        if (key.rfind(kPrefix, 0) == 0 && !known.count(key))
            repair(key, "saved " + key + " is not a statistic the game keeps; it is dropped");
}

void Statistics::save(rt::SettingsStore& store) {
    std::set<std::string> written;
    for (Mode m : kModes)
        for (int seats = kMinSeats; seats <= kMaxSeats; ++seats) {
            const Record& r = of(m, seats);
            // Keys such a record still has in the store are not marked as written, so they are
            // deleted below.
            if (r.played == 0) continue;  // a mode and count never played has no keys
            for (const Figure& f : kFigures) {
                if (!applies(f, m)) continue;
                const std::string key = keyOf(m, seats, f.name);
                store.setInt(key, r.*f.field);
                written.insert(key);
            }
            const std::string key = keyOf(m, seats, kLast);
            store.setString(key, listText(r.last));
            written.insert(key);
        }
    // Collected first and deleted afterwards, so that the store does not change while its values
    // are being walked.
    std::vector<std::string> stale;
    for (const auto& [key, value] : store.values())
        if (key.rfind(kPrefix, 0) == 0 && !written.count(key)) stale.push_back(key);
    for (const std::string& key : stale) store.deleteKey(key);
}
