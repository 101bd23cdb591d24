/*
 * Declares the calls through which the C++ side draws on the page's canvas, takes its input and
 * paces its frames. The backend runs both init functions once, then on each pass drains the events
 * and repaints: one ludo_web_begin per changed area, the drawing commands replayed inside it, and
 * a single ludo_web_end after the last.
 */
#pragma once
// The page's canvas functions (canvas.js), in canvas pixels.
extern "C" {
void ludo_web_init();
double ludo_web_now();
int ludo_web_held();
// Game seconds per wall second: at pace 4, a wait of 1 becomes a sleep of 0.25.
double ludo_web_pace();
void ludo_web_sleep(double seconds);
int ludo_web_fit(int* size);
// Returns the event's kind, 0 when none is left; for keys (6 down, 7 up) xy[0] holds the key's
// number.
int ludo_web_next_event(float* xy);
int ludo_web_take_redraw();
void ludo_web_begin(float r, float g, float b, float x, float y, float w, float h);
void ludo_web_end(const char* screen);
void ludo_web_clip(float x, float y, float w, float h);
void ludo_web_picture(const char* path, float x, float y, float w, float h, float degrees, float r, float g, float b, float a);
int ludo_web_backdrop(const char* path, float fx, float fy, float fw, float fh, float dx, float dy, float dw, float dh, float r,
                      float g, float b, float a);
void ludo_web_fill(float x, float y, float w, float h, float radius, float r, float g, float b, float a);
// An outline `line` pixels wide inside the rectangle.
void ludo_web_stroke(float x, float y, float w, float h, float radius, float line, float r, float g, float b, float a);
float ludo_web_measure(const char* text, float px, int bold);
float ludo_web_line_height(float px, int bold);
void ludo_web_text(const char* text, float x, float top, float px, int bold, float r, float g, float b, float a, float left,
                   float width);
int ludo_web_files_coming();
int ludo_web_saves();
void ludo_web_persist();
int ludo_web_open_url(const char* url);
void ludo_web_closed();
// typing.js: the hidden input that brings up a phone's keyboard.
void ludo_web_typing_init();
void ludo_web_typing_want(int want);
// Fills buf with the typed text; in the result, bit 1 means Backspace and bit 2 Enter.
int ludo_web_typing_take(char* buf, int size);
}
