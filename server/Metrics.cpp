/*
 * Keeps metrics by name and then by labels, lets callers update them through the references they
 * got at registration, and writes them out as text in render(). Registration runs through
 * series(), which sorts the labels, checks the names and either finds the series in its family or
 * sets it aside where render() does not look; made() then creates the value inside it. There is no
 * locking, so updates, registration and render() must not run at the same time on different
 * threads.
 */
#include "Metrics.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ludo::server {

namespace {

// Spelled out because isalpha() follows the locale and is undefined for negative chars.
bool nameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool nameRest(char c) { return nameStart(c) || (c >= '0' && c <= '9'); }

// HELP text escapes only the backslash and the newline; label values the quote too.
std::string escaped(std::string_view text, bool quote) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '"' && quote) out += "\\\"";
        else out += c;
    }
    return out;
}

// `le` is a histogram bucket's bound, written after the series' own labels: {code="200",le="0.5"}.
// With neither labels nor bound the result is empty, without braces.
std::string labelText(const Metrics::Labels& labels, const std::string* le = nullptr) {
    if (labels.empty() && !le) return {};
    std::string out = "{";
    for (const auto& [name, value] : labels) {
        if (out.size() > 1) out += ',';
        out += name + "=\"" + escaped(value, true) + '"';
    }
    if (le) {
        if (out.size() > 1) out += ',';
        out += "le=\"" + *le + '"';
    }
    return out + '}';
}

void sample(std::string& out, const std::string& name, const std::string& labels, double value) {
    out += name;
    out += labels;
    out += ' ';
    out += Metrics::number(value);
    out += '\n';
}

}  // namespace

void Metrics::Counter::add(double by) {
    assert(by >= 0 && "a counter only goes up");
    if (by >= 0) value_ += by;  // NaN too is left out: it would stick for the process's life
}

Metrics::Histogram::Histogram(std::vector<double> bounds) : bounds_(std::move(bounds)) {
    // Put right when wrong (Metrics::histogram has asserted), so that observe() always has buckets to count in.
    if (!boundsOk(bounds_)) {
        // Must come before the sort: a NaN has no place in an ordering, and sorting with one is
        // undefined.
        std::erase_if(bounds_, [](double b) { return !std::isfinite(b); });
        std::sort(bounds_.begin(), bounds_.end());
        bounds_.erase(std::unique(bounds_.begin(), bounds_.end()), bounds_.end());
    }
    // One bucket more than there are bounds, for values above the last; with no bounds at all it
    // takes everything.
    perBucket_.assign(bounds_.size() + 1, 0);
}

bool Metrics::Histogram::boundsOk(const std::vector<double>& bounds) {
    // Looks for a neighbouring pair that does not rise, as 2, 2 in {1, 2, 2}. NaN compares false
    // and slips through that, so finiteness is tested separately. An empty list is fine.
    return std::adjacent_find(bounds.begin(), bounds.end(), std::greater_equal<>()) == bounds.end() &&
           std::all_of(bounds.begin(), bounds.end(), [](double b) { return std::isfinite(b); });
}

void Metrics::Histogram::observe(double value) {
    // A plain search, not lower_bound: NaN compares false with every bound and belongs above them all.
    std::size_t i = 0;
    while (i < bounds_.size() && !(value <= bounds_[i])) ++i;
    // With bounds {1, 5}, a value of 5 lands in bucket 1 and 7 in bucket 2, the extra one.
    ++perBucket_[i];
    ++count_;
    sum_ += value;
}

std::uint64_t Metrics::Histogram::cumulative(std::size_t i) const {
    // Buckets holding 2, 3 and 1 give 2, 5 and 6; the last equals count().
    std::uint64_t total = 0;
    for (std::size_t j = 0; j <= i && j < perBucket_.size(); ++j) total += perBucket_[j];
    return total;
}

