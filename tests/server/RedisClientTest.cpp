// The Redis client against redis-servers of the test's own on 127.0.0.1
// (RedisProcess), driven on the test's io_context with bounded waits: replies
// of every kind in order, scripts, pub/sub, Redis stopped, killed and started
// again, passwords, a server that never answers, and a client destroyed in the
// middle of its work.
#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RedisProcess.h"
#include "redis/RedisClient.h"

namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using ludo::server::redis::Options;
using ludo::server::redis::RedisClient;
using ludo::server::redis::Reply;
using ludo::server::redis::Script;
using ludo::testing::RedisProcess;
using Clock = std::chrono::steady_clock;
using Args = std::vector<std::string>;

// A reply as one line: "+status", "$string", ":integer", "nil", "-error",
// "[a,b]"; a long string as its length and a hash.
std::string show(const Reply& r) {
    // The first character keeps the kinds apart: the string "1" shows as $1 and the integer 1 as
    // :1, so comparing two lines compares type and value together.
    switch (r.type) {
    case Reply::Type::Nil:
        return "nil";
    case Reply::Type::Integer:
        return ":" + std::to_string(r.integer);
    case Reply::Type::Status:
        return "+" + r.text;
    case Reply::Type::Error:
        return "-" + r.text;
    case Reply::Type::String:
        // Keeps a failing megabyte out of the test's output; 64 bytes are still shown whole, 65
        // are not. std::hash is only promised to be stable within one run, so expected values have
        // to be made by this function too and never written down as literals.
        if (r.text.size() > 64) return "$" + std::to_string(r.text.size()) + "#" + std::to_string(std::hash<std::string>{}(r.text));
        return "$" + r.text;
    case Reply::Type::Array: {
        std::string out = "[";
        for (size_t i = 0; i < r.elements.size(); ++i) {
            if (i) out += ',';
            // Elements go through the same function, so nested arrays come out nested, as in
            // [:1,[$a,nil],+fine,[]].
            out += show(r.elements[i]);
        }
        return out + "]";
    }
    }
    return "?";
}

// Expected strings are wrapped in a Reply and shown by show(), so that long ones are shortened in
// the same way as the replies they are compared with.
std::string showString(const std::string& s) {
    Reply r;
    r.type = Reply::Type::String;
    r.text = s;
    return show(r);
}

// A number from INFO's text ("cmdstat_eval:calls=3,..." or "connected_clients:2"); 0 when absent.
long long info(const RedisProcess& redis, const std::string& section, const std::string& key) {
    // Asked through redis.cli and not through the client under test, so the numbers do not depend
    // on the code being tested.
    const std::string text = redis.cli({"INFO", section});
    const auto at = text.find(key);
    // Redis lists a command in commandstats only once it has been called, so an absent key does
    // mean zero calls.
    if (at == std::string::npos) return 0;
    // stoll stops at the first character that is no digit: for "cmdstat_eval:calls=3,usec=40" and
    // the key "cmdstat_eval:calls=" it reads 3. The key must run right up to the number, and its
    // colon keeps cmdstat_eval apart from cmdstat_evalsha.
    return std::stoll(text.substr(at + key.size()));
}

// A client with its ups and downs counted.
struct Watched {
    // The callbacks hold `this`, so a Watched must stay where it was built; after a move they
    // would count into the old object.
    Watched(asio::io_context& io, Options options) : client(std::make_unique<RedisClient>(io, std::move(options))) {
        client->onUp([this] { ++ups; });
        client->onDown([this] { ++downs; });
    }
    std::unique_ptr<RedisClient> client;
    int ups = 0, downs = 0;
};

// Everything runs on the test's own thread: callbacks come only while runUntil, runFor or a direct
// poll drives `io`. Between those calls the client can notice nothing, and several tests rest on
// that.
class RedisClientTest : public ::testing::Test {
protected:
    Options on(const RedisProcess& redis) {
        Options o;
        o.port = redis.port();
        // Short times, so that a loss and several new attempts fit well inside runUntil's five
        // seconds. Tests that count attempts depend on the 50 ms.
        o.retry = 50ms;
        o.connectTimeout = 500ms;
        return o;
    }

