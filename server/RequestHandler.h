#pragma once
// What the server answers to one whole request, apart from any connection:
// the game's registration and configuration, the page's files, a health check,
// the server's metrics for Prometheus.
#include <boost/beast/http.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "Registrations.h"
#include "StaticFiles.h"

namespace ludo::server {

namespace http = boost::beast::http;

class RequestHandler {
public:
    using Request = http::request<http::string_body>;
    using TextResponse = http::response<http::string_body>;
    // Files go out through file_body, read as they are sent, not held whole.
    using FileResponse = http::response<http::file_body>;
    using Response = std::variant<TextResponse, FileResponse>;

    // The path the game's web requests go under (ServiceSettings' default server URL).
    static constexpr const char* kGamePath = "/games/android/fourpawns/";

    // `version` is what the configuration offers as "cur_ver"; `webDir`, if
    // any, the page's folder; at most `maxRegistrations` ids are kept.
    RequestHandler(std::string version, const std::optional<std::filesystem::path>& webDir, std::size_t maxRegistrations);

    // The answer to `request`, its keep-alive as the request asked.
    Response handle(const Request& request);
    // A short text answer of `status` (also for requests that never parsed).
    static TextResponse text(http::status status, unsigned version, bool keepAlive, std::string body);

    // The ids registered so far.
    const Registrations& registrations() const { return registrations_; }

    // What GET /metrics answers, made afresh for every scrape (Prometheus'
    // text format); without it /metrics is not found.
    void setMetrics(std::function<std::string()> render) { metrics_ = std::move(render); }

private:
    TextResponse registerGamer(const Request& request);
    TextResponse configuration(const Request& request) const;
    TextResponse metrics(const Request& request) const;
    Response file(const Request& request) const;

    std::string version_;
    std::optional<StaticFiles> files_;
    Registrations registrations_;
    std::function<std::string()> metrics_;
};

}  // namespace ludo::server
