// Marks what libvexlin.so exports; everything else is hidden.
#pragma once

#if defined(__GNUC__)
#define VEXLIN_EXPORT __attribute__((visibility("default")))
#else
#define VEXLIN_EXPORT
#endif
