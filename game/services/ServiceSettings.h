#pragma once
// Where the online services go. Each setting is read from the environment
// first, then from the settings file. Without either it is this machine, so
// that nothing leaves it unless the player points it elsewhere; or, for a
// game that was itself loaded from a server (a web page), that server, at
// the same paths: on a phone, this machine's loopback address is not ours.
#include <string>

namespace rt {
class Runtime;
}

namespace ServiceSettings {

// The web server's base URL, trailing slash included (LUDO_SERVER_URL, "ServerUrl").
std::string serverUrl(rt::Runtime& rt);
// The address the connectivity probe pings (LUDO_PING_ADDRESS, "PingAddress").
std::string pingAddress(rt::Runtime& rt);
// The store page's web address (LUDO_STORE_URL, "StoreUrl").
std::string storeUrl(rt::Runtime& rt);
// The game server that holds online rooms, ws:// or wss:// with no path
// (LUDO_GAME_SERVER, "GameServer"); a page's own server speaks wss:// when
// the page came over https://.
std::string gameServer(rt::Runtime& rt);

inline constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8080/games/android/fourpawns/";
inline constexpr const char* kDefaultPingAddress = "127.0.0.1";
inline constexpr const char* kDefaultGameServer = "ws://127.0.0.1:8080";
inline constexpr const char* kDefaultStoreUrl = "http://127.0.0.1:8080/store/apps/details";

}  // namespace ServiceSettings