    // The condition is tested before the clock, so one that already holds returns true without
    // running a handler. It may also depend on something outside `io`, such as a redis.cli answer,
    // because it is asked again after every handler or 10 ms.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto end = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= end) return false;
            io.run_one_for(10ms);
        }
        return true;
    }

    // Spends the whole time whatever happens, for checks that something does not happen, where
    // there is no condition to wait for.
    void runFor(std::chrono::milliseconds time) {
        const auto end = Clock::now() + time;
        while (Clock::now() < end) io.run_one_for(end - Clock::now());
    }

    // One command and its reply; "(none)" when none came in time.
    std::string call(RedisClient& client, Args args) {
        std::string got = "(none)";
        bool done = false;
        client.command(std::move(args), [&](const Reply& r) {
            got = show(r);
            done = true;
        });
        // The result needs no check: after a timeout `got` is still "(none)", which matches no
        // expected reply.
        runUntil([&] { return done; });
        return got;
    }

    // The counterpart of call() for scripts, with the same "(none)" when no reply came in time.
    std::string run(RedisClient& client, const Script& s, Args keys, Args args) {
        std::string got = "(none)";
        bool done = false;
        client.script(s, std::move(keys), std::move(args), [&](const Reply& r) {
            got = show(r);
            done = true;
        });
        runUntil([&] { return done; });
        return got;
    }

    // Until Redis counts the channels' subscribers as given ("a\n1\nb\n1").
    bool subscribed(const RedisProcess& redis, const Args& channels, int each = 1) {
        // Redis itself is asked, since pub/sub drops a message that has no subscriber yet: tests
        // must wait for this before they publish.
        Args ask{"PUBSUB", "NUMSUB"};
        std::string want;
        for (const auto& c : channels) {
            ask.push_back(c);
            if (!want.empty()) want += '\n';
            // NUMSUB answers in the order asked, a name and then its count, so the expected text
            // can be built in the same loop as the question.
            want += c + "\n" + std::to_string(each);
        }
        return runUntil([&] { return redis.cli(ask) == want; });
    }

    // As a member of the fixture it outlives the clients, which are locals of the test bodies and
    // hold on to it.
    asio::io_context io;
    // Without the guard, `io` would stop the first time it ran out of work. From then on
    // run_one_for would return at once and run nothing, later commands included.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
};

TEST_F(RedisClientTest, RepliesOfEveryKindComeInTheOrderTheCommandsWent) {
    // A fresh server, so the literal replies below can count on no key being there before.
    RedisProcess redis;
    Watched w(io, on(redis));
    w.client->start();
    ASSERT_TRUE(runUntil([&] { return w.ups == 1; }));
    EXPECT_TRUE(w.client->connected());

    // The length is given because a plain literal would end at the first zero byte. The "\r\n"
    // inside is the protocol's own line end, so a reader that looks for it instead of counting
    // bytes breaks here.
    const std::string binary("a\0b\r\n\0", 6);
    std::string big(1 << 20, '\0');
    // 7 and 251 have no common factor, so the bytes run through all values from 0 to 250 before
    // they repeat. A piece lost or moved between two reads therefore changes the length or the
    // hash.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 % 251);
    struct Case {
        Args args;
        std::string reply;
    };
    // The rows build on each other and must keep their order: INCR makes n 1 and INCRBY -5 then
    // gives -4, and LRANGE shows what RPUSH stored.
    const std::vector<Case> cases{
        {{"SET", "k", "v"}, "+OK"},
        {{"GET", "k"}, "$v"},
        {{"GET", "missing"}, "nil"},
        {{"INCR", "n"}, ":1"},
        {{"INCRBY", "n", "-5"}, ":-4"},
        {{"RPUSH", "l", "a", binary}, ":2"},
        {{"LRANGE", "l", "0", "-1"}, "[$a," + showString(binary) + "]"},
        {{"INCR", "k"}, "-ERR value is not an integer or out of range"},
        {{}, "-ERR empty command"},
        // It would turn this connection into a subscriber's: subscribe() is for that.
        {{"subscribe", "x"}, "-ERR subscribe is not for command()"},
        {{"SET", binary, big}, "+OK"},
        {{"GET", binary}, showString(big)},
        {{"STRLEN", binary}, ":1048576"},
        {{"EVAL", "return {1, {'a', false}, redis.status_reply('fine'), {}}", "0"}, "[:1,[$a,nil],+fine,[]]"},
        {{"PING"}, "+PONG"},
    };
    std::vector<std::pair<size_t, std::string>> got;
    // `i` is captured by value, so each callback reports which command it was given for, not
    // merely that a reply came.
    for (size_t i = 0; i < cases.size(); ++i)
        w.client->command(cases[i].args, [&got, i](const Reply& r) { got.emplace_back(i, show(r)); });
    // `io` has not run since the commands were given, so anything in `got` by now could only have
    // come from a callback made inside command().
    EXPECT_TRUE(got.empty()) << "a reply came inside command()";
    EXPECT_EQ(w.client->pending(), cases.size() - 2) << "the two refused ones are not sent";

    ASSERT_TRUE(runUntil([&] { return got.size() == cases.size(); })) << got.size() << " replies";
    for (size_t i = 0; i < cases.size(); ++i) {
        // This holds for the two refused commands as well: they never reach Redis, yet their
        // errors wait behind the replies of the eight commands before them.
        EXPECT_EQ(got[i].first, i);
        EXPECT_EQ(got[i].second, cases[got[i].first].reply) << "command " << got[i].first;
    }
    EXPECT_EQ(w.client->pending(), 0u);
    // Read by another route, because a mistake made alike in sending and receiving would cancel
    // out in the client's own GET. EXPECT_TRUE with == avoids printing a megabyte on failure.
    EXPECT_TRUE(redis.cli({"GET", binary}) == big) << "the value Redis holds is not the one sent";
    // Error replies, from Redis or from the client itself, must not cost the connection.
    EXPECT_EQ(w.downs, 0);
}

