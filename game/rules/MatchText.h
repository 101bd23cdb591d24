#pragma once
// A match as one line of text, to keep it on disk or send it between
// processes, and back. Reading checks everything: a line that is not a match
// the rules can reach gives nothing.
#include <optional>
#include <string>

#include "rules/MatchState.h"

namespace rules {

// The match in one line of whole numbers (its first the format's number).
std::string toText(const MatchState& state);
// The match of a line made by toText; nothing, with `why` set, for any other line.
std::optional<MatchState> fromText(const std::string& text, std::string* why = nullptr);

}  // namespace rules
