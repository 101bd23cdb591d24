#pragma once
// One visitor from several lambdas, for the protocol's variants of messages
// and events: std::visit(online::Overloaded{[](const A&) {...}, ...}, v).

namespace online {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace online