TEST_F(RedisClientTest, ScriptsRunByTheirSha1AndComeBackAfterAFlush) {
    RedisProcess redis;
    Watched w(io, on(redis));
    w.client->start();
    ASSERT_TRUE(runUntil([&] { return w.ups == 1; }));
    // The second argument comes back in the reply, so x, y, z and w tell which run a reply belongs
    // to, while n tells how often the script really ran.
    const Script add("local n = redis.call('INCRBY', KEYS[1], ARGV[1])\nreturn {n, ARGV[2]}");
    // Redis counts EVAL and EVALSHA apart, which shows from outside in which form a script was
    // sent.
    auto eval = [&] { return info(redis, "commandstats", "cmdstat_eval:calls="); };
    auto evalsha = [&] { return info(redis, "commandstats", "cmdstat_evalsha:calls="); };

    // The connection's first run carries the source; Redis keeps it under the same SHA-1.
    EXPECT_EQ(run(*w.client, add, {"c"}, {"2", "x"}), "[:2,$x]");
    // The digest worked out by the client must be the one Redis files the source under, or every
    // later EVALSHA would miss.
    EXPECT_EQ(redis.cli({"SCRIPT", "EXISTS", add.sha1()}), "1");
    EXPECT_EQ(eval(), 1);
    EXPECT_EQ(run(*w.client, add, {"c"}, {"2", "y"}), "[:4,$y]");
    EXPECT_EQ(evalsha(), 1) << "the second run is by SHA-1";
    EXPECT_EQ(eval(), 1);

    // Forgotten: NOSCRIPT is answered by the source, unseen by the caller,
    // whose replies keep their order.
    ASSERT_EQ(redis.cli({"SCRIPT", "FLUSH"}), "OK");
    std::vector<std::string> got;
    w.client->script(add, {"c"}, {"3", "z"}, [&](const Reply& r) { got.push_back("script " + show(r)); });
    // Given before `io` runs, so it is already queued behind the script when NOSCRIPT comes back.
    // Its reply must still not overtake the script's.
    w.client->command({"PING"}, [&](const Reply& r) { got.push_back("ping " + show(r)); });
    ASSERT_TRUE(runUntil([&] { return got.size() == 2; }));
    // 4 + 3 = 7 shows that the script took effect once; a second run would have made it 10.
    EXPECT_EQ(got, (std::vector<std::string>{"script [:7,$z]", "ping +PONG"}));
    EXPECT_EQ(eval(), 2);
    EXPECT_EQ(redis.cli({"SCRIPT", "EXISTS", add.sha1()}), "1");
    EXPECT_EQ(run(*w.client, add, {"c"}, {"1", "w"}), "[:8,$w]");
    EXPECT_EQ(eval(), 2) << "by SHA-1 again after the reload";

    // A script's own error is the caller's, not a reason to send it again.
    const Script broken("return redis.call('INCR', KEYS[1])");
    // The key holds text, so INCR fails inside the script: the script is found and run, and the
    // error is its own.
    ASSERT_EQ(redis.cli({"SET", "s", "text"}), "OK");
    // rfind with position 0 tests only the start of the text, which leaves open whatever Redis
    // adds after the message.
    EXPECT_EQ(run(*w.client, broken, {"s"}, {}).rfind("-ERR value is not an integer", 0), 0u);
    // The first run of a new script carries its source, which brings the count from 2 to 3. The
    // second goes by SHA-1 and must leave it there although it fails too.
    EXPECT_EQ(eval(), 3);
    EXPECT_EQ(run(*w.client, broken, {"s"}, {}).rfind("-ERR value is not an integer", 0), 0u);
    EXPECT_EQ(eval(), 3) << "sent whole again for an error that is not NOSCRIPT";
    EXPECT_EQ(w.client->pending(), 0u);
}

