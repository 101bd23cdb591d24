/*
 * Records how a request ends, and gives a default client whose requests have already failed when
 * send returns.
 */
#include "net/Http.h"

namespace rt {

void HttpRequest::complete(int status, std::string body) {
    status_ = status;
    text_ = std::move(body);
    if (status >= 400) error_ = "HTTP " + std::to_string(status);
    done_ = true;
}

void HttpRequest::fail(std::string why) {
    // An empty error() means success, so a failure without a reason gets a text.
    error_ = why.empty() ? "request failed" : std::move(why);
    done_ = true;
}

std::shared_ptr<HttpRequest> Http::send(HttpMethod, const std::string&, std::vector<HttpHeader>, std::string) {
    auto request = std::make_shared<HttpRequest>();
    request->fail("this run does not go online");
    return request;
}

}  // namespace rt
