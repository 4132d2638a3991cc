/*
 * Runs one TCP connection or listener on its own thread, which polls the socket and an eventfd.
 * Connect and Listen start that thread, and for an accepted socket SetSink does; ThreadMain runs
 * one body, which ends in Finish. Outgoing bytes pass from Send through sendQueue_ into outgoing_
 * and out in WriteSome; incoming ones pass from ReadSome into received_, are announced by
 * DeliverReceived and fetched with Receive. Callers request an end by setting stop_ under lock_
 * and calling Wake. Sink calls are made without lock_, since a sink that calls back would
 * otherwise block on it.
 */
#include "platform/net_library/znl_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/thread_signal_stack.h"

namespace znl {

namespace {

constexpr std::size_t kMaxHostLength = 255;

// Frees the resolver's list on every way out of Listen and OpenConnection.
struct AddressList {
  addrinfo* head = nullptr;
  ~AddressList() {
    if (head != nullptr) freeaddrinfo(head);
  }
};

// 0, EINVAL for a port outside 0..65535, or ZNL_ERROR_RESOLVE.
std::int32_t Resolve(const char* host, std::int32_t port, bool passive, AddressList* out) {
  if (port < 0 || port > 65535) return EINVAL;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  std::string service = std::to_string(port);
  if (getaddrinfo(host, service.c_str(), &hints, &out->head) != 0 || out->head == nullptr) return ZNL_ERROR_RESOLVE;
  return 0;
}

std::int32_t LocalPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return 0;
}

// Reading SO_ERROR also clears it, so the answer has to be kept: a second call would report 0.
std::int32_t PendingSocketError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

// Packets are small and answered at once: no waiting to fill segments.
void SetNoDelay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// EINTR is counted here as well: the caller returns to its poll loop and tries again, which suits
// both cases.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

Socket* Socket::Create() {
  // Non-blocking, so that DrainWake returns at once even when no wake is pending.
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return nullptr;
  return new Socket(wake);
}

Socket::Socket(int wake) : wake_(wake) {}

Socket::~Socket() {
  if (fd_ >= 0) close(fd_);
  close(wake_);
}

void Socket::Wake() {
  std::uint64_t one = 1;
  // A full counter already wakes the thread, so a failed write loses nothing.
  [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
}

void Socket::DrainWake() {
  std::uint64_t value = 0;
  // One read resets the counter to zero, so several wakes collapse into one. Callers must
  // therefore look at the shared state again and not count wakes.
  [[maybe_unused]] ssize_t n = read(wake_, &value, sizeof value);
}

Socket::Stop Socket::PendingStop() {
  std::lock_guard<std::mutex> guard(lock_);
  return stop_;
}

NetSink* Socket::CurrentSink() {
  std::lock_guard<std::mutex> guard(lock_);
  return stop_ == Stop::kRelease ? nullptr : sink_;
}

void Socket::Release() {
  {
    std::unique_lock<std::mutex> guard(lock_);
    stop_ = Stop::kRelease;
    sink_ = nullptr;
    // The I/O thread cannot join itself, so a release from within a sink call only leaves a mark
    // for ThreadMain.
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
      selfDelete_ = true;  // inside a sink call: the thread ends and frees after it returns
      return;
    }
    if (!thread_.joinable()) {
      // The guard must let go first, or it would unlock a mutex that was already deleted.
      guard.unlock();
      delete this;
      return;
    }
  }
  // lock_ is free by now, which the join depends on: the thread takes it several times on its way
  // out. A thread that has already ended is joined at once.
  Wake();
  thread_.join();
  delete this;
}

void Socket::SetSink(NetSink* sink) {
  std::lock_guard<std::mutex> guard(lock_);
  sink_ = sink;
  // An accepted socket has no thread until its first sink arrives, so no received byte or close
  // goes by unannounced before then.
  if (accepted_ && sink != nullptr && stop_ == Stop::kNone && !thread_.joinable()) {
    thread_ = std::thread(&Socket::ThreadMain, this, &Socket::RunConnected);
  } else {
    Wake();  // bytes that wait go to the new sink
  }
}

std::int32_t Socket::GetState() {
  std::lock_guard<std::mutex> guard(lock_);
  return state_;
}

std::int32_t Socket::GetLastError() {
  std::lock_guard<std::mutex> guard(lock_);
  return lastError_;
}

std::int32_t Socket::GetQueuedBytes() {
  std::lock_guard<std::mutex> guard(lock_);
  // Counts both halves of the way out, so bytes do not vanish from the total when WriteSome moves
  // them from sendQueue_ to outgoing_.
  return static_cast<std::int32_t>(sendQueue_.size() + inFlight_);
}

std::int32_t Socket::GetAvailableBytes() {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<std::int32_t>(received_.size() - receivedHead_);
}

std::int32_t Socket::GetLocalPort() {
  std::lock_guard<std::mutex> guard(lock_);
  return localPort_;
}

std::int32_t Socket::Close() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    bool open = state_ == ZNL_STATE_CONNECTING || state_ == ZNL_STATE_CONNECTED || state_ == ZNL_STATE_LISTENING;
    if (!open || stop_ != Stop::kNone) return 0;
    // Only a request: the thread flushes a connection, closes it and reports through OnClose.
    // stop_ is not reset, so the socket cannot be used again.
    stop_ = Stop::kClose;
  }
  Wake();
  return 1;
}