TEST_F(RedisClientTest, EachChannelGetsItsMessagesInOrder) {
    RedisProcess redis;
    Watched w(io, on(redis));
    const std::string binaryChannel("c\0d", 3);
    std::vector<std::string> a, a2, b, c;
    // Before the connection is up: subscribed once it is.
    w.client->subscribe("a", [&](std::string_view m) { a.emplace_back(m); });
    w.client->subscribe("b", [&](std::string_view m) { b.emplace_back(m); });
    w.client->start();
    ASSERT_TRUE(runUntil([&] { return w.ups == 1; }));
    // Subscribed on a live connection, unlike the two above. The second handler for "a" joins the
    // first and does not replace it: both must get every message.
    w.client->subscribe(binaryChannel, [&](std::string_view m) { c.emplace_back(m); });
    w.client->subscribe("a", [&](std::string_view m) { a2.emplace_back(m); });
    ASSERT_TRUE(subscribed(redis, {"a", "b", binaryChannel}));

    // 1000 messages go to each of the three channels. "a" has two handlers, so 4000 deliveries are
    // expected, which is the n + n / 3 waited for below.
    const int n = 3000;
    std::vector<std::string> wantA, wantB, wantC;
    int receivers = 0, published = 0;
    for (int i = 0; i < n; ++i) {
        // Every fifth message ends in a zero byte and "\r\n", so message bodies are tested for
        // binary content as the channel name is.
        const std::string m = std::to_string(i) + (i % 5 ? "" : std::string("\0\r\n", 3));
        const std::string& channel = i % 3 == 0 ? "a" : i % 3 == 1 ? "b" : binaryChannel;
        (i % 3 == 0 ? wantA : i % 3 == 1 ? wantB : wantC).push_back(m);
        // PUBLISH answers with the number of subscribers reached. Their sum is n only if Redis
        // sees one subscription per channel; a second one for "a" would make it 4000.
        w.client->command({"PUBLISH", channel, m}, [&](const Reply& r) {
            ++published;
            receivers += int(r.integer);
        });
    }
    // Both are waited for, since messages and PUBLISH replies come independently. The >= lets
    // surplus messages end the wait, so that they fail the comparisons below and not the timeout.
    ASSERT_TRUE(runUntil([&] { return a.size() + b.size() + c.size() + a2.size() >= size_t(n + n / 3) && published == n; }))
        << a.size() << " " << b.size() << " " << c.size();
    EXPECT_EQ(receivers, n) << "one subscription per channel";
    EXPECT_EQ(a, wantA);
    EXPECT_EQ(a2, wantA);
    EXPECT_EQ(b, wantB);
    EXPECT_EQ(c, wantC);
}

