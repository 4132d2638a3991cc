/*
 * Downloads a page over http or https into memory, using a libcurl that is loaded at run time.
 * FetchUrl sets up one curl handle per call and blocks until the transfer ends, while curl calls
 * back to store data and to poll for cancellation; both callbacks share one Transfer, from which
 * the final status is also worked out. FetchRequest runs the same call on its own thread and owns
 * the cancel flag, so it has to outlive that thread.
 */
#include "platform/html/html_fetch.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <strings.h>

#include <utility>

#include "platform/thread_signal_stack.h"

namespace platform {
namespace {

// Lives on FetchUrl's stack; curl holds a bare pointer to it until the transfer returns.
struct Transfer {
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  const std::atomic<bool>* cancel = nullptr;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t bytes = size * count;  // curl guarantees size 1
  // The body never exceeds maxBytes, so the subtraction cannot wrap. With a cap of 100 and 90
  // bytes held, 10 more fit and 11 do not; answering 0 for them makes curl abort.
  if (bytes > t->maxBytes - t->body.size()) {
    t->tooLarge = true;
    return 0;
  }
  t->body.append(data, bytes);
  return bytes;
}

// A result other than 0 makes curl stop with CURLE_ABORTED_BY_CALLBACK, which StatusOf turns into
// kCancelled.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->cancel != nullptr && t->cancel->load() ? 1 : 0;
}

// libcurl's calls, loaded on the first fetch or start-up and kept: programs that never fetch
// never load it (nor the libraries it brings, whose start-up code is not ours to vouch for).
struct CurlApi {
  CURLcode (*globalInit)(long) = nullptr;
  void (*globalCleanup)() = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyPerform)(CURL*) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  // The pointers may be called only when this is true: every symbol was found and the global
  // start-up succeeded.
  bool ok = false;
};

template <typename F>
void Bind(void* library, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(library, name));
}

const CurlApi& Curl() {
  // Runs once, with concurrent callers waiting for it. A failure is kept too: the load is not
  // tried again in this process.
  static const CurlApi api = [] {
    CurlApi a;
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return a;
    Bind(library, "curl_global_init", &a.globalInit);
    Bind(library, "curl_global_cleanup", &a.globalCleanup);
    Bind(library, "curl_easy_init", &a.easyInit);
    Bind(library, "curl_easy_setopt", &a.easySetopt);
    Bind(library, "curl_easy_perform", &a.easyPerform);
    Bind(library, "curl_easy_getinfo", &a.easyGetinfo);
    Bind(library, "curl_easy_cleanup", &a.easyCleanup);
    a.ok = a.globalInit != nullptr && a.globalCleanup != nullptr && a.easyInit != nullptr &&
           a.easySetopt != nullptr && a.easyPerform != nullptr && a.easyGetinfo != nullptr &&
           a.easyCleanup != nullptr;
    // The loader's own reference to curl's global state lasts as long as the process.
    a.ok = a.ok && a.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return a;
  }();
  return api;
}

// The setter is variadic, so nothing converts the arguments: numbers must be passed as long, or as
// curl_off_t for the _LARGE option.
void SetOptions(const CurlApi& api, CURL* curl, const std::string& url, const FetchLimits& limits, Transfer* t) {
  api.easySetopt(curl, CURLOPT_URL, url.c_str());
  api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api.easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Keeps curl from using signals for time-outs, which would be unsafe with fetches on several
  // threads.
  api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.easySetopt(curl, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
  api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.timeoutMs);
  // Acts on a length the server announces; WriteBody counts the bytes for when none is given.
  api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  api.easySetopt(curl, CURLOPT_FAILONERROR, 1L);
  api.easySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  api.easySetopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  api.easySetopt(curl, CURLOPT_WRITEDATA, t);
  api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  api.easySetopt(curl, CURLOPT_XFERINFODATA, t);
  // Progress reporting is off by default, and then Progress would not be called and cancel would
  // do nothing.
  api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
}

FetchStatus StatusOf(CURLcode code, const Transfer& t) {
  if (code == CURLE_OK) return FetchStatus::kOk;
  // Tested early because an abort by WriteBody reaches here as a plain write error, which would
  // otherwise end as kFailed.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return FetchStatus::kTooLarge;
  if (code == CURLE_OPERATION_TIMEDOUT) return FetchStatus::kTimedOut;
  if (code == CURLE_ABORTED_BY_CALLBACK) return FetchStatus::kCancelled;
  if (code == CURLE_UNSUPPORTED_PROTOCOL) return FetchStatus::kRefused;
  return FetchStatus::kFailed;
}

}  // namespace

// Curl counts these calls. The loader holds one, so two start-ups make three and two clean-ups
// leave one, and curl stays ready for later fetches. An unmatched clean-up would take the loader's
// own.
bool HtmlStartup() { return Curl().ok && Curl().globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK; }

void HtmlCleanup() {
  if (Curl().ok) Curl().globalCleanup();
}

bool IsFetchableUrl(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

FetchResult FetchUrl(const std::string& url, const FetchLimits& limits, const std::atomic<bool>* cancel) {
  FetchResult result;
  if (!IsFetchableUrl(url)) {
    result.status = FetchStatus::kRefused;
    return result;
  }
  const CurlApi& api = Curl();
  CURL* curl = api.ok ? api.easyInit() : nullptr;
  // The status is still its default, kFailed, when the library or a handle is not to be had.
  if (curl == nullptr) return result;
  Transfer t;
  t.maxBytes = limits.maxBytes;
  t.cancel = cancel;
  SetOptions(api, curl, url, limits, &t);
  CURLcode code = api.easyPerform(curl);
  result.status = StatusOf(code, t);
  if (result.status == FetchStatus::kOk) {
    result.body = std::move(t.body);
    char* type = nullptr;
    if (api.easyGetinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
      // The text belongs to the handle, so it is copied before easyCleanup.
      result.contentType = type;
    }
  }
  api.easyCleanup(curl);
  return result;
}

FetchRequest::FetchRequest(std::string url, const FetchLimits& limits, Done done) {
  // The closure owns url, limits and done but reaches cancel_ through this. The thread may call
  // done before the constructor has returned.
  thread_ = std::thread([this, url = std::move(url), limits, done = std::move(done)] {
    // A crash on this thread (a stack overflow in a deep page among them) still leaves a dump.
    ThreadSignalStack signalStack;
    done(FetchUrl(url, limits, &cancel_));
  });
}

FetchRequest::~FetchRequest() {
  // Set before the join, which would otherwise last until the transfer ended by itself. The join
  // also waits for done to return, so the request must not be destroyed from inside done.
  cancel_ = true;
  thread_.join();
}

}  // namespace platform