std::int32_t Socket::Connect(std::int32_t port, const char* host) {
  // Looks at 256 bytes at most: a name of 255 passes, a longer one is refused without being read
  // to its end.
  if (host == nullptr || strnlen(host, kMaxHostLength + 1) > kMaxHostLength) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  if (state_ != ZNL_STATE_IDLE || stop_ != Stop::kNone) return 0;
  // Stored before the thread starts, which lets OpenConnection read host_ and port_ without the
  // lock. The port is checked there too, so a bad one is reported through OnConnect and not by
  // this answer.
  host_ = host;
  port_ = port;
  state_ = ZNL_STATE_CONNECTING;
  thread_ = std::thread(&Socket::ThreadMain, this, &Socket::RunConnect);
  return 1;
}

std::int32_t Socket::Listen(std::int32_t port, const char* host) {
  if (host != nullptr && strnlen(host, kMaxHostLength + 1) > kMaxHostLength) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  if (state_ != ZNL_STATE_IDLE || stop_ != Stop::kNone) return 0;
  AddressList list;
  // Resolved on the caller's thread, unlike in Connect, so failures show up as the 0 answer and in
  // GetLastError. The state stays idle then, and Listen may be called again.
  std::int32_t error = Resolve(host, port, true, &list);
  if (error != 0) {
    lastError_ = error;
    return 0;
  }
  for (addrinfo* ai = list.head; ai != nullptr && fd_ < 0; ai = ai->ai_next) {
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    int on = 1;
    if (fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
        bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && listen(fd, 16) == 0) {
      fd_ = fd;
      break;
    }
    // Saved before close, which may overwrite errno.
    error = errno;
    if (fd >= 0) close(fd);
  }
  if (fd_ < 0) {
    lastError_ = error != 0 ? error : EADDRNOTAVAIL;
    return 0;
  }
  // Asked of the system, since port 0 lets it choose a free one.
  localPort_ = LocalPort(fd_);
  state_ = ZNL_STATE_LISTENING;
  thread_ = std::thread(&Socket::ThreadMain, this, &Socket::RunListen);
  return 1;
}

std::int32_t Socket::Send(const std::uint8_t* data, std::int32_t length, std::int32_t flags) {
  if (flags != 0 || length < 0 || (length > 0 && data == nullptr)) return -1;
  std::size_t take = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (state_ != ZNL_STATE_CONNECTED || stop_ != Stop::kNone) return -1;
    std::size_t queued = std::min(sendQueue_.size() + inFlight_, kSendCapacity);
    // Takes what fits and answers that count. With 1048000 bytes queued of 1048576, a Send of 1000
    // takes 576 and the caller keeps the other 424.
    take = std::min(static_cast<std::size_t>(length), kSendCapacity - queued);
    sendQueue_.insert(sendQueue_.end(), data, data + take);
  }
  if (take > 0) Wake();
  return static_cast<std::int32_t>(take);
}