// The same client through a Redis stopped, started, killed and started again.
TEST_F(RedisClientTest, RedisGoneFailsCommandsAndComingBackBringsAllBack) {
    RedisProcess redis;
    Watched w(io, on(redis));
    std::vector<std::string> heard;
    // Subscribed once and never again by the test: after each restart it is the client that has to
    // bring the subscription back.
    w.client->subscribe("news", [&](std::string_view m) { heard.emplace_back(m); });
    w.client->start();
    ASSERT_TRUE(runUntil([&] { return w.ups == 1; }));
    const Script add("return redis.call('INCRBY', KEYS[1], ARGV[1])");

    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "SIGKILL" : "SIGTERM");
        // `up` is 1 in the first pass and 2 in the second. Each pass begins with one loss fewer
        // than connections, and ends with one more of both.
        const int up = w.ups;
        EXPECT_EQ(w.downs, up - 1);
        EXPECT_EQ(call(*w.client, {"SET", "k", "v"}), "+OK");
        EXPECT_EQ(run(*w.client, add, {"n"}, {"5"}), ":5") << "Redis came up empty, and forgot the script";
        // In the second pass this shows that the subscription came back without being asked for.
        ASSERT_TRUE(subscribed(redis, {"news"}));
        // Still holds the message of the pass before, while the wait below is for exactly one.
        heard.clear();
        ASSERT_EQ(redis.cli({"PUBLISH", "news", "up " + std::to_string(up)}), "1");
        ASSERT_TRUE(runUntil([&] { return heard.size() == 1; }));
        EXPECT_EQ(heard[0], "up " + std::to_string(up));

        // In flight as Redis goes: one that blocks there, one behind it; and
        // two sent before the client can know.
        std::vector<std::string> got;
        // The inner lambda copies `name`, which is gone when record() returns, and refers to
        // `got`, which lives until the pass ends.
        auto record = [&](std::string name) { return [&got, name](const Reply& r) { got.push_back(name + " " + show(r)); }; };
        // A timeout of 0 blocks for ever, and Redis serves one connection's commands in order, so
        // the GET behind it stays unanswered too. That makes both reliably in flight when Redis
        // goes.
        w.client->command({"BLPOP", "never", "0"}, record("blpop"));
        w.client->command({"GET", "k"}, record("get"));
        runFor(50ms);
        EXPECT_EQ(w.client->pending(), 2u);
        if (kill)
            redis.kill();
        else
            redis.stop();
        // `io` has not run since Redis went, so the client still thinks it is connected and takes
        // these two. They have to fail after the two older ones, in the order given.
        w.client->command({"SET", "a", "1"}, record("set"));
        w.client->script(add, {"n"}, {"1"}, record("script"));
        ASSERT_TRUE(runUntil([&] { return w.downs == up; }));
        ASSERT_TRUE(runUntil([&] { return got.size() == 4; }));
        EXPECT_EQ(got, (std::vector<std::string>{"blpop -disconnected", "get -disconnected", "set -disconnected",
                                                 "script -disconnected"}));
        EXPECT_FALSE(w.client->connected());
        EXPECT_EQ(w.client->pending(), 0u);

        // Asked while Redis is away: failed at once, but never inside the call.
        got.clear();
        w.client->command({"GET", "k"}, record("get"));
        w.client->script(add, {"n"}, {"1"}, record("script"));
        // The client knows of the loss by now and could answer at once, but a callback inside the
        // call would surprise a caller that is still busy with its own state.
        EXPECT_TRUE(got.empty());
        ASSERT_TRUE(runUntil([&] { return got.size() == 2; }));
        EXPECT_EQ(got, (std::vector<std::string>{"get -disconnected", "script -disconnected"}));
        // Room for about four attempts at 50 ms. A failed attempt is not a loss, so neither
        // counter may move.
        runFor(200ms);  // a few retries
        EXPECT_EQ(w.ups, up);
        EXPECT_EQ(w.downs, up) << "one loss, one onDown";

        redis.start();
        ASSERT_TRUE(runUntil([&] { return w.ups == up + 1; }));
        EXPECT_TRUE(w.client->connected());
        // The key set earlier in the pass is gone, so the restarted Redis is empty. The next pass
        // relies on that when it expects 5 from the counter again.
        EXPECT_EQ(call(*w.client, {"GET", "k"}), "nil");
    }
    // No further pass follows the last restart, so the subscription is checked once more here.
    // heard.back() is used because `heard` still holds the second pass's message.
    ASSERT_TRUE(subscribed(redis, {"news"}));
    ASSERT_EQ(redis.cli({"PUBLISH", "news", "again"}), "1");
    ASSERT_TRUE(runUntil([&] { return !heard.empty() && heard.back() == "again"; }));
    EXPECT_EQ(w.ups, 3);
    EXPECT_EQ(w.downs, 2);
}

