#pragma once
// Web requests through the browser's fetch. The browser does the waiting;
// its answers are queued on the page and handed to the game in poll(), on
// the main loop, so nothing runs outside a frame and no thread is needed.
// Each request has a time limit, and an answer is read up to a size limit.
// Cookies are never sent, redirects are not followed and nothing is cached,
// as with the desktop's client. A server on another origin than the page's
// must allow the page (CORS), or its requests fail.
#include <map>
#include <memory>

#include "net/Http.h"

namespace rt::web {

struct WebHttpOptions {
    // Fifteen seconds, as the desktop's: a phone's first connection on a slow
    // network (its name looked up, TLS agreed) fits well inside, and the game
    // only logs these answers, so waiting longer would buy nothing.
    int timeoutMs = 15000;
    int maxAnswerBytes = 1 << 20;
};

class WebHttp : public Http {
public:
    explicit WebHttp(WebHttpOptions options = {}) : options_(options) {}
    ~WebHttp() override;
    WebHttp(const WebHttp&) = delete;
    WebHttp& operator=(const WebHttp&) = delete;

    // Hands the request to fetch; a request fetch refuses at once fails in the next poll.
    std::shared_ptr<HttpRequest> send(HttpMethod method, const std::string& url, std::vector<HttpHeader> headers,
                                      std::string body) override;
    // Completes or fails every request whose answer the page has queued.
    void poll() override;
    // True while some request has neither an answer nor a failure.
    bool busy() const override { return !waiting_.empty(); }

private:
    WebHttpOptions options_;
    std::map<int, std::shared_ptr<HttpRequest>> waiting_;  // by the page's id
};

}  // namespace rt::web
