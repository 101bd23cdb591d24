#pragma once
// The page's network, storage and sharing functions (net.js).
#include <cstdint>

extern "C" {
// Web requests: started with an id of their own, answers taken in the order they came.
int ludo_web_http_send(int post, const char* url, const char* const* headers, int headerCount, const char* body, int bodyLength,
                       int timeoutMs, int maxAnswerBytes);
int ludo_web_http_next(int* info);
void ludo_web_http_take(char* out);
void ludo_web_http_abort(int id);
// emscripten_websocket_new(attributes), but 0 where the browser throws instead
// (an address it will not take): a throw would stop the page.
int ludo_web_socket_new(void* attributes);
// The network as the browser sees it, and probes of an address.
int ludo_web_network();
int ludo_web_probe(const char* address);
int ludo_web_probe_answered(int id);
void ludo_web_probe_forget(int id);
// Where the page came from; random bytes.
int ludo_web_origin(char* out, int size);
int ludo_web_random(uint8_t* out, int size);
// The canvas read back, PNG made, and the share step.
int ludo_web_canvas_size(int* size);
int ludo_web_canvas_read(uint8_t* rgb, int width, int height);
int ludo_web_png(const uint8_t* rgb, int width, int height);
void ludo_web_png_take(uint8_t* out);
int ludo_web_share(const char* text, const uint8_t* png, int pngLength, const char* name);
}
