/*
 * Requests go to the page under an integer id that keys waiting_, and poll() uses that id to match
 * each queued answer to the request object shared with the caller.
 */
#include "WebHttp.h"

#include "Net.h"

namespace rt::web {

WebHttp::~WebHttp() {
    for (auto& [id, request] : waiting_) {
        ludo_web_http_abort(id);
        request->fail("the game closed before the answer came");
    }
}

std::shared_ptr<HttpRequest> WebHttp::send(HttpMethod method, const std::string& url, std::vector<HttpHeader> headers,
                                           std::string body) {
    auto request = std::make_shared<HttpRequest>();
    std::vector<const char*> pairs;
    // Names and values alternate, so two headers give four pointers but a count of 2.
    for (const HttpHeader& h : headers) {
        pairs.push_back(h.name.c_str());
        pairs.push_back(h.value.c_str());
    }
    const int id = ludo_web_http_send(method == HttpMethod::Post, url.c_str(), pairs.data(), int(headers.size()), body.data(),
                                      int(body.size()), options_.timeoutMs, options_.maxAnswerBytes);
    waiting_.emplace(id, request);
    return request;
}

void WebHttp::poll() {
    int info[2];
    // Id 0 ends the queue; info holds the status, then the byte count. The bytes are taken before
    // the lookup, so an answer to an unknown id is dropped whole.
    while (const int id = ludo_web_http_next(info)) {
        std::string bytes(size_t(info[1]), '\0');
        ludo_web_http_take(bytes.data());
        auto it = waiting_.find(id);
        if (it == waiting_.end()) continue;
        if (info[0] > 0) it->second->complete(info[0], std::move(bytes));
        else it->second->fail(std::move(bytes));
        waiting_.erase(it);
    }
}

}  // namespace rt::web
