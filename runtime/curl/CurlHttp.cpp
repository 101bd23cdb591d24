/*
 * Runs web requests through one libcurl multi handle. send() sets up an easy handle, hands it to
 * the multi handle and returns at once with a request that is still open, or already failed if the
 * setup did not work. poll() then moves all transfers along and settles each finished one as
 * complete or failed. A Transfer owns what libcurl points into while it works, so it stays in
 * transfers_, keyed by its easy handle, until its result has been passed on.
 */
#include "curl/CurlHttp.h"

#include <curl/curl.h>

namespace rt::curl {

struct CurlHttp::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string received;
    size_t limit = 0;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
    std::shared_ptr<HttpRequest> request;

    // The easy handle goes first: libcurl does not copy the header list, so the list must outlive
    // the handle that uses it.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

// Collects the body piece by piece. An answer of exactly the limit is kept; one byte more sets
// tooLarge, which lets poll() tell this stop from other write errors.
size_t keep(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttp::Transfer*>(user);
    const size_t n = size * count;
    if (t->received.size() + n > t->limit) {
        t->tooLarge = true;
        return 0;  // stops the transfer
    }
    t->received.append(data, n);
    return n;
}

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~GlobalInit() { curl_global_cleanup(); }
};

}  // namespace

CurlHttp::CurlHttp(Log& log, CurlOptions options) : log_(log), options_(options) {
    // The first client built sets libcurl up for the whole process; later ones share it, and it is
    // torn down at program exit.
    static GlobalInit once;
    multi_ = curl_multi_init();
}

CurlHttp::~CurlHttp() {
    // Each easy handle leaves the multi handle before it is cleaned up, and the multi handle goes
    // last, the order libcurl asks for.
    for (auto& [easy, t] : transfers_) {
        curl_multi_remove_handle(multi_, easy);
        t->request->fail("the game closed before the answer came");
    }
    transfers_.clear();
    curl_multi_cleanup(multi_);
}

std::shared_ptr<HttpRequest> CurlHttp::send(HttpMethod method, const std::string& url, std::vector<HttpHeader> headers,
                                            std::string body) {
    auto request = std::make_shared<HttpRequest>();
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->limit = options_.maxAnswerBytes;
    t->easy = curl_easy_init();
    if (!t->easy || !multi_) {
        request->fail("the web client could not start");
        return request;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Only the web: a setting never makes this read a file or speak another protocol.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: it completes the request with its own 3xx status.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, options_.timeoutSeconds);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    for (const HttpHeader& h : headers) t->headers = curl_slist_append(t->headers, (h.name + ": " + h.value).c_str());
    if (method == HttpMethod::Post) {
        // No "Expect: 100-continue" pause before the body.
        t->headers = curl_slist_append(t->headers, "Expect:");
        // The size is set before the copy, since libcurl would otherwise measure the body as a C
        // string and stop at a zero byte.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        request->fail("the web client could not take the request");
        return request;
    }
    transfers_.emplace(e, std::move(t));
    return request;
}

void CurlHttp::poll() {
    if (transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = transfers_.find(msg->easy_handle);
        if (it == transfers_.end()) continue;
        Transfer& t = *it->second;
        // Read before the handle is removed, because the message does not outlive that call.
        const CURLcode result = msg->data.result;
        curl_multi_remove_handle(multi, msg->easy_handle);
        // This means that an answer arrived, whatever its status: a 404 completes the request too.
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            t.request->complete(int(status), std::move(t.received));
        } else if (t.tooLarge) {
            t.request->fail("the answer is larger than " + std::to_string(t.limit) + " bytes");
        } else {
            t.request->fail(t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(result)));
        }
        transfers_.erase(it);
    }
}

}  // namespace rt::curl
