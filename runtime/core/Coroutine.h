#pragma once
// The one place that names the coroutine header: libc++ 13 (the WebAssembly
// toolchain) only ships the experimental one.
#if __has_include(<coroutine>)
#include <coroutine>
namespace rt::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace rt::co
#else
#include <experimental/coroutine>
namespace rt::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace rt::co
#endif
