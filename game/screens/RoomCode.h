#pragma once
// The room code a player types to join a room.
#include <cstdint>
#include <optional>
#include <string>

namespace RoomCode {

// A 32-bit decimal number, with blanks around it and a leading sign allowed; none for anything else.
std::optional<int32_t> parse(const std::string& text);

}  // namespace RoomCode
