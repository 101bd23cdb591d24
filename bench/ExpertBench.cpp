// The Expert computer level against the Normal one, on the rules alone:
// seeded matches against the computer with the Expert in one seat and the
// Normal computer in the others, the Expert's share of wins with its 95%
// confidence interval, and the time the Expert takes per choice.
//   ludo_expert_bench [--matches N] [--seed S] [--every-seat] [--weight NAME=VALUE ...]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "rules/Expert.h"
#include "rules/WinShare.h"

namespace {

// The dice of match `n` of a run: a generator state apart for every match (splitmix64).
rules::DiceRandom diceOf(uint64_t seed, uint64_t n) {
    uint64_t x = seed * 0x100000001b3ull + n;
    rules::DiceRandom::State st{};
    for (auto& word : st) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        word = z ^ (z >> 31);
    }
    return rules::DiceRandom(st);
}

struct Run {
    int matches = 0, wins = 0;
    // Every choice of the Expert among two moves or more: the processor time
    // it took on its one core, and the wall clock's (which other programs on
    // a shared machine lengthen).
    std::vector<double> cpuMicros, wallMicros;
};

double cpuMicrosNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Matches of `seats` against the computer with the Expert at turn index `expertTurn`
// (-1: nobody, for the Normal computer's own share there).
Run play(int seats, int expertTurn, int matches, uint64_t seed, const rules::ExpertWeights& w) {
    Run run;
    using Clock = std::chrono::steady_clock;
    for (int m = 0; m < matches; ++m) {
        rules::MatchState s = rules::newMatch(true, seats, diceOf(seed + uint64_t(seats), uint64_t(m)));
        while (!s.over) {
            if (!rules::prepareTurn(s) || s.turns > 100000) {
                std::fprintf(stderr, "match %d stuck\n", m);
                std::exit(1);
            }
            rules::Move move;
            if (s.turn == expertTurn) {
                const bool choice = rules::movablePieces(s, s.turn, s.value).count > 1;
                const auto t0 = Clock::now();
                const double c0 = cpuMicrosNow();
                move = rules::expertMove(s, w);
                if (choice) {
                    run.cpuMicros.push_back(cpuMicrosNow() - c0);
                    run.wallMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                }
            } else {
                move = rules::computerTurnMove(s);
            }
            rules::play(s, move);
        }
        ++run.matches;
        run.wins += s.ranking[0] == expertTurn || (expertTurn < 0 && s.ranking[0] == 0);
    }
    return run;
}

void report(const char* what, const Run& r, double fair) {
    const rules::WinShare w = rules::winShare(r.wins, r.matches);
    std::printf("%-44s %6d matches  wins %5.1f%%  95%% CI [%.1f%%, %.1f%%]  (one seat's fair share %.0f%%)\n", what, r.matches,
                100.0 * r.wins / r.matches, 100 * w.low, 100 * w.high, 100 * fair);
}

void timing(const char* clock, std::vector<double> t) {
    if (t.empty()) return;
    std::sort(t.begin(), t.end());
    auto at = [&](double q) { return t[std::min(t.size() - 1, size_t(q * double(t.size())))]; };
    std::printf("time per choice, %s (%zu choices of two moves or more): median %.1f us, p99 %.1f us, max %.1f us\n", clock,
                t.size(), at(0.5), at(0.99), t.back());
}

bool setWeight(rules::ExpertWeights& w, const std::string& kv) {
    const size_t eq = kv.find('=');
    if (eq == std::string::npos) return false;
    const std::string k = kv.substr(0, eq);
    const double v = std::atof(kv.c_str() + eq + 1);
    if (k == "out") w.out = v;
    else if (k == "step") w.step = v;
    else if (k == "column") w.column = v;
    else if (k == "home") w.home = v;
    else if (k == "safe") w.safe = v;
    else if (k == "risk") w.risk = v;
    else if (k == "others") w.others = v;
    else if (k == "leader") w.leader = v;
    else if (k == "again") w.again = v;
    else if (k == "depth") w.depth = int(v);
    else return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int matches = 10000;
    uint64_t seed = 1;
    bool everySeat = false, baseline = true;
    std::vector<int> seatCounts{4, 2};
    rules::ExpertWeights w;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--matches" && i + 1 < argc) matches = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--every-seat") everySeat = true;
        else if (a == "--no-baseline") baseline = false;
        else if (a == "--seats" && i + 1 < argc) seatCounts = {std::atoi(argv[++i])};
        else if (a == "--weight" && i + 1 < argc && setWeight(w, argv[i + 1])) ++i;
        else {
            std::fprintf(stderr,
                         "usage: ludo_expert_bench [--matches N] [--seed S] [--seats 2|3|4] [--every-seat] [--no-baseline]"
                         " [--weight NAME=VALUE ...]\n");
            return 2;
        }
    }
    std::vector<double> cpu, wall;
    for (int seats : seatCounts) {
        const double fair = 1.0 / seats;
        if (baseline) {
            const std::string what = "Normal at turn 0 of " + std::to_string(seats) + ", all Normal";
            report(what.c_str(), play(seats, -1, matches, seed, w), fair);
        }
        for (int t = 0; t < (everySeat ? seats : 1); ++t) {
            Run r = play(seats, t, matches, seed, w);
            const std::string what = "Expert at turn " + std::to_string(t) + " of " + std::to_string(seats) + " vs " +
                                     std::to_string(seats - 1) + " Normal";
            report(what.c_str(), r, fair);
            cpu.insert(cpu.end(), r.cpuMicros.begin(), r.cpuMicros.end());
            wall.insert(wall.end(), r.wallMicros.begin(), r.wallMicros.end());
            std::fflush(stdout);
        }
    }
    timing("processor time", cpu);
    timing("wall clock", wall);
    return 0;
}
