#include "Room.h"

#include <algorithm>
#include <cstdint>

#include "online/Overloaded.h"
#include "rules/MatchText.h"

namespace ludo::server {

namespace ev = online::ev;
using online::Why;

namespace {

using online::Overloaded;

int ms(Millis d) { return int(std::min<Millis::rep>(d.count(), INT32_MAX)); }

}  // namespace

Room::Room(const RoomSettings& settings, std::string code, bool isPublic, int seats, online::Colour colour,
           std::function<rules::Seed()> seeds)
    : settings_(settings), code_(std::move(code)), public_(isPublic), seats_(std::clamp(seats, rules::kMinSeats, rules::kMaxSeats)),
      colour_(colour), seeds_(std::move(seeds)) {}

bool Room::open() const {
    if (ended_ || stage_ != online::Stage::Lobby) return false;
    for (int s = 0; s < seats_; ++s)
        if (!seat_[size_t(s)].taken) return true;
    return false;
}

Connection* Room::connectionAt(int seat) const {
    return seat >= 0 && seat < rules::kMaxSeats ? seat_[size_t(seat)].connection : nullptr;
}

template <class Event> void Room::emit(Event e) {
    e.n = ++n_;
    const auto text = std::make_shared<const std::string>(online::toText(online::ServerEvent(std::move(e))));
    for (const Seat& s : seat_)
        if (s.connection) s.connection->deliver(text);
}

void Room::send(Connection& c, const online::ServerEvent& e) const {
    c.deliver(std::make_shared<const std::string>(online::toText(e)));
}

void Room::emitLobby() {
    ev::Lobby e;
    e.seats = seats_;
    e.creator = creator_;
    for (int s = 0; s < seats_; ++s)
        if (seat_[size_t(s)].taken) e.players.push_back({s, seat_[size_t(s)].name, seat_[size_t(s)].ready});
    emit(std::move(e));
}

int Room::sit(std::string_view name, std::string token, Connection& c, Time now) {
    int s = 0;
    while (s < seats_ && seat_[size_t(s)].taken) ++s;
    if (s == seats_) return -1;
    bool anyone = false;
    for (const Seat& other : seat_) anyone = anyone || other.taken;
    if (!anyone) creator_ = s;
    Seat& seat = seat_[size_t(s)];
    seat = Seat{};
    seat.taken = true;
    seat.name = online::cleanName(name);
    if (seat.name.empty()) seat.name = "Player " + std::to_string(s + 1);
    seat.token = std::move(token);
    // The others hear of the newcomer first; its welcome already holds the change.
    emitLobby();
    seat.connection = &c;
    send(c, ev::Welcome{n_, online::kVersion, s, seat.token, code_, public_, view(now)});
    // A room whose every seat is taken starts at once, private or public.
    if (!open()) start(now);
    return s;
}

int Room::seatOfToken(std::string_view token) const {
    if (token.empty()) return -1;
    for (int s = 0; s < rules::kMaxSeats; ++s)
        if (seat_[size_t(s)].taken && seat_[size_t(s)].token == token) return s;
    return -1;
}

void Room::resume(int s, Connection& c, Time now) {
    Seat& seat = seat_[size_t(s)];
    if (seat.control == Control::Away) {
        seat.control = Control::Player;
        seat.missed = 0;
        emit(ev::Back{0, s});
    }
    // A seat the computer has for good stays its: its player watches.
    seat.connection = &c;
    send(c, ev::Welcome{n_, online::kVersion, s, seat.token, code_, public_, view(now)});
}

std::optional<Why> Room::handle(int s, const online::ClientMessage& m, Time now) {
    Seat& seat = seat_[size_t(s)];
    using online::Stage;
    const auto inPlay = [&]() -> std::optional<Why> {
        if (stage_ == Stage::Lobby) return Why::NotStarted;
        if (stage_ == Stage::Over) return Why::NotNow;
        if (s != toMove() || seat.control != Control::Player) return Why::NotYourTurn;
        return std::nullopt;
    };
    const std::optional<Why> why = std::visit(
        Overloaded{
            [&](const online::msg::Ready&) -> std::optional<Why> {
                if (stage_ != Stage::Lobby) return Why::Started;
                if (s == creator_) {
                    int seated = 0;
                    for (const Seat& other : seat_) seated += other.taken;
                    if (seated < 2) return Why::TooFew;
                    start(now);
                    return std::nullopt;
                }
                if (seat.ready) return Why::NotCreator;  // only the creator's starts the match
                seat.ready = true;
                emitLobby();
                return std::nullopt;
            },
            [&](const online::msg::Roll&) -> std::optional<Why> {
                if (auto refused = inPlay()) return refused;
                if (step_ != Step::Roll) return Why::NotNow;
                roll(now, online::By::Player);
                return std::nullopt;
            },
            [&](const online::msg::Move& move) -> std::optional<Why> {
                if (auto refused = inPlay()) return refused;
                if (step_ != Step::Move) return Why::NotNow;
                if (std::find(offered_.piece.begin(), offered_.piece.begin() + offered_.count, move.piece) ==
                    offered_.piece.begin() + offered_.count)
                    return Why::BadPiece;
                this->move(move.piece, online::By::Player, now);
                return std::nullopt;
            },
            [&](const online::msg::Emote& emote) -> std::optional<Why> {
                emit(ev::Emote{0, s, emote.e});
                return std::nullopt;
            },
            [&](const online::msg::Resync&) -> std::optional<Why> {
                if (seat.connection) send(*seat.connection, ev::Snapshot{n_, view(now)});
                return std::nullopt;
            },
            [&](const online::msg::Leave&) -> std::optional<Why> {
                seat.connection = nullptr;
                seat.token.clear();
                if (stage_ == Stage::Lobby) {
                    freeSeat(s);
                } else if (stage_ == Stage::Play && seat.control != Control::Computer) {
                    seat.control = Control::Computer;
                    emit(ev::Away{0, s, online::AwayWhy::Left, true});
                    takeOver(s, now);
                }
                endIfEmpty();
                return std::nullopt;
            },
            // The directory answers the opening messages.
            [&](const auto&) -> std::optional<Why> { return Why::AlreadySeated; },
        },
        m);
    advance(now);
    return why;
}

void Room::dropped(int s, Time now) {
    Seat& seat = seat_[size_t(s)];
    seat.connection = nullptr;
    if (stage_ != online::Stage::Over && seat.control == Control::Player) {
        seat.control = Control::Away;
        seat.awayUntil = now + settings_.away;
        emit(ev::Away{0, s, online::AwayWhy::Gone, false});
        takeOver(s, now);
    }
    endIfEmpty();
    advance(now);
}

void Room::forget(int s) { seat_[size_t(s)].connection = nullptr; }

void Room::freeSeat(int s) {
    seat_[size_t(s)] = Seat{};
    if (s == creator_)
        for (int other = 0; other < seats_; ++other)
            if (seat_[size_t(other)].taken) {
                creator_ = other;
                break;
            }
    emitLobby();
}

void Room::start(Time now) {
    int playing = 0;
    for (int s = 0; s < seats_; ++s)
        if (seat_[size_t(s)].taken) playing = s + 1;
    seed_ = seeds_();
    commit_ = rules::commitmentOf(seed_);
    match_ = rules::newMatch(false, playing, rules::diceFromSeed(seed_));
    history_.clear();
    stage_ = online::Stage::Play;
    // A seat freed in the lobby and not taken again is the computer's from the start.
    std::vector<int> gaps;
    for (int s = 0; s < playing; ++s)
        if (!seat_[size_t(s)].taken) {
            Seat& seat = seat_[size_t(s)];
            seat = Seat{};
            seat.taken = true;
            seat.name = "Computer";
            seat.control = Control::Computer;
            gaps.push_back(s);
        }
    ev::Start e;
    e.seats = playing;
    for (int t = 0; t < playing; ++t) {
        e.order.push_back(rules::seatOfTurn(playing, t));
        e.colours.push_back(online::Colour((int(colour_) + t) % rules::kSeats));
        e.names.push_back(seat_[size_t(t)].name);
    }
    e.rules = rules::kRulesVersion;
    e.commit = commit_;
    emit(std::move(e));
    for (int s : gaps) emit(ev::Away{0, s, online::AwayWhy::Left, true});
    beginTurn(now, settings_.showBase);
}

void Room::beginTurn(Time now, Millis shown) {
    // Seats with every piece home sit out, as prepareTurn would pass over them.
    for (int k = 0; k < match_.seats && rules::sitsOut(match_, match_.turn); ++k) rules::nextSeat(match_);
    const int t = toMove();
    Millis wait = shown;
    if (seat_[size_t(t)].control == Control::Player) {
        step_ = Step::Roll;
        wait += settings_.turn;
    } else {
        step_ = Step::ComputerRoll;
    }
    stepDue_ = now + wait;
    emit(ev::Turn{0, t, ms(wait)});
}

void Room::roll(Time now, online::By by) {
    rules::prepareTurn(match_);
    const int t = toMove();
    const rules::Candidates c = rules::movablePieces(match_, t, match_.value);
    ev::Rolled e{0, t, match_.value, std::vector<int>(c.piece.begin(), c.piece.begin() + c.count), 0};
    const int only = rules::automaticPiece(match_, t, c);
    if (c.count == 0 || only >= 0) {
        emit(std::move(e));
        move(only, by, now);
        return;
    }
    offered_ = c;
    if (by == online::By::Player) {
        step_ = Step::Move;
        stepDue_ = now + settings_.turn;
        e.ms = ms(settings_.turn);
    } else {
        step_ = Step::ComputerMove;
        stepDue_ = now + settings_.computerMove;
    }
    emit(std::move(e));
}

void Room::move(int piece, online::By by, Time now) {
    const int t = toMove();
    const int value = match_.value;
    const rules::Move m = piece >= 0 ? rules::moveOf(match_, piece) : rules::Move{};
    const rules::PieceId id{int8_t(rules::seatOfTurn(match_.seats, t)), int8_t(piece)};
    const int steps = piece >= 0 ? rules::pathOf(match_, id, m, value).count : 0;
    const rules::Outcome o = rules::play(match_, m);
    rules::appendTurn(history_, value, piece);
    offered_ = {};
    if (by == online::By::Player) seat_[size_t(t)].missed = 0;
    ev::Moved e{0, t, piece, o.from, o.to, std::nullopt, o.finished, o.again, by};
    if (o.captured.valid()) e.captured = online::Captured{rules::turnOfSeat(match_.seats, o.captured.seat), o.captured.piece};
    emit(std::move(e));
    if (match_.over) {
        stage_ = online::Stage::Over;
        step_ = Step::Over;
        overAt_ = now;
        emit(ev::Over{0, std::vector<int>(match_.ranking.begin(), match_.ranking.begin() + match_.ranked),
                      rules::seedHex(seed_), history_});
        return;
    }
    beginTurn(now, settings_.showBase + steps * settings_.showStep);
}

void Room::missed(int s) {
    Seat& seat = seat_[size_t(s)];
    if (seat.control != Control::Player || ++seat.missed < settings_.missedLimit) return;
    seat.control = Control::Computer;
    emit(ev::Away{0, s, online::AwayWhy::Idle, true});
}

void Room::takeOver(int s, Time now) {
    if (stage_ != online::Stage::Play || s != toMove()) return;
    if (step_ == Step::Roll) step_ = Step::ComputerRoll;
    else if (step_ == Step::Move) step_ = Step::ComputerMove;
    else return;
    stepDue_ = now;
}

void Room::advance(Time now) {
    // Each round either acts or stops; a match ends, so this does too.
    for (bool acted = true; acted && !ended_;) {
        acted = false;
        for (int s = 0; s < rules::kMaxSeats; ++s) {
            Seat& seat = seat_[size_t(s)];
            if (!seat.taken || seat.control != Control::Away || seat.awayUntil > now) continue;
            acted = true;
            if (stage_ == online::Stage::Lobby) {
                freeSeat(s);
            } else {
                seat.control = Control::Computer;
                if (stage_ == online::Stage::Play) emit(ev::Away{0, s, online::AwayWhy::Gone, true});
            }
        }
        if (step_ != Step::Lobby && step_ != Step::Over && stepDue_ <= now) {
            acted = true;
            switch (step_) {
            case Step::Roll:
                missed(toMove());
                roll(now, online::By::Computer);
                break;
            case Step::Move:
                missed(toMove());
                move(rules::computerChoice(match_), online::By::Computer, now);
                break;
            case Step::ComputerRoll: roll(now, online::By::Computer); break;
            case Step::ComputerMove: move(rules::computerChoice(match_), online::By::Computer, now); break;
            default: break;
            }
        }
        if (step_ == Step::Over && overAt_ + settings_.linger <= now) ended_ = true;
        endIfEmpty();
    }
}

void Room::endIfEmpty() {
    for (const Seat& s : seat_)
        if (s.connection || (s.taken && s.control == Control::Away)) return;
    ended_ = true;
}

void Room::tick(Time now) { advance(now); }

Time Room::due() const {
    if (ended_) return Time::max();
    Time due = Time::max();
    if (step_ == Step::Over) due = overAt_ + settings_.linger;
    else if (step_ != Step::Lobby) due = stepDue_;
    for (const Seat& s : seat_)
        if (s.taken && s.control == Control::Away) due = std::min(due, s.awayUntil);
    return due;
}

online::RoomView Room::view(Time now) const {
    online::RoomView v;
    const bool lobby = stage_ == online::Stage::Lobby;
    v.stage = stage_;
    v.seats = lobby ? seats_ : match_.seats;
    v.creator = creator_;
    for (int s = 0; s < v.seats; ++s) {
        const Seat& seat = seat_[size_t(s)];
        if (!seat.taken) continue;
        v.players.push_back({s, seat.name, seat.ready, seat.connection != nullptr, !lobby && seat.control != Control::Player});
    }
    for (int t = 0; t < v.seats; ++t) {
        v.colours.push_back(online::Colour((int(colour_) + t) % rules::kSeats));
        v.order.push_back(rules::seatOfTurn(v.seats, t));
    }
    if (!lobby) {
        v.commit = commit_;
        // The dice's state would tell every value to come.
        rules::MatchState shown = match_;
        shown.random = rules::DiceRandom();
        v.match = rules::toText(shown);
        v.history = history_;
        v.ranking.assign(match_.ranking.begin(), match_.ranking.begin() + match_.ranked);
    }
    if (step_ == Step::Roll || step_ == Step::Move) {
        v.phase = step_ == Step::Roll ? online::Phase::Roll : online::Phase::Move;
        v.ms = ms(std::max(Millis(0), std::chrono::duration_cast<Millis>(stepDue_ - now)));
    }
    if (step_ == Step::Move) v.pieces.assign(offered_.piece.begin(), offered_.piece.begin() + offered_.count);
    if (stage_ == online::Stage::Over) v.seed = rules::seedHex(seed_);
    return v;
}

}  // namespace ludo::server
