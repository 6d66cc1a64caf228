#pragma once

// The library is built with hidden symbols (-fvisibility=hidden): only what the published
// headers declare with QUILLET_API is exported from libquillet, so its internal helpers stay
// private to it and programs cannot come to depend on them.
#if defined(__GNUC__) || defined(__clang__)
#define QUILLET_API __attribute__((visibility("default")))
#else
#define QUILLET_API
#endif