std::int32_t Socket::Receive(std::uint8_t* buffer, std::int32_t room, std::int32_t flags) {
  if (flags != 0 || room < 0 || (room > 0 && buffer == nullptr)) return -1;
  bool wasFull;
  std::size_t n;
  {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t available = received_.size() - receivedHead_;
    // An empty buffer answers -1, like bad arguments; 0 comes back only for a room of 0 while
    // bytes wait.
    if (available == 0) return -1;
    wasFull = available == kReceiveCapacity;
    n = std::min(available, static_cast<std::size_t>(room));
    if (n > 0) std::memcpy(buffer, received_.data() + receivedHead_, n);
    // Only the head moves here; ReadSome removes the consumed front before it appends.
    receivedHead_ += n;
    if (receivedHead_ == received_.size()) {
      received_.clear();
      receivedHead_ = 0;
    }
  }
  if (wasFull && n > 0) Wake();  // the thread stopped reading while the buffer was full
  return static_cast<std::int32_t>(n);
}

void Socket::ThreadMain(void (Socket::*body)()) {
  platform::ThreadSignalStack signalStack;
  (this->*body)();
  bool free;
  {
    std::lock_guard<std::mutex> guard(lock_);
    free = selfDelete_;
  }
  if (free) {
    // Destroying a std::thread that is still joinable ends the process, so it is detached before
    // the object goes. Nothing may touch a member after the delete.
    thread_.detach();
    delete this;
  }
}

void Socket::RunConnect() {
  std::int32_t error = 0;
  int fd = OpenConnection(&error);
  if (fd < 0) {
    Finish(error, true);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    fd_ = fd;
    localPort_ = LocalPort(fd);
    // Set before OnConnect, so that the sink can already call Send from inside it.
    state_ = ZNL_STATE_CONNECTED;
    SetNoDelay(fd);
  }
  if (NetSink* sink = CurrentSink()) sink->OnConnect(this, 0);
  RunConnected();
}

int Socket::OpenConnection(std::int32_t* error) {
  AddressList list;
  *error = Resolve(host_.c_str(), port_, false, &list);
  if (*error != 0) return -1;
  *error = ECONNREFUSED;
  for (addrinfo* ai = list.head; ai != nullptr; ai = ai->ai_next) {
    if (PendingStop() != Stop::kNone) {
      *error = ZNL_ERROR_LOCAL_CLOSE;
      return -1;
    }
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      *error = errno;
      continue;
    }
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return fd;
    *error = errno;
    // A non-blocking connect normally reports EINPROGRESS; WaitConnected then replaces it with the
    // real outcome.
    if (*error == EINPROGRESS && WaitConnected(fd, error)) return fd;
    close(fd);
    if (*error == ZNL_ERROR_LOCAL_CLOSE) return -1;
  }
  return -1;
}

bool Socket::WaitConnected(int fd, std::int32_t* error) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    // Drain first, then check for a stop. The other way round, a stop set between the two would
    // lose its wake and the poll would sleep on.
    if (fds[1].revents != 0) DrainWake();
    if (PendingStop() != Stop::kNone) {
      *error = ZNL_ERROR_LOCAL_CLOSE;
      return false;
    }
    // Writability alone does not mean success, as a refused connection wakes the poll too;
    // SO_ERROR tells them apart.
    if (fds[0].revents != 0) {
      *error = PendingSocketError(fd);
      return *error == 0;
    }
  }
}