TEST_F(RedisClientTest, PasswordIsSentOnBothConnectionsAndAWrongOneNeverComesUp) {
    // The space in the password checks that it travels as a single argument.
    RedisProcess redis("s3cret word");
    {
        SCOPED_TRACE("the right password");
        Options o = on(redis);
        o.password = "s3cret word";
        Watched w(io, o);
        std::vector<std::string> heard;
        w.client->subscribe("p", [&](std::string_view m) { heard.emplace_back(m); });
        w.client->start();
        ASSERT_TRUE(runUntil([&] { return w.ups == 1; }));
        EXPECT_EQ(call(*w.client, {"SET", "k", "v"}), "+OK");
        // The subscribing connection has to send the password as well: Redis refuses SUBSCRIBE
        // without it, and the count would stay 0.
        ASSERT_TRUE(subscribed(redis, {"p"}));
        ASSERT_EQ(redis.cli({"PUBLISH", "p", "hello"}), "1");
        ASSERT_TRUE(runUntil([&] { return heard.size() == 1; }));
        EXPECT_EQ(heard[0], "hello");
    }
    {
        SCOPED_TRACE("a wrong password");
        Options o = on(redis);
        o.password = "guess";
        Watched w(io, o);
        std::vector<std::string> heard;
        w.client->subscribe("p", [&](std::string_view m) { heard.emplace_back(m); });
        // Taken before start(), so that only connections made from here on are counted.
        const long long before = info(redis, "stats", "total_connections_received:");
        w.client->start();
        runFor(800ms);
        EXPECT_EQ(w.ups, 0);
        EXPECT_FALSE(w.client->connected());
        EXPECT_EQ(call(*w.client, {"GET", "k"}), "-disconnected");
        EXPECT_EQ(redis.cli({"PUBSUB", "NUMSUB", "p"}), "p\n0");
        // It keeps trying, every `retry`, and leaves each refused connection.
        EXPECT_GE(info(redis, "stats", "total_connections_received:") - before, 12);
        // Three leaves room for the connection that asks and for attempts just under way; with a
        // dozen refused ones left open the count would be far higher.
        EXPECT_LE(info(redis, "clients", "connected_clients:"), 3) << "refused connections kept open";
    }
}

// A server that takes the connection and never answers AUTH.
TEST_F(RedisClientTest, AServerThatNeverAnswersIsLeftAfterTheConnectTimeout) {
    // Port 0 lets the system choose a free port, which is read back below for the client's
    // options.
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    // Keeps the accepted sockets open. Were they dropped, the client would see its connection
    // closed and try again for that reason, and its timeout would not be tested.
    std::vector<std::unique_ptr<asio::ip::tcp::socket>> accepted;
    std::function<void()> accept = [&] {
        auto s = std::make_unique<asio::ip::tcp::socket>(io);
        // Taken before the move into the handler, because the order in which arguments are
        // evaluated is not fixed. The socket lives on the heap, so the reference stays good when
        // its owner moves.
        auto& socket = *s;
        acceptor.async_accept(socket, [&, s = std::move(s)](boost::system::error_code ec) mutable {
            // An error ends the chain, as no further accept is started.
            if (ec) return;
            accepted.push_back(std::move(s));
            accept();
        });
    };
    accept();
    Options o;
    o.port = acceptor.local_endpoint().port();
    o.password = "x";
    o.connectTimeout = 150ms;
    o.retry = 50ms;
    Watched w(io, o);
    w.client->start();
    // An attempt takes about 150 ms of silence and 50 ms of waiting, so about five fit into the
    // second; three are asked for, to allow for a slow machine.
    runFor(1000ms);
    EXPECT_EQ(w.ups, 0);
    EXPECT_GE(accepted.size(), 3u) << "no new attempt after the timeout";
    ASSERT_FALSE(accepted.empty());
    // The newest is left out, since it may still be inside its own timeout and rightly open.
    for (size_t i = 0; i + 1 < accepted.size(); ++i) {
        char byte;
        boost::system::error_code ec;
        // With blocking reads a connection left open would hang the test. This way it gives
        // would_block, which ends the loop and fails the check for eof.
        accepted[i]->non_blocking(true);
        // What it sent (its AUTH), then the end: the client closed it.
        while (!ec) accepted[i]->read_some(asio::buffer(&byte, 1), ec);
        EXPECT_EQ(ec, asio::error::eof) << "attempt " << i << " left open";
    }
    acceptor.close();
}

