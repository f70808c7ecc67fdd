/*
 * Binds the listed libcurl functions by symbol name.
 */
#include "platform/net/curl_library.h"

namespace hf {

namespace {

#if defined(__ANDROID__)
constexpr const char* kCurlLibrary = "libcurl.so";
#else
// The versioned runtime name; plain libcurl.so usually needs development packages.
constexpr const char* kCurlLibrary = "libcurl.so.4";
#endif

}  // namespace

CurlLibrary::CurlLibrary() : LateLibrary(kCurlLibrary) {
// For example, easy_init is bound to "curl_easy_init".
#define HF_CURL_FUNCTION(name) bind(name, "curl_" #name);
  HF_CURL_FUNCTIONS(HF_CURL_FUNCTION)
#undef HF_CURL_FUNCTION
}

const CurlLibrary& curl_library() { return late_library<CurlLibrary>(); }

}  // namespace hf
