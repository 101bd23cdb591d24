/*
 * Turns one parsed HTTP request into one response, with no connection in sight. handle() compares
 * the path with the few fixed ones and lets everything else fall through to the page's files; the
 * method is checked on each way. The short answers all start in text(), and the callers then
 * replace single headers or drop the body. The registrations are the one member that a request
 * changes.
 */
#include "RequestHandler.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace ludo::server {

namespace {

const std::string kRegisterPath = std::string(RequestHandler::kGamePath) + "php_scripts/registerGamer.php";
const std::string kConfigurationPath = std::string(RequestHandler::kGamePath) + "json/android_fourpawns.json";

// Cuts the query off, so "/healthz?x=1" gives "/healthz"; without a '?' find() returns npos and
// the whole target stays. The view points into the request and lasts no longer than it.
std::string_view pathOf(const RequestHandler::Request& request) {
    std::string_view target = request.target();
    return target.substr(0, target.find('?'));
}

bool readOnly(const RequestHandler::Request& request) {
    return request.method() == http::verb::get || request.method() == http::verb::head;
}

// HTTP wants a 405 to name the methods that would work, hence `allow`.
RequestHandler::TextResponse notAllowed(const RequestHandler::Request& request, const char* allow) {
    auto res = RequestHandler::text(http::status::method_not_allowed, request.version(), request.keep_alive(),
                                    "method not allowed\n");
    res.set(http::field::allow, allow);
    return res;
}

// A HEAD answer has the length of the GET answer and none of its bytes.
void dropBodyForHead(const RequestHandler::Request& request, RequestHandler::TextResponse& res) {
    // Must come after text() has written Content-Length: clearing the body leaves that header
    // alone, so "ok\n" still announces 3 bytes.
    if (request.method() == http::verb::head) res.body().clear();
}

}  // namespace

RequestHandler::RequestHandler(std::string version, const std::optional<std::filesystem::path>& webDir,
                               std::size_t maxRegistrations)
    : version_(std::move(version)), registrations_(maxRegistrations) {
    // Without a folder files_ stays empty and file() answers 404 to every path.
    if (webDir) files_.emplace(*webDir);
}

RequestHandler::TextResponse RequestHandler::text(http::status status, unsigned version, bool keepAlive, std::string body) {
    TextResponse res{status, version};
    res.set(http::field::server, "ludo-server");
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.keep_alive(keepAlive);
    res.body() = std::move(body);
    // Derives Content-Length from the body, so the body has to be in place first.
    res.prepare_payload();
    return res;
}

RequestHandler::Response RequestHandler::handle(const Request& request) {
    const std::string_view path = pathOf(request);
    if (path == "/healthz") {
        if (!readOnly(request)) return notAllowed(request, "GET, HEAD");
        auto res = text(http::status::ok, request.version(), request.keep_alive(), "ok\n");
        dropBodyForHead(request, res);
        return res;
    }
    // These come before the general method check below because registration takes POST; each of
    // them checks the method itself.
    if (path == kRegisterPath) return registerGamer(request);
    if (path == kConfigurationPath) return configuration(request);
    if (path == "/metrics") return metrics(request);
    if (!readOnly(request)) return notAllowed(request, "GET, HEAD");
    return file(request);
}

RequestHandler::TextResponse RequestHandler::registerGamer(const Request& request) {
    if (request.method() != http::verb::post) return notAllowed(request, "POST");
    auto answer = [&](http::status status, std::string body) {
        return text(status, request.version(), request.keep_alive(), std::move(body));
    };
    // The game sends compact JSON, {"uid":"..."}, as application/json.
    std::string_view type = request[http::field::content_type];
    // Parameters are cut off, so "application/json; charset=utf-8" passes. A missing header reads
    // as empty and gets the 415.
    if (type.substr(0, type.find(';')) != "application/json")
        return answer(http::status::unsupported_media_type, "expected application/json\n");
    // With exceptions off, malformed text gives a discarded value, which is no object and so ends
    // in the 400 below.
    const nlohmann::json body = nlohmann::json::parse(request.body(), nullptr, false);
    if (!body.is_object() || body.size() != 1 || !body.contains("uid") || !body["uid"].is_string())
        return answer(http::status::bad_request, "expected {\"uid\":\"...\"}\n");
    const std::string id = body["uid"].get<std::string>();
    // add() stores whatever it is given, so the form has to be checked before it.
    if (!Registrations::wellFormed(id)) return answer(http::status::bad_request, "not a device id\n");
    // The game only logs this text; a full table is the server's fault, not the game's.
    if (registrations_.add(id) == Registrations::Outcome::Full)
        return answer(http::status::service_unavailable, "registrations full\n");
    // Added, Known and Anonymous all end here: registering twice gets the same answer as the first
    // time.
    return answer(http::status::ok, "registered");
}

RequestHandler::TextResponse RequestHandler::configuration(const Request& request) const {
    if (!readOnly(request)) return notAllowed(request, "GET, HEAD");
    // The title screen offers an update when "cur_ver" is newer than the game's own.
    auto res = text(http::status::ok, request.version(), request.keep_alive(), nlohmann::json{{"cur_ver", version_}}.dump());
    // set() replaces the text/plain that text() put there.
    res.set(http::field::content_type, "application/json");
    res.set(http::field::cache_control, "no-cache");
    dropBodyForHead(request, res);
    return res;
}

RequestHandler::TextResponse RequestHandler::metrics(const Request& request) const {
    // Comes before the method check, so without a renderer a POST gets 404 too; calling an empty
    // std::function would throw.
    if (!metrics_) return text(http::status::not_found, request.version(), request.keep_alive(), "not found\n");
    if (!readOnly(request)) return notAllowed(request, "GET, HEAD");
    auto res = text(http::status::ok, request.version(), request.keep_alive(), metrics_());
    res.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
    // Every scrape is of this moment: no cache between the server and Prometheus may answer for it.
    res.set(http::field::cache_control, "no-store");
    dropBodyForHead(request, res);
    return res;
}

RequestHandler::Response RequestHandler::file(const Request& request) const {
    auto notFound = [&] { return text(http::status::not_found, request.version(), request.keep_alive(), "not found\n"); };
    if (!files_) return notFound();
    const auto path = files_->resolve(request.target());
    if (!path) return notFound();
    boost::beast::error_code ec;
    http::file_body::value_type body;
    // Opened before any status is chosen, so a file that cannot be read becomes a 404 rather than
    // a broken 200.
    body.open(path->c_str(), boost::beast::file_mode::scan, ec);
    if (ec) return notFound();
    // Taken now, as the body is moved into the response below.
    const auto size = body.size();
    auto headers = [&](auto& res) {
        res.set(http::field::server, "ludo-server");
        res.set(http::field::content_type, StaticFiles::contentType(*path));
        if (StaticFiles::revalidate(*path)) res.set(http::field::cache_control, "no-cache");
        res.keep_alive(request.keep_alive());
    };
    // HEAD gets a text response with an empty body that announces the file's size; the file just
    // opened closes on return.
    if (request.method() == http::verb::head) {
        TextResponse res{http::status::ok, request.version()};
        headers(res);
        res.content_length(size);
        return res;
    }
    // An open file can be moved but not copied, so it is built in place: the first tuple is for
    // the body, the second for the header.
    FileResponse res{std::piecewise_construct, std::make_tuple(std::move(body)),
                     std::make_tuple(http::status::ok, request.version())};
    headers(res);
    res.content_length(size);
    return res;
}

}  // namespace ludo::server
