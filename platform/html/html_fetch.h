// Pages for the HTML view: http and https only, with a size cap and a time-out, fetched on a
// thread of their own so that the UI thread never waits for the network.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

enum class FetchStatus {
  kOk,        // the body is complete
  kRefused,   // a scheme other than http or https
  kTooLarge,  // the body passed the size cap
  kTimedOut,
  kCancelled,
  kFailed,  // no connection, a protocol error, or an HTTP status of 400 or more
};

struct FetchLimits {
  std::size_t maxBytes = 2 * 1024 * 1024;
  long timeoutMs = 15000;
};

struct FetchResult {
  FetchStatus status = FetchStatus::kFailed;
  std::string body;  // the bytes as the server sent them (only with kOk)
  std::string contentType;
};

// The fetch layer's process-wide start-up and clean-up, counted: each successful start-up
// needs one clean-up. A fetch starts the layer itself when nobody did.
bool HtmlStartup();
void HtmlCleanup();

// True for "http://" and "https://" addresses, compared without regard to case.
bool IsFetchableUrl(const std::string& url);

// Fetches url on the calling thread, following at most 5 redirections within http and https.
// cancel, when given, is polled while the transfer runs.
FetchResult FetchUrl(const std::string& url, const FetchLimits& limits, const std::atomic<bool>* cancel);

// One fetch on its own thread; done is called on that thread with the result. Destroying the
// request cancels the transfer and waits for the thread.
class FetchRequest {
 public:
  using Done = std::function<void(FetchResult)>;
  FetchRequest(std::string url, const FetchLimits& limits, Done done);
  ~FetchRequest();
  FetchRequest(const FetchRequest&) = delete;
  FetchRequest& operator=(const FetchRequest&) = delete;

 private:
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

}  // namespace platform
