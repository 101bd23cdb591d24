#pragma once
// Web requests as the game sees them: start one, poll it like any other
// operation, read the answer or the error. The default client answers every
// request with an error, so a build without a network stack still runs.
#include <memory>
#include <string>
#include <vector>

#include "core/Routine.h"

namespace rt {

enum class HttpMethod { Get, Post };

struct HttpHeader {
    std::string name, value;
};

// One request under way; done once it has an answer or an error.
class HttpRequest : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    // The HTTP status of the answer; 0 when none came.
    int status() const { return status_; }
    // The answer's body (also for an error status, where the server sent one).
    const std::string& text() const { return text_; }
    // Why the request failed; empty when it succeeded.
    const std::string& error() const { return error_; }

    // Provider side: an answer arrived (statuses of 400 and above are errors).
    void complete(int status, std::string body);
    // Provider side: no answer will come.
    void fail(std::string why);

private:
    bool done_ = false;
    int status_ = 0;
    std::string text_, error_;
};

class Http {
public:
    virtual ~Http() = default;
    // Starts a request; its answer arrives during later polls.
    virtual std::shared_ptr<HttpRequest> send(HttpMethod method, const std::string& url, std::vector<HttpHeader> headers,
                                              std::string body);
    // Moves requests along; the runtime calls it at the start of every frame.
    virtual void poll() {}
    // True while some request is waiting for its answer.
    virtual bool busy() const { return false; }
};

}  // namespace rt
