// Compiles nothing of its own: its target makes a precompiled header that other targets reuse (cmake/BuildSpeed.cmake).
