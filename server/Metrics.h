#pragma once
// The server's own numbers for a Prometheus scrape: counters, gauges (set, or
// read from a callback at scrape time), histograms and events per second over
// a sliding window, rendered as the text exposition format 0.0.4. No clock
// inside: every time is handed in, so a test moves it as it likes.
//
// Registering is the server's own code, never outside input: a bad name, a
// label Prometheus reserves or a name taken by another kind of metric stops a
// debug build at the assert; a release build keeps the metric working but
// leaves it out of the scrape, where it would spoil the whole page.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ludo::server {

class Metrics {
public:
    using Time = std::chrono::steady_clock::time_point;
    // Constant labels of one series, {name, value}; rendered sorted by name.
    using Labels = std::vector<std::pair<std::string, std::string>>;

    // Only goes up (from the process's start, as Prometheus expects).
    class Counter {
    public:
        void add(double by = 1);
        double value() const { return value_; }

    private:
        double value_ = 0;
    };

    class Gauge {
    public:
        void set(double value) { value_ = value; }
        void add(double by) { value_ += by; }
        double value() const { return value_; }

    private:
        double value_ = 0;
    };

    // Observations counted into buckets by their upper bounds (each bound
    // inclusive); the +Inf bucket is always there, whatever the bounds.
    class Histogram {
    public:
        explicit Histogram(std::vector<double> bounds);
        void observe(double value);
        const std::vector<double>& bounds() const { return bounds_; }
        // Observations at or below bounds()[i]; i == bounds().size() is +Inf.
        std::uint64_t cumulative(std::size_t i) const;
        std::uint64_t count() const { return count_; }
        double sum() const { return sum_; }
        // Finite and strictly increasing.
        static bool boundsOk(const std::vector<double>& bounds);

    private:
        std::vector<double> bounds_;
        std::vector<std::uint64_t> perBucket_;  // not cumulative; the last is above every bound
        std::uint64_t count_ = 0;
        double sum_ = 0;
    };

    // Events per second over the last `window`, counted in whole seconds of
    // the steady clock: an event counts from its second until `window`
    // seconds later, and the rate is their number over the window's length.
    class Rate {
    public:
        explicit Rate(std::chrono::seconds window);
        void add(Time now, double events = 1);
        double perSecond(Time now) const;

    private:
        struct Slot {
            std::int64_t second = 0;
            double events = 0;
        };
        static std::int64_t secondOf(Time t);
        std::vector<Slot> slots_;  // a ring, one per second of the window
    };

    // The names Prometheus takes for a metric: [a-zA-Z_:][a-zA-Z0-9_:]*.
    static bool validName(std::string_view name);
    // ... and for a label: [a-zA-Z_][a-zA-Z0-9_]*, none starting with "__".
    static bool validLabelName(std::string_view name);

    // Each returns the series for `name` and `labels`, new or as registered
    // before (the same kind of metric); references stay valid as long as this.
    // A name may have several series, each with labels of its own.
    Counter& counter(const std::string& name, const std::string& help, Labels labels = {});
    Gauge& gauge(const std::string& name, const std::string& help, Labels labels = {});
    // A gauge whose value `read` gives at every render (rooms held, connections open).
    void gauge(const std::string& name, const std::string& help, std::function<double()> read, Labels labels = {});
    // `bounds` strictly increasing and finite (+Inf is added).
    Histogram& histogram(const std::string& name, const std::string& help, std::vector<double> bounds,
                         Labels labels = {});
    // Rendered as a gauge: events per second over the `window` before `now`.
    Rate& rate(const std::string& name, const std::string& help, std::chrono::seconds window = std::chrono::seconds(10),
               Labels labels = {});

    // Every metric as Prometheus reads it (text/plain; version=0.0.4): by
    // name, and each name's series by their labels.
    std::string render(Time now) const;

    // How a double is written in the scrape: 15 significant digits, or up to
    // 17 where fewer would not read back as the same number (0.1 stays 0.1);
    // +Inf, -Inf and NaN as Prometheus spells them.
    static std::string number(double value);

private:
    enum class Kind { Counter, Gauge, Histogram };
    struct Series {
        std::unique_ptr<Counter> counter;
        std::unique_ptr<Gauge> gauge;
        std::function<double()> read;
        std::unique_ptr<Histogram> histogram;
        std::unique_ptr<Rate> rate;
    };
    struct Family {
        Kind kind;
        std::string help;
        std::map<Labels, Series> series;
    };

    // The series for `name` and `labels`, made if new; in `unshown_` if it may not be rendered.
    Series& series(const std::string& name, const std::string& help, Kind kind, Labels labels, bool ok = true);
    bool clashes(const std::string& name, Kind kind) const;

    std::map<std::string, Family> families_;
    // Registered wrongly: working, never rendered.
    std::vector<std::unique_ptr<Series>> unshown_;
};

}  // namespace ludo::server
