#include "redis/RedisClient.h"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <arpa/inet.h>
#include <hiredis/async.h>
#include <openssl/evp.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <strings.h>

namespace ludo::server::redis {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

Reply error(std::string text) {
    Reply r;
    r.type = Reply::Type::Error;
    r.text = std::move(text);
    return r;
}

Reply disconnected() { return error("disconnected"); }

// hiredis frees its reply when the callback returns: ours is a copy.
Reply convert(const redisReply& r) {
    Reply out;
    switch (r.type) {
    case REDIS_REPLY_STRING:
        out.type = Reply::Type::String;
        out.text.assign(r.str, r.len);
        break;
    case REDIS_REPLY_STATUS:
        out.type = Reply::Type::Status;
        out.text.assign(r.str, r.len);
        break;
    case REDIS_REPLY_ERROR:
        out.type = Reply::Type::Error;
        out.text.assign(r.str, r.len);
        break;
    case REDIS_REPLY_INTEGER:
        out.type = Reply::Type::Integer;
        out.integer = r.integer;
        break;
    case REDIS_REPLY_ARRAY:
        out.type = Reply::Type::Array;
        out.elements.reserve(r.elements);
        for (size_t i = 0; i < r.elements; ++i) out.elements.push_back(convert(*r.element[i]));
        break;
    default:
        break;  // nil
    }
    return out;
}

// hiredis resolves a name with getaddrinfo, which blocks: only numbers reach it.
bool numericHost(const std::string& host) {
    unsigned char buf[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// Commands that would turn the command connection into something hiredis
// (0.14) or the reply order can no longer follow: subscriptions have their own
// connection, and RESP3 or a reset would change the protocol under it.
bool refused(const std::string& name) {
    static constexpr const char* kRefused[] = {"subscribe",  "psubscribe", "ssubscribe", "unsubscribe", "punsubscribe",
                                               "sunsubscribe", "monitor",  "hello",      "reset"};
    for (const char* r : kRefused)
        if (strcasecmp(name.c_str(), r) == 0) return true;
    return false;
}

// hiredis writes with write(2), which raises SIGPIPE on a connection Redis has
// closed; that would end the whole server. Blocked around the write, and the
// signal taken back when the write failed, unless the program blocks it itself.
class NoSigpipe {
public:
    NoSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        ours_ = !sigismember(&old_, SIGPIPE);
    }
    ~NoSigpipe() {
        if (!ours_) return;
        if (failed) {
            const timespec zero{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;
    bool failed = false;

private:
    sigset_t pipe_, old_;
    bool ours_ = false;
};

}  // namespace

Script::Script(std::string source) : source_(std::move(source)) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(source_.data(), source_.size(), md, &n, EVP_sha1(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    sha1_.reserve(2 * n);
    for (unsigned int i = 0; i < n; ++i) {
        sha1_.push_back(kHex[md[i] >> 4]);
        sha1_.push_back(kHex[md[i] & 15]);
    }
}

struct RedisClient::Impl {
    enum class Kind : uint8_t { Commands, Subscriptions };
    struct Conn;

    // One of the two connections as the client sees it: up or not, and the
    // attempt of the moment.
    struct Link {
        Link(asio::io_context& io, Kind k) : kind(k), retryTimer(io), connectTimer(io) {}
        Kind kind;
        bool active = false;  // connects, and connects again after every loss
        bool up = false;      // connected and authenticated
        std::shared_ptr<Conn> conn;
        asio::steady_timer retryTimer, connectTimer;
    };

    // One attempt: a hiredis context and the descriptor that watches its
    // socket for it. hiredis owns the socket and may free the context inside
    // any of its calls; `ac` is null from then on, and handlers still queued on
    // the io_context find that (or find the whole object gone) and do nothing.
    struct Conn : std::enable_shared_from_this<Conn> {
        explicit Conn(asio::io_context& io) : sd(io), gathering(io) {}
        ~Conn() {
            if (sd.is_open()) sd.release();  // the socket is hiredis's to close
        }
        Conn(const Conn&) = delete;
        Conn& operator=(const Conn&) = delete;
        Impl* impl = nullptr;  // null once the client is going
        Link* link = nullptr;
        redisAsyncContext* ac = nullptr;
        asio::posix::stream_descriptor sd;
        bool reading = false, writing = false;      // what hiredis wants
        bool readWaiting = false, writeWaiting = false;  // what is asked of the io_context
        asio::steady_timer gathering;  // the first command's wait for the others to write with it
        bool gatherWaiting = false;
        bool dropped = false;
        std::set<std::string> scripts;  // SHA-1s this connection has EVAL'd: Redis knows them
    };

    struct Retry {
        std::string source;
        std::vector<std::string> argv;  // the EVALSHA's, sent again as an EVAL
    };
    // A command in order: its reply waits here until every earlier one has gone out.
    struct Slot {
        Done done;
        std::optional<Reply> reply;
        std::unique_ptr<Retry> retry;
    };
    using SlotIt = std::list<Slot>::iterator;
    struct Call {
        SlotIt slot;
    };

    struct Event {
        enum class What : uint8_t { Up, Down, Message } what;
        std::string channel, message;
    };
    using Handler = std::function<void(std::string_view)>;

    Impl(asio::io_context& ctx, Options opts)
        : io(ctx), options(std::move(opts)), cmd(ctx, Kind::Commands), sub(ctx, Kind::Subscriptions) {}

    ~Impl() {
        alive.reset();
        for (Link* link : {&cmd, &sub}) {
            if (!link->conn) continue;
            link->conn->impl = nullptr;
            if (link->conn->ac) redisAsyncFree(link->conn->ac);  // calls back only into what ignores it now
        }
    }

    asio::io_context& io;
    Options options;
    Link cmd, sub;
    std::list<Slot> outbox;
    std::deque<Event> events;
    std::map<std::string, std::vector<std::shared_ptr<const Handler>>> channels;
    std::function<void()> onUp, onDown;
    std::size_t inFlight = 0;
    bool started = false, flushPosted = false;
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // ---- connecting

    void activate(Link& link) {
        if (link.active) return;
        link.active = true;
        connect(link);
    }

    void connect(Link& link) {
        link.conn.reset();  // the last attempt's: hiredis is done with it
        if (!numericHost(options.host)) return retryLater(link);
        redisAsyncContext* ac = redisAsyncConnect(options.host.c_str(), options.port);
        if (!ac) return retryLater(link);
        if (ac->err) {
            redisAsyncFree(ac);
            return retryLater(link);
        }
        auto c = std::make_shared<Conn>(io);
        error_code ec;
        c->sd.assign(ac->c.fd, ec);
        if (ec) {
            redisAsyncFree(ac);
            return retryLater(link);
        }
        redisEnableKeepAlive(&ac->c);  // a Redis gone without a word is found out too
        c->impl = this;
        c->link = &link;
        c->ac = ac;
        link.conn = c;
        ac->data = c.get();
        ac->ev.data = c.get();
        ac->ev.addRead = &Impl::addRead;
        ac->ev.delRead = &Impl::delRead;
        ac->ev.addWrite = &Impl::addWrite;
        ac->ev.delWrite = &Impl::delWrite;
        ac->ev.cleanup = &Impl::cleanup;
        redisAsyncSetDisconnectCallback(ac, &Impl::disconnectedCb);
        redisAsyncSetConnectCallback(ac, &Impl::connectedCb);  // waits to write: that says the connect ended
        link.connectTimer.expires_after(options.connectTimeout);
        link.connectTimer.async_wait([this, a = std::weak_ptr<int>(alive), w = std::weak_ptr<Conn>(c)](error_code e) {
            if (e || a.expired()) return;
            auto conn = w.lock();
            if (conn && !conn->dropped && !conn->link->up) abandon(*conn);
        });
    }

    void retryLater(Link& link) {
        link.retryTimer.expires_after(options.retry);
        link.retryTimer.async_wait([this, a = std::weak_ptr<int>(alive), &link](error_code e) {
            if (e || a.expired()) return;
            connect(link);
        });
    }

    // Ends the attempt from our side (inside one of its callbacks hiredis frees it on return).
    void abandon(Conn& c) {
        if (c.ac) redisAsyncFree(c.ac);
        lost(c);
    }

    // The attempt is over, however it ended; the next one comes after `retry`.
    void lost(Conn& c) {
        if (c.dropped) return;
        c.dropped = true;
        Link& link = *c.link;
        if (link.conn.get() != &c) return;
        link.connectTimer.cancel();
        const bool wasUp = link.up;
        link.up = false;
        if (wasUp && link.kind == Kind::Commands) push(Event{Event::What::Down, {}, {}});
        retryLater(link);
    }

    void handshake(Conn& c) {
        if (options.password.empty()) return becameUp(c);
        const char* argv[] = {"AUTH", options.password.c_str()};
        const size_t lens[] = {4, options.password.size()};
        if (redisAsyncCommandArgv(c.ac, &Impl::authCb, nullptr, 2, argv, lens) != REDIS_OK) abandon(c);
    }

    void becameUp(Conn& c) {
        Link& link = *c.link;
        link.up = true;
        link.connectTimer.cancel();
        if (link.kind == Kind::Commands) {
            push(Event{Event::What::Up, {}, {}});
            return;
        }
        std::vector<const std::string*> names;
        for (const auto& [channel, handlers] : channels) names.push_back(&channel);
        sendSubscribe(c, names);
    }

    void sendSubscribe(Conn& c, const std::vector<const std::string*>& names) {
        if (names.empty()) return;
        std::vector<const char*> argv{"SUBSCRIBE"};
        std::vector<size_t> lens{9};
        for (const std::string* n : names) {
            argv.push_back(n->data());
            lens.push_back(n->size());
        }
        if (redisAsyncCommandArgv(c.ac, &Impl::messageCb, nullptr, int(argv.size()), argv.data(), lens.data()) !=
            REDIS_OK)
            abandon(c);
    }

    // ---- commands

    bool send(Conn& c, SlotIt slot, const std::vector<std::string>& args) {
        if (!c.ac || c.dropped) return false;
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        argv.reserve(args.size());
        lens.reserve(args.size());
        for (const auto& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        auto call = std::make_unique<Call>(Call{slot});
        if (redisAsyncCommandArgv(c.ac, &Impl::replyCb, call.get(), int(argv.size()), argv.data(), lens.data()) !=
            REDIS_OK)
            return false;
        call.release();  // hiredis hands it back to replyCb, with a reply or without
        return true;
    }

    void fail(SlotIt slot, Reply reply) {
        slot->reply = std::move(reply);
        scheduleFlush();
    }

    void command(std::vector<std::string> args, Done done, std::unique_ptr<Retry> retry = {}) {
        const SlotIt slot = outbox.insert(outbox.end(), Slot{std::move(done), std::nullopt, std::move(retry)});
        if (args.empty()) return fail(slot, error("ERR empty command"));
        if (refused(args[0])) return fail(slot, error("ERR " + args[0] + " is not for command()"));
        if (!cmd.up || !cmd.conn || !send(*cmd.conn, slot, args)) return fail(slot, disconnected());
        ++inFlight;
        if (slot->retry) slot->retry->argv = std::move(args);
    }

    void script(const Script& s, std::vector<std::string>& keys, std::vector<std::string>& args, Done done) {
        std::vector<std::string> argv;
        argv.reserve(3 + keys.size() + args.size());
        argv.emplace_back("EVALSHA");
        argv.push_back(s.sha1());
        argv.push_back(std::to_string(keys.size()));
        for (auto& k : keys) argv.push_back(std::move(k));
        for (auto& a : args) argv.push_back(std::move(a));
        // A connection's first run of a script is an EVAL, which leaves it in
        // Redis's cache: after Redis restarts, no NOSCRIPT answer has to be
        // caught up with by an EVAL that would run after the commands sent since.
        if (cmd.up && cmd.conn && cmd.conn->scripts.insert(s.sha1()).second) {
            argv[0] = "EVAL";
            argv[1] = s.source();
            return command(std::move(argv), std::move(done));
        }
        command(std::move(argv), std::move(done), std::make_unique<Retry>(Retry{s.source(), {}}));
    }

    void replied(Conn& c, SlotIt slot, const redisReply* r) {
        if (r && r->type == REDIS_REPLY_ERROR && slot->retry && std::strncmp(r->str, "NOSCRIPT", 8) == 0) {
            // Redis has forgotten the script (SCRIPT FLUSH): sent again whole;
            // the replies after this one wait for it.
            std::unique_ptr<Retry> retry = std::move(slot->retry);
            retry->argv[0] = "EVAL";
            retry->argv[1] = std::move(retry->source);
            if (send(c, slot, retry->argv)) return;
            r = nullptr;  // the connection is going
        }
        --inFlight;
        slot->retry.reset();
        fail(slot, r ? convert(*r) : disconnected());
    }

    // ---- delivery: always from a handler of its own, never inside hiredis or a call of ours

    void push(Event e) {
        events.push_back(std::move(e));
        scheduleFlush();
    }

    void scheduleFlush() {
        if (flushPosted) return;
        flushPosted = true;
        asio::post(io, [this, a = std::weak_ptr<int>(alive)] {
            if (a.expired()) return;
            flushPosted = false;
            flush();
        });
    }

    // Any callback may destroy the client: `a` tells after each.
    void flush() {
        const std::weak_ptr<int> a = alive;
        for (;;) {
            if (!outbox.empty() && outbox.front().reply) {
                Slot s = std::move(outbox.front());
                outbox.pop_front();
                if (s.done) s.done(*s.reply);
            } else if (!events.empty()) {
                Event e = std::move(events.front());
                events.pop_front();
                deliver(e);
            } else {
                return;
            }
            if (a.expired()) return;
        }
    }

    void deliver(const Event& e) {
        if (e.what != Event::What::Message) {
            auto f = e.what == Event::What::Up ? onUp : onDown;  // a copy: it may set another
            if (f) f();
            return;
        }
        const std::weak_ptr<int> a = alive;
        // By index, the list looked up again each time: a handler may subscribe.
        for (size_t i = 0;; ++i) {
            auto it = channels.find(e.channel);
            if (it == channels.end() || i >= it->second.size()) return;
            const std::shared_ptr<const Handler> h = it->second[i];
            (*h)(e.message);
            if (a.expired()) return;
        }
    }

    // ---- hiredis's callbacks

    static Conn& of(const redisAsyncContext* ac) { return *static_cast<Conn*>(ac->data); }

    static void connectedCb(const redisAsyncContext* ac, int status) {
        Conn& c = of(ac);
        if (!c.impl) return;
        if (status != REDIS_OK) return c.impl->lost(c);  // hiredis frees it on return
        c.impl->handshake(c);
    }

    static void disconnectedCb(const redisAsyncContext* ac, int) {
        Conn& c = of(ac);
        if (c.impl) c.impl->lost(c);
    }

    static void authCb(redisAsyncContext* ac, void* reply, void*) {
        Conn& c = of(ac);
        if (!c.impl || !reply || c.dropped) return;  // without a reply: the disconnect says it
        if (static_cast<const redisReply*>(reply)->type == REDIS_REPLY_ERROR) return c.impl->abandon(c);
        c.impl->becameUp(c);
    }

    static void replyCb(redisAsyncContext* ac, void* reply, void* privdata) {
        const std::unique_ptr<Call> call(static_cast<Call*>(privdata));
        Conn& c = of(ac);
        if (c.impl) c.impl->replied(c, call->slot, static_cast<const redisReply*>(reply));
    }

    // Every reply on the subscription connection: confirmations and messages.
    static void messageCb(redisAsyncContext* ac, void* reply, void*) {
        Conn& c = of(ac);
        const auto* r = static_cast<const redisReply*>(reply);
        if (!c.impl || !r || r->type != REDIS_REPLY_ARRAY || r->elements < 3) return;
        const redisReply* kind = r->element[0];
        if (kind->type != REDIS_REPLY_STRING || std::string_view(kind->str, kind->len) != "message") return;
        c.impl->push(Event{Event::What::Message, std::string(r->element[1]->str, r->element[1]->len),
                           std::string(r->element[2]->str, r->element[2]->len)});
    }

    // ---- the adapter: hiredis says what it waits for, the io_context waits

    static void addRead(void* p) {
        auto& c = *static_cast<Conn*>(p);
        c.reading = true;
        waitRead(c);
    }
    static void delRead(void* p) { static_cast<Conn*>(p)->reading = false; }
    static void addWrite(void* p) {
        auto& c = *static_cast<Conn*>(p);
        c.writing = true;
        // Once up, commands gather a moment before they go; connecting and
        // authenticating go at once.
        const auto gather = c.impl ? c.impl->options.gather : std::chrono::microseconds(0);
        if (gather.count() > 0 && c.link && c.link->up) {
            if (c.gatherWaiting || c.writeWaiting) return;
            c.gatherWaiting = true;
            c.gathering.expires_after(gather);
            c.gathering.async_wait([w = c.weak_from_this()](error_code ec) {
                const auto conn = w.lock();
                if (!conn) return;
                conn->gatherWaiting = false;
                if (ec || !conn->ac || !conn->writing) return;
                waitWrite(*conn);
            });
            return;
        }
        waitWrite(c);
    }
    static void delWrite(void* p) { static_cast<Conn*>(p)->writing = false; }
    // Before hiredis closes the socket: the descriptor lets go of it without closing it.
    static void cleanup(void* p) {
        auto& c = *static_cast<Conn*>(p);
        c.reading = c.writing = false;
        c.ac = nullptr;
        c.sd.release();  // the waits end as aborted
    }

    // A wait of each kind at most; one that hiredis no longer wants ends unused.
    static void waitRead(Conn& c) {
        if (c.readWaiting || !c.ac) return;
        c.readWaiting = true;
        c.sd.async_wait(asio::posix::stream_descriptor::wait_read, [w = c.weak_from_this()](error_code ec) {
            const auto conn = w.lock();  // kept while hiredis may free the context under it
            if (!conn) return;
            conn->readWaiting = false;
            if (ec == asio::error::operation_aborted || !conn->ac || !conn->reading) return;
            redisAsyncHandleRead(conn->ac);
            if (conn->ac && conn->reading) waitRead(*conn);
        });
    }

    static void waitWrite(Conn& c) {
        if (c.writeWaiting || !c.ac) return;
        c.writeWaiting = true;
        c.sd.async_wait(asio::posix::stream_descriptor::wait_write, [w = c.weak_from_this()](error_code ec) {
            const auto conn = w.lock();
            if (!conn) return;
            conn->writeWaiting = false;
            if (ec == asio::error::operation_aborted || !conn->ac || !conn->writing) return;
            {
                NoSigpipe guard;
                redisAsyncHandleWrite(conn->ac);
                guard.failed = !conn->ac;
            }
            if (conn->ac && conn->writing) waitWrite(*conn);
        });
    }
};

RedisClient::RedisClient(asio::io_context& io, Options options) : impl_(std::make_unique<Impl>(io, std::move(options))) {}

RedisClient::~RedisClient() = default;

void RedisClient::start() {
    if (impl_->started) return;
    impl_->started = true;
    impl_->activate(impl_->cmd);
    if (!impl_->channels.empty()) impl_->activate(impl_->sub);
}

bool RedisClient::connected() const { return impl_->cmd.up; }

void RedisClient::onUp(std::function<void()> f) { impl_->onUp = std::move(f); }

void RedisClient::onDown(std::function<void()> f) { impl_->onDown = std::move(f); }

void RedisClient::command(std::vector<std::string> args, Done done) { impl_->command(std::move(args), std::move(done)); }

void RedisClient::script(const Script& s, std::vector<std::string> keys, std::vector<std::string> args, Done done) {
    impl_->script(s, keys, args, std::move(done));
}

void RedisClient::subscribe(std::string channel, std::function<void(std::string_view message)> f) {
    auto& handlers = impl_->channels[channel];
    handlers.push_back(std::make_shared<const Impl::Handler>(std::move(f)));
    if (handlers.size() > 1) return;  // Redis sends it once to this connection
    Impl::Link& sub = impl_->sub;
    if (sub.up && sub.conn) {
        impl_->sendSubscribe(*sub.conn, {&impl_->channels.find(channel)->first});
    } else if (impl_->started) {
        impl_->activate(sub);  // and when it is up, every channel
    }
}

std::size_t RedisClient::pending() const { return impl_->inFlight; }

}  // namespace ludo::server::redis
