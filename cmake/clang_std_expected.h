// Force-included into every C++ file of a clang build (see BrimlyCommon.cmake). libstdc++ 12
// offers std::expected only when __cpp_concepts reads 202002L; clang 16 to 18 have what it
// needs (conditionally trivial special members) but still report 201907L.
#if defined(__clang__) && __cplusplus > 202002L && __cpp_concepts < 202002L
#undef __cpp_concepts
#define __cpp_concepts 202002L
#endif
