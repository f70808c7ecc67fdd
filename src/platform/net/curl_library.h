#pragma once
// libcurl, with the TLS, Kerberos, LDAP and SSH libraries it stands on (some thirty), loads when
// it is first used: linked into the program it cost every start about 10 ms, and the game uses
// it only with a cross-promotion server set.

#include <curl/curl.h>

#include "platform/core/late_library.h"

namespace hf {

#define HF_CURL_FUNCTIONS(X)                                                                                    \
  X(global_init) X(easy_strerror) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_init) X(multi_init)        \
  X(multi_cleanup) X(multi_wakeup) X(multi_perform) X(multi_poll) X(multi_add_handle) X(multi_remove_handle)       \
  X(multi_info_read) X(url) X(url_cleanup) X(url_set) X(url_get) X(free)

/// The functions the game calls, by their names without "curl_"; all null when error() is not empty.
struct CurlLibrary : LateLibrary {
#define HF_CURL_FUNCTION(name) decltype(&::curl_##name) name = nullptr;
  HF_CURL_FUNCTIONS(HF_CURL_FUNCTION)
#undef HF_CURL_FUNCTION
  CurlLibrary();
};

/// Loaded on the first call, from any thread.
const CurlLibrary& curl_library();

}  // namespace hf