Metrics::Rate::Rate(std::chrono::seconds window) {
    assert(window.count() >= 1 && "a rate's window is at least a second");
    // At least one slot, since add() and perSecond() divide by the number of slots. The lowest
    // possible second marks a slot as never used.
    slots_.assign(static_cast<std::size_t>(std::max<std::int64_t>(window.count(), 1)),
                  Slot{std::numeric_limits<std::int64_t>::min(), 0});
}

std::int64_t Metrics::Rate::secondOf(Time t) {
    // Rounds down, not towards zero, which would merge the seconds on either side of the clock's
    // epoch into one.
    return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

void Metrics::Rate::add(Time now, double events) {
    const std::int64_t second = secondOf(now);
    const auto n = static_cast<std::int64_t>(slots_.size());
    // % keeps the sign of its left side, so the remainder is lifted into 0..n-1: second -3 with 10
    // slots gives slot 7.
    Slot& slot = slots_[static_cast<std::size_t>(((second % n) + n) % n)];
    // A slot already on a later second means `now` is a whole window behind: nothing it counted is still shown.
    if (slot.second > second) return;
    // The slot still holds an earlier turn of the ring: with 10 slots, second 23 reuses the one
    // from second 13 and must start again at zero.
    if (slot.second < second) slot = Slot{second, 0};
    slot.events += events;
}

double Metrics::Rate::perSecond(Time now) const {
    const std::int64_t second = secondOf(now);
    const auto n = static_cast<std::int64_t>(slots_.size());
    // Old slots are cleared only when add() reuses them, so age is checked here. With 10 slots at
    // second 25, seconds 16 to 25 count, and 30 events among them give 3. The divisor is the full
    // window even when fewer seconds have passed since the start.
    double events = 0;
    for (const Slot& slot : slots_)
        if (slot.second <= second && slot.second > second - n) events += slot.events;
    return events / static_cast<double>(n);
}

bool Metrics::validName(std::string_view name) {
    if (name.empty() || !(nameStart(name[0]) || name[0] == ':')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return nameRest(c) || c == ':'; });
}

bool Metrics::validLabelName(std::string_view name) {
    if (name.empty() || !nameStart(name[0]) || name.substr(0, 2) == "__") return false;
    return std::all_of(name.begin(), name.end(), nameRest);
}

std::string Metrics::number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    // %.17g always reads back exactly, but writes 0.1 as 0.10000000000000001: the shortest that does.
    char text[32];
    for (int precision = 15; precision <= 17; ++precision) {
        // 0.1 reads back at 15 digits, while 0.1 + 0.2 needs all 17 and becomes
        // 0.30000000000000004.
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

bool Metrics::clashes(const std::string& name, Kind kind) const {
    if (const auto it = families_.find(name); it != families_.end() && it->second.kind != kind) return true;
    // A histogram's name stands for three: name_bucket, name_sum and name_count.
    static constexpr const char* suffixes[] = {"_bucket", "_sum", "_count"};
    for (const char* suffix : suffixes) {
        const std::string_view s = suffix;
        // Both directions are checked, so the order of registering does not matter: a histogram
        // "x" is refused when "x_count" exists, and "x_count" when "x" is a histogram.
        if (kind == Kind::Histogram && families_.count(name + suffix)) return true;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            const auto base = families_.find(name.substr(0, name.size() - s.size()));
            if (base != families_.end() && base->second.kind == Kind::Histogram) return true;
        }
    }
    return false;
}

Metrics::Series& Metrics::series(const std::string& name, const std::string& help, Kind kind, Labels labels, bool ok) {
    // Makes the order in which labels are given irrelevant to the lookup, and puts repeated names
    // side by side for the check below.
    std::sort(labels.begin(), labels.end());
    ok = ok && validName(name) && !clashes(name, kind);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string& label = labels[i].first;
        if (!validLabelName(label) || (i > 0 && labels[i - 1].first == label) || (kind == Kind::Histogram && label == "le"))
            ok = false;
    }
    assert(ok && "a metric's name, labels or bounds Prometheus would not read, or a name another kind of metric has");
    if (!ok) {
        // Held by pointer so that the reference stays valid when the vector grows. Each wrong
        // registration gets a series of its own, even when repeated.
        unshown_.push_back(std::make_unique<Series>());
        return *unshown_.back();
    }
    // An existing family keeps its first help text. Map entries do not move, which keeps
    // references to their series valid.
    Family& family = families_.try_emplace(name, Family{kind, help, {}}).first->second;
    return family.series[std::move(labels)];
}

