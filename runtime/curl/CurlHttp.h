#pragma once
// Web requests over libcurl's multi interface, moved along by poll() on the
// main loop: no thread of our own. Certificates are verified, every request
// has a time limit, and an answer is read up to a size limit.
#include <map>
#include <memory>

#include "core/Log.h"
#include "net/Http.h"

namespace rt::curl {

struct CurlOptions {
    long timeoutSeconds = 15;        // the whole request
    long connectTimeoutSeconds = 5;  // reaching the server
    size_t maxAnswerBytes = 1 << 20;
};

class CurlHttp : public Http {
public:
    explicit CurlHttp(Log& log, CurlOptions options = {});
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    std::shared_ptr<HttpRequest> send(HttpMethod method, const std::string& url, std::vector<HttpHeader> headers,
                                      std::string body) override;
    void poll() override;
    bool busy() const override { return !transfers_.empty(); }

    struct Transfer;  // one request in curl's hands

private:
    [[maybe_unused]] Log& log_;  // nothing is reported from here today
    CurlOptions options_;
    void* multi_ = nullptr;
    std::map<void*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace rt::curl
