/*
 * Downloads one http or https page with libcurl, either blocking in FetchUrl or on the thread that
 * a FetchRequest owns. FetchUrl refuses other schemes before touching curl, then hands a
 * stack-held Transfer to the two callbacks: WriteBody fills it under the size cap, Progress polls
 * the cancel flag. StatusOf turns the outcome into a FetchStatus, and the body is passed on only
 * for kOk. The cancel flag is the state shared between threads, hence atomic.
 */
#include "platform/html_fetch.h"

#include <curl/curl.h>
#include <strings.h>

#include <mutex>
#include <utility>

namespace platform {
namespace {

struct Transfer {
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  const std::atomic<bool>* cancel = nullptr;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // The body never grows past maxBytes, so the subtraction below cannot wrap. With a cap of 1000
  // and 900 bytes held, a block of 100 fits and one of 101 is refused. Returning 0 makes curl stop
  // with a general write error, so tooLarge records the real reason.
  std::size_t bytes = size * count;  // curl guarantees size 1
  if (bytes > t->maxBytes - t->body.size()) {
    t->tooLarge = true;
    return 0;
  }
  t->body.append(data, bytes);
  return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A nonzero answer makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which StatusOf
  // reports as kCancelled.
  return t->cancel != nullptr && t->cancel->load() ? 1 : 0;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void SetOptions(CURL* curl, const std::string& url, const FetchLimits& limits, Transfer* t) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Transfers run on worker threads, where curl's signal-based timeouts would be unsafe.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.timeoutMs);
  // This checks the size the server announces; WriteBody also counts replies that announce none,
  // and counts bytes after decompression.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  // An HTTP status of 400 or above becomes kFailed instead of delivering the server's error page
  // as the body.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, t);
  // Curl calls Progress only while this option is 0; without it a cancel would go unnoticed.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

FetchStatus StatusOf(CURLcode code, const Transfer& t) {
  if (code == CURLE_OK) return FetchStatus::kOk;
  // Tested before the other codes, because a stop by WriteBody arrives as a write error and would
  // otherwise end as kFailed.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return FetchStatus::kTooLarge;
  if (code == CURLE_OPERATION_TIMEDOUT) return FetchStatus::kTimedOut;
  if (code == CURLE_ABORTED_BY_CALLBACK) return FetchStatus::kCancelled;
  if (code == CURLE_UNSUPPORTED_PROTOCOL) return FetchStatus::kRefused;
  return FetchStatus::kFailed;
}

}  // namespace

bool HtmlStartup() { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }

void HtmlCleanup() { curl_global_cleanup(); }

bool IsFetchableUrl(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

FetchResult FetchUrl(const std::string& url, const FetchLimits& limits, const std::atomic<bool>* cancel) {
  FetchResult result;
  if (!IsFetchableUrl(url)) {
    result.status = FetchStatus::kRefused;
    return result;
  }
  InitCurlOnce();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return result;
  Transfer t;
  t.maxBytes = limits.maxBytes;
  t.cancel = cancel;
  SetOptions(curl, url, limits, &t);
  CURLcode code = curl_easy_perform(curl);
  result.status = StatusOf(code, t);
  if (result.status == FetchStatus::kOk) {
    result.body = std::move(t.body);
    // The string belongs to the curl handle, so it is copied before the cleanup below.
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
      result.contentType = type;
    }
  }
  curl_easy_cleanup(curl);
  return result;
}

FetchRequest::FetchRequest(std::string url, const FetchLimits& limits, Done done) {
  // The thread keeps its own copies of url and limits but reads cancel_ through this, so the
  // request must outlive it; the destructor's join ensures that.
  thread_ = std::thread([this, url = std::move(url), limits, done = std::move(done)] {
    done(FetchUrl(url, limits, &cancel_));
  });
}

// Blocks until the transfer has noticed the flag and done has returned. Destroying the request
// from inside done would make the thread join itself.
FetchRequest::~FetchRequest() {
  cancel_ = true;
  thread_.join();
}

}  // namespace platform
