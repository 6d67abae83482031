// lib3ds 1.3 drops what it has allocated so far (materials, meshes, nodes,
// their key tracks, ...) when a read fails part-way: those leaks are the
// library's and are not reported. Our own code frees every file it reads on
// every path.
extern "C" const char *__lsan_default_suppressions() { return "leak:lib3ds-1.so\n"; }
