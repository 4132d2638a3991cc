/*
 * Accepts client connections and gives each its own RoomSession, while callers on other threads
 * wait for what those sessions receive. Start opens the listener, OnAccept adds a session, and
 * sessions call back through Record and SessionEnded, which wake the waiting methods through
 * changed_. lock_ guards sessions_, received_ and ended_. Sessions stay in the list until the
 * server is destroyed, also after their connection has closed.
 */
#include "tools/room_server/room_server.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "tools/room_server/room_session.h"

std::string NetErrorText(std::int32_t error) {
  switch (error) {
    case ZNL_ERROR_RESOLVE:
      return "the host name does not resolve";
    case EADDRINUSE:
      return std::string(std::strerror(error)) + " (another program has that port)";
    default:
      return std::strerror(error);
  }
}

RoomServer::RoomServer(ZNLInterfaceProc factory, RoomServerOptions options)
    : factory_(factory), options_(std::move(options)) {}

RoomServer::~RoomServer() {
  if (listener_ != nullptr) listener_->Release();  // no more sessions after this
  std::vector<std::unique_ptr<RoomSession>> sessions;
  {
    // The sessions are moved out so that they are destroyed without lock_ held: their last calls
    // to Record or SessionEnded take it.
    std::lock_guard<std::mutex> guard(lock_);
    sessions.swap(sessions_);
  }
  sessions.clear();  // each releases its socket; their last sink calls may still record
}

bool RoomServer::Start(std::string* error) {
  std::string why;
  listener_ = factory_ != nullptr ? factory_(ZNL_INTERFACE_VERSION, 0) : nullptr;
  if (listener_ == nullptr) {
    why = "the network library gave no socket";
  } else {
    // The sink is set before Listen, so that the first connection already finds it.
    listener_->SetSink(this);
    if (listener_->Listen(options_.port, options_.host.c_str()) == 1) {
      port_ = listener_->GetLocalPort();
      return true;
    }
    why = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " +
          NetErrorText(listener_->GetLastError());
  }
  if (error != nullptr) {
    *error = why;
  } else {
    Report(why);
  }
  return false;
}

void RoomServer::OnAccept(ZozIrurSocket*, ZozIrurSocket* accepted) {
  RoomSession* session;
  int number;
  {
    std::lock_guard<std::mutex> guard(lock_);
    number = static_cast<int>(sessions_.size()) + 1;
    sessions_.push_back(std::make_unique<RoomSession>(this, accepted, number));
    session = sessions_.back().get();
  }
  Report("session " + std::to_string(number) + ": connected");
  // Started after lock_ is released, since the session's first events may call Record, which locks
  // it.
  session->Start();
}

// Takes no lock: sessions call it while holding their own lock_, and SendGameData takes those
// locks with the server's held.
void RoomServer::Report(const std::string& line) {
  if (options_.report != nullptr) options_.report(line);
}

void RoomServer::Record(ReceivedPacket packet) {
  Report("session " + std::to_string(packet.session) + ": received " + std::to_string(packet.type) + " (" +
         std::to_string(packet.payload.size()) + " bytes)");
  if (!options_.keepReceived) return;
  std::lock_guard<std::mutex> guard(lock_);
  received_.push_back(std::move(packet));
  changed_.notify_all();
}

void RoomServer::SessionEnded() {
  std::lock_guard<std::mutex> guard(lock_);
  ++ended_;
  changed_.notify_all();
}

std::vector<ReceivedPacket> RoomServer::Received() {
  std::lock_guard<std::mutex> guard(lock_);
  return received_;
}

// A count of 2 over received types 5, 7, 5 skips the first 5, passes over 7 without counting it
// and copies the last 5 to out. Without keepReceived nothing is stored, so the wait runs to its
// time-out.
bool RoomServer::WaitForPacket(std::uint16_t type, int count, std::chrono::milliseconds timeout, ReceivedPacket* out) {
  std::unique_lock<std::mutex> guard(lock_);
  return changed_.wait_for(guard, timeout, [&] {
    int seen = 0;
    for (const ReceivedPacket& p : received_) {
      if (p.type != type || ++seen < count) continue;
      if (out != nullptr) *out = p;
      return true;
    }
    return false;
  });
}

bool RoomServer::WaitSessionsEnded(int count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(lock_);
  return changed_.wait_for(guard, timeout, [&] { return ended_ >= count; });
}

int RoomServer::SendGameData(std::uint16_t id, const std::vector<std::uint8_t>& body) {
  std::lock_guard<std::mutex> guard(lock_);
  int sent = 0;
  for (auto& session : sessions_) {
    if (!session->seated()) continue;
    session->SendGameData(id, body);
    ++sent;
  }
  return sent;
}