TEST_F(RedisClientTest, ADestroyedClientCallsNothing) {
    RedisProcess redis;
    int calls = 0;
    auto count = [&](const Reply&) { ++calls; };
    // Puts the shared counter behind every kind of callback, so any call after the client's end
    // shows in `calls`. Where a case needs the client up first, this is called only afterwards, so
    // that the expected calls are not counted.
    auto watchedBy = [&](RedisClient& c) {
        c.onUp([&] { ++calls; });
        c.onDown([&] { ++calls; });
        c.subscribe("ch", [&](std::string_view) { ++calls; });
    };
    {
        SCOPED_TRACE("while connecting");
        auto client = std::make_unique<RedisClient>(io, on(redis));
        watchedBy(*client);
        client->start();
        client->command({"PING"}, count);  // failed, its reply posted
        // `io` has not run since start(), so the connect and the posted reply are both still
        // outstanding. runFor then lets whatever is left of them run without the client.
        client.reset();
        runFor(200ms);
        EXPECT_EQ(calls, 0);
    }
    {
        SCOPED_TRACE("with commands in flight, a reply waiting and messages on their way");
        Watched w(io, on(redis));
        // A handler that does nothing sets up the subscription the test waits for; the counting
        // one joins it on the same channel later.
        w.client->subscribe("ch", [&](std::string_view) {});
        w.client->start();
        ASSERT_TRUE(runUntil([&] { return w.ups == 1; }));
        ASSERT_TRUE(subscribed(redis, {"ch"}));
        auto client = std::move(w.client);
        watchedBy(*client);
        // Everything behind the BLPOP waits for its reply, which never comes.
        client->command({"BLPOP", "never", "0"}, count);
        for (int i = 0; i < 100; ++i) client->command({"SET", "k", std::string(10000, 'x')}, count);
        // Runs what is ready without waiting, so sending gets under way. The BLPOP and the 100
        // SETs give 101 pending, with about a megabyte of values behind the blocked command.
        io.poll();
        EXPECT_EQ(client->pending(), 101u);
        client->command({}, count);  // failed, its reply posted
        // Published while `io` stands still, so the client cannot have handed on a single one when
        // it is destroyed.
        for (int i = 0; i < 50; ++i) redis.cli({"PUBLISH", "ch", "m"});
        client.reset();
        runFor(200ms);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(redis.cli({"PING"}), "PONG");
    }
    {
        SCOPED_TRACE("while Redis is away, waiting to try again");
        auto client = std::make_unique<RedisClient>(io, on(redis));
        int ups = 0, downs = 0;
        client->onUp([&] { ++ups; });
        client->onDown([&] { ++downs; });
        client->start();
        ASSERT_TRUE(runUntil([&] { return ups == 1; }));
        redis.stop();
        ASSERT_TRUE(runUntil([&] { return downs == 1; }));
        // Only now, as the up and the down before it were expected and went to counters of their
        // own.
        watchedBy(*client);
        client->command({"PING"}, count);
        client.reset();
        // Redis is back for longer than the retry time, so a timer that outlived the client would
        // connect and show itself by a call.
        redis.start();
        runFor(200ms);
        EXPECT_EQ(calls, 0);
    }
    {
        SCOPED_TRACE("by the first of its callbacks");
        auto client = std::make_unique<RedisClient>(io, on(redis));
        int ups = 0;
        client->onUp([&] { ++ups; });
        client->start();
        ASSERT_TRUE(runUntil([&] { return ups == 1; }));
        watchedBy(*client);
        bool first = false;
        // The client goes while it is itself calling this callback, so it must not touch its own
        // members once the callback returns. The ten PINGs behind it must stay unanswered, even if
        // their replies came in the same read.
        client->command({"PING"}, [&](const Reply&) {
            first = true;
            client.reset();
        });
        for (int i = 0; i < 10; ++i) client->command({"PING"}, count);
        ASSERT_TRUE(runUntil([&] { return first; }));
        runFor(200ms);
        EXPECT_EQ(calls, 0);
    }
}

}  // namespace
