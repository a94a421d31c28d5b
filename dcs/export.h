#pragma once
// The library is built with hidden visibility: only what is marked here crosses
// into the program's symbol table. Everything else reaches the program as
// virtual calls on objects the library created.
#define MORVANE_EXPORT __attribute__((visibility("default")))
