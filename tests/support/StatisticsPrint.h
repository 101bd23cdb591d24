/*
 * Spells out statistics values as text through PrintTo overloads, which gtest calls when it
 * reports a failed comparison.
 */
#pragma once
// Statistics records in gtest's messages, which otherwise show their bytes.
#include <ostream>

#include "session/Statistics.h"

// The last field is quoted so that an empty one still shows.
inline void PrintTo(const Statistics::Record& r, std::ostream* os) {
    *os << "{played " << r.played << " won " << r.won << " lost " << r.lost << " left " << r.left << " best " << r.best
        << " placeSum " << r.placeSum << " made " << r.made << " suffered " << r.suffered << " sixes " << r.sixes << " streak "
        << r.streak << " longest " << r.longestStreak << " last '" << r.last << "'}";
}

// Relies on the tally's own toText, so messages follow that format.
inline void PrintTo(const Statistics::Tally& t, std::ostream* os) { *os << "{" << t.toText() << "}"; }