namespace {

// One series is one kind of value: the first registered stays.
template <typename T, typename... Args>
T& made(std::unique_ptr<T>& slot, bool otherKind, Args&&... args) {
    assert((slot || !otherKind) && "this series is already another kind of gauge");
    (void)otherKind;
    // The arguments count only the first time: a histogram or rate asked for again keeps its first
    // bounds or window.
    if (!slot) slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
}

}  // namespace

Metrics::Counter& Metrics::counter(const std::string& name, const std::string& help, Labels labels) {
    return made(series(name, help, Kind::Counter, std::move(labels)).counter, false);
}

Metrics::Gauge& Metrics::gauge(const std::string& name, const std::string& help, Labels labels) {
    Series& s = series(name, help, Kind::Gauge, std::move(labels));
    return made(s.gauge, s.read || s.rate);
}

// `read` runs inside every render(), so whatever it captures must live as long as this can be
// rendered. Registering a callback again replaces the earlier one.
void Metrics::gauge(const std::string& name, const std::string& help, std::function<double()> read, Labels labels) {
    Series& s = series(name, help, Kind::Gauge, std::move(labels));
    assert(!s.gauge && !s.rate && "this series is already another kind of gauge");
    if (!s.gauge && !s.rate) s.read = std::move(read);
}

Metrics::Histogram& Metrics::histogram(const std::string& name, const std::string& help, std::vector<double> bounds,
                                       Labels labels) {
    // Tested before the constructor repairs the bounds, as a repaired histogram would no longer
    // show that it was registered wrongly.
    const bool ok = Histogram::boundsOk(bounds);
    return made(series(name, help, Kind::Histogram, std::move(labels), ok).histogram, false, std::move(bounds));
}

Metrics::Rate& Metrics::rate(const std::string& name, const std::string& help, std::chrono::seconds window, Labels labels) {
    Series& s = series(name, help, Kind::Gauge, std::move(labels));
    return made(s.rate, s.gauge || s.read, window);
}

std::string Metrics::render(Time now) const {
    // Indexed by Kind, so the order must match the enum's.
    static constexpr const char* types[] = {"counter", "gauge", "histogram"};
    std::string out;
    for (const auto& [name, family] : families_) {
        out += "# HELP " + name + ' ' + escaped(family.help, false) + '\n';
        out += "# TYPE " + name + ' ' + types[static_cast<int>(family.kind)] + '\n';
        for (const auto& [labels, s] : family.series) {
            const std::string plain = labelText(labels);
            if (s.counter) sample(out, name, plain, s.counter->value());
            else if (s.read) sample(out, name, plain, s.read());
            else if (s.rate) sample(out, name, plain, s.rate->perSecond(now));
            else if (s.gauge) sample(out, name, plain, s.gauge->value());
            else if (const Histogram* h = s.histogram.get()) {
                // Runs one past the last bound for the +Inf bucket: bounds {1, 5} give three
                // lines.
                for (std::size_t i = 0; i <= h->bounds().size(); ++i) {
                    const std::string le = i < h->bounds().size() ? number(h->bounds()[i]) : "+Inf";
                    sample(out, name + "_bucket", labelText(labels, &le), static_cast<double>(h->cumulative(i)));
                }
                sample(out, name + "_sum", plain, h->sum());
                sample(out, name + "_count", plain, static_cast<double>(h->count()));
            }
        }
    }
    return out;
}

}  // namespace ludo::server