void Socket::RunConnected() {
  std::int32_t error = 0;
  for (;;) {
    if (PendingStop() != Stop::kNone) {
      Flush();
      error = ZNL_ERROR_LOCAL_CLOSE;
      break;
    }
    bool wantRead = false;
    bool wantWrite = outgoingHead_ < outgoing_.size();
    {
      std::lock_guard<std::mutex> guard(lock_);
      // A full buffer stops the reading, which lets TCP slow the peer down. Receive wakes the
      // thread once there is room again.
      wantRead = received_.size() - receivedHead_ < kReceiveCapacity;
      wantWrite = wantWrite || !sendQueue_.empty();
    }
    // With neither flag set, poll still reports a hang-up or an error.
    short events = static_cast<short>((wantRead ? POLLIN : 0) | (wantWrite ? POLLOUT : 0));
    pollfd fds[2] = {{fd_, events, 0}, {wake_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (fds[1].revents != 0) {
      DrainWake();
      DeliverReceived();  // a new sink may want what waits
    }
    short got = fds[0].revents;
    if ((got & POLLOUT) != 0 && !WriteSome(&error)) break;
    // A hang-up goes through ReadSome as well, so bytes that arrived before it are still
    // collected.
    if ((got & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    if (!wantRead) {
      // The peer hung up while nobody takes the bytes that wait: nothing more can come.
      error = PendingSocketError(fd_);
      break;
    }
    bool open = ReadSome(&error);
    DeliverReceived();
    if (!open) break;
  }
  Finish(error, false);
}

void Socket::RunListen() {
  std::int32_t error = ZNL_ERROR_LOCAL_CLOSE;
  while (PendingStop() == Stop::kNone) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (fds[1].revents != 0) DrainWake();
    if ((fds[0].revents & POLLIN) != 0) AcceptOne();
  }
  Finish(error, false);
}

void Socket::AcceptOne() {
  int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  Socket* accepted = Create();
  if (accepted == nullptr) {
    close(fd);
    return;
  }
  SetNoDelay(fd);
  // No lock is needed for these fields: the new socket has no thread yet and nobody else knows of
  // it.
  accepted->fd_ = fd;
  accepted->accepted_ = true;
  accepted->state_ = ZNL_STATE_CONNECTED;
  accepted->localPort_ = LocalPort(fd);
  if (NetSink* sink = CurrentSink()) {
    // The accepted socket is not touched after this call, so releasing it is left to the sink.
    sink->OnAccept(this, accepted);
  } else {
    accepted->Release();
  }
}

bool Socket::WriteSome(std::int32_t* error) {
  if (outgoingHead_ == outgoing_.size()) {
    outgoing_.clear();
    outgoingHead_ = 0;
    std::lock_guard<std::mutex> guard(lock_);
    // The swap empties sendQueue_ in one short step, and send then runs without the lock while
    // callers go on queueing. inFlight_ changes under the same lock to keep the total right.
    outgoing_.swap(sendQueue_);
    inFlight_ = outgoing_.size();
  }
  if (outgoing_.empty()) return true;
  ssize_t n = send(fd_, outgoing_.data() + outgoingHead_, outgoing_.size() - outgoingHead_, MSG_NOSIGNAL);
  if (n < 0) {
    if (WouldBlock(errno)) return true;
    *error = errno;
    return false;
  }
  outgoingHead_ += static_cast<std::size_t>(n);
  std::lock_guard<std::mutex> guard(lock_);
  inFlight_ = outgoing_.size() - outgoingHead_;
  return true;
}

bool Socket::ReadSome(std::int32_t* error) {
  std::uint8_t chunk[16384];
  std::size_t room;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // At least 1 here: RunConnected reads only when there was room, and Receive can only add to
    // it. A recv of 0 bytes would answer 0 and pass for the peer's close.
    room = kReceiveCapacity - (received_.size() - receivedHead_);
  }
  ssize_t n = recv(fd_, chunk, std::min(room, sizeof chunk), 0);
  if (n == 0) {
    *error = 0;
    return false;
  }
  if (n < 0) {
    if (WouldBlock(errno)) return true;
    *error = errno;
    return false;
  }
  std::lock_guard<std::mutex> guard(lock_);
  received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(receivedHead_));
  receivedHead_ = 0;
  received_.insert(received_.end(), chunk, chunk + n);
  return true;
}

void Socket::DeliverReceived() {
  for (;;) {
    std::size_t before = static_cast<std::size_t>(GetAvailableBytes());
    NetSink* sink = CurrentSink();
    if (before == 0 || sink == nullptr || PendingStop() != Stop::kNone) return;
    sink->OnReceive(this, static_cast<std::uint32_t>(before));
    // Goes on only while the count falls: with 100 waiting, a sink that takes 40 is called again
    // for 60, and one that takes nothing ends the loop.
    if (static_cast<std::size_t>(GetAvailableBytes()) >= before) return;  // wait for more bytes
  }
}

void Socket::Flush() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFlushLimitMs);
  std::int32_t error = 0;
  // Send refuses bytes once a stop is set, so this total can only shrink.
  while (GetQueuedBytes() > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd fd{fd_, POLLOUT, 0};
    int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !WriteSome(&error)) return;
  }
}

void Socket::Finish(std::int32_t error, bool connecting) {
  if (fd_ >= 0) {
    shutdown(fd_, SHUT_WR);
    close(fd_);
    fd_ = -1;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    state_ = ZNL_STATE_CLOSED;
    lastError_ = error;
    // received_ is kept, so bytes that came before the close can still be fetched with Receive.
    sendQueue_.clear();
    inFlight_ = 0;
  }
  NetSink* sink = CurrentSink();
  if (sink == nullptr) return;
  if (connecting) {
    sink->OnConnect(this, error);
  } else {
    sink->OnClose(this, error);
  }
}

}  // namespace znl
